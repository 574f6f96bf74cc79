#pragma once

#include <QByteArray>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <memory>

// One QML snippet in its own window on the software renderer, for tests of the Quillbox QML
// module: the snippet's root item is placed in the window at (0, 0).
class QmlScene
{
public:
    QmlScene();
    ~QmlScene();

    // Creates the snippet (its imports included); false with errors() on failure.
    bool load(const QByteArray &qml, QSize windowSize = QSize(200, 100));
    QString errors() const { return m_errors; }

    QQmlEngine &engine() { return m_engine; }
    QQuickWindow &window() { return *m_window; }
    QQuickItem *root() const { return m_root; }
    // The object with this objectName below the root (the root itself included).
    QQuickItem *item(const QString &objectName) const;
    // Renders the window now.
    QImage grab();

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_root = nullptr;
    QString m_errors;
};
