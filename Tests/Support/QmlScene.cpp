/*
 * Creates a QML item from source text and shows it in a window that tests can search and grab.
 */
#include "QmlScene.h"

#include "QuillboxQml.h"

#include <QQmlComponent>
#include <QTest>

QmlScene::QmlScene()
    : m_window(std::make_unique<QQuickWindow>())
{
    QuillboxQml::prepareEngine(m_engine);
    m_window->setColor(Qt::black);
}

QmlScene::~QmlScene()
{
    // The item has only a visual parent in the window, which does not own it. It is deleted here,
    // while the engine and window members still exist.
    delete m_root;
}

bool QmlScene::load(const QByteArray &qml, QSize windowSize)
{
    QQmlComponent component(&m_engine);
    component.setData(qml, QUrl(QStringLiteral("file:///quillbox-test/Scene.qml")));
    QObject *object = component.create();
    m_root = qobject_cast<QQuickItem *>(object);
    // This also catches a root object that is not an item; deleting a null object is harmless.
    if (!m_root) {
        delete object;
        m_errors = component.errorString();
        return false;
    }
    m_root->setParentItem(m_window->contentItem());
    m_window->resize(windowSize);
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

QQuickItem *QmlScene::item(const QString &objectName) const
{
    if (m_root && m_root->objectName() == objectName)
        return m_root;
    return m_root ? m_root->findChild<QQuickItem *>(objectName) : nullptr;
}

QImage QmlScene::grab()
{
    return m_window->grabWindow();
}
