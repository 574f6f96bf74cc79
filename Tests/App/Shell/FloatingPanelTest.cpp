/*
 * Checks where the floating panel is placed and how it reacts to keys and mouse presses. The
 * placement tests compare computed frames with fixed rectangles, and one of them needs no panel at
 * all. The others share a fixture that shows a real panel with a QML text field inside and a key
 * handler that logs each key before deciding whether to swallow it. Signal spies are created after
 * the fixture has shown the panel, so they count only what the test itself causes.
 */
#include "FloatingPanel.h"
#include "QuillboxQml.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(FloatingPanelFrame, SitsUnderTheAnchorInsideTheMargins)
{
    struct Row
    {
        const char *name;
        QRect anchor;
        QRect available;
        QRect expected;
    };
    const QRect screen(0, 24, 1280, 776);
    // The frame is 620 wide, centred on the anchor and kept 8 from the sides, with its top 6 below
    // the icon. For the first row the centre is 600 + 12 = 612, so left is 612 - 310 = 302 and top
    // is 24 + 6 = 30. At the far right, left stops at 1280 - 8 - 620 = 652. On the short screen
    // the height shrinks to 524 - 8 - 30 = 486.
    const Row rows[] = {
        { "centred under the icon", QRect(600, 0, 24, 24), screen, QRect(302, 30, 620, 540) },
        { "icon at the far right", QRect(1250, 0, 24, 24), screen, QRect(652, 30, 620, 540) },
        { "icon at the far left", QRect(2, 0, 24, 24), screen, QRect(8, 30, 620, 540) },
        { "short screen", QRect(600, 0, 24, 24), QRect(0, 24, 1280, 500), QRect(302, 30, 620, 486) },
        { "narrow screen: the left margin wins", QRect(300, 0, 24, 24), QRect(0, 24, 600, 776),
            QRect(8, 30, 620, 540) },
        { "icon below the area's top", QRect(600, 100, 24, 24), screen, QRect(302, 130, 620, 540) },
        { "icon at the bottom: rests on the area's bottom", QRect(600, 776, 24, 24), QRect(0, 0, 1280, 776),
            QRect(302, 236, 620, 540) },
        { "second screen", QRect(2000, 0, 24, 24), QRect(1280, 0, 1920, 1080), QRect(1702, 30, 620, 540) },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FloatingPanel::frameUnder(row.anchor, row.available), row.expected);
    }
}

TEST(FloatingPanelFrame, WithoutTrayGeometryTheTopRightOfTheScreen)
{
    FloatingPanel panel;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = panel.frameUnder(QRect());
    // QRect::right() is left + width - 1 on both sides, so the difference is the plain 8 margin.
    EXPECT_EQ(frame.right(), available.right() - 8);
    EXPECT_EQ(frame.top(), available.top() + 6);
    EXPECT_EQ(frame.width(), 620);
}

// A panel holding a text field, as the history panel's search field.
class FloatingPanelKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QuillboxQml::prepareEngine(m_engine);
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nItem { anchors.fill: parent\n"
                          "TextField { objectName: \"field\"; focus: true; width: 200 } }",
            QUrl(QStringLiteral("file:///quillbox-test/Panel.qml")));
        m_content.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(m_content) << component.errorString().toStdString();
        // The visual parent is what anchors.fill resolves against; m_content still owns the item.
        m_content->setParentItem(m_panel.contentItem());
        // Returning true swallows the key. X would otherwise be typed into the field, so it shows
        // that the handler comes first.
        m_panel.setKeyHandler([this](QKeyEvent *event) {
            m_seen << event->key();
            return event->key() == Qt::Key_Down || event->key() == Qt::Key_X;
        });
        m_panel.present(QRect(10, 10, 620, 300));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_panel));
        m_panel.requestActivate();
        QTest::qWaitForWindowActive(&m_panel);
    }

    QString fieldText() const
    {
        return m_content->findChild<QObject *>(QStringLiteral("field"))->property("text").toString();
    }

    // Members are destroyed in reverse order, so the content goes before the panel and the engine
    // it was created with.
    QQmlEngine m_engine;
    FloatingPanel m_panel;
    std::unique_ptr<QQuickItem> m_content;
    QList<int> m_seen;
};

TEST_F(FloatingPanelKeys, TheHandlerSeesKeysFirstAndSwallowsWhatItHandles)
{
    for (const char c : { 'a', 'x', 'b' })
        QTest::keyClick(&m_panel, c);
    QTest::keyClick(&m_panel, Qt::Key_Down);
    EXPECT_EQ(fieldText(), QStringLiteral("ab"));
    EXPECT_EQ(m_seen, (QList<int> { Qt::Key_A, Qt::Key_X, Qt::Key_B, Qt::Key_Down }));
    EXPECT_TRUE(m_panel.isVisible());
}

TEST_F(FloatingPanelKeys, AnEscapeNobodyTakesClosesThePanel)
{
    QSignalSpy willClose(&m_panel, &FloatingPanel::willClose);
    QTest::keyClick(&m_panel, Qt::Key_Escape);
    EXPECT_FALSE(m_panel.isVisible());
    EXPECT_EQ(willClose.count(), 1);
    EXPECT_EQ(m_seen, QList<int> { Qt::Key_Escape });
}

TEST_F(FloatingPanelKeys, APressOutsideClosesAndOneInsideDoesNot)
{
    QSignalSpy willClose(&m_panel, &FloatingPanel::willClose);
    QTest::mouseClick(&m_panel, Qt::LeftButton, {}, QPoint(300, 150));
    EXPECT_TRUE(m_panel.isVisible());
    // x = 700 lies beyond the 620-wide panel, and the press alone must close it.
    QTest::mousePress(&m_panel, Qt::LeftButton, {}, QPoint(700, 150));
    EXPECT_FALSE(m_panel.isVisible());
    EXPECT_EQ(willClose.count(), 1);
}

// The panel is at (10, 10); the status item's area is at the panel's top right, outside it.
TEST_F(FloatingPanelKeys, AClickOnTheStatusItemIsKeptWholeAndClosesOnItsRelease)
{
    // In screen coordinates, whereas mouse positions are relative to the panel: onIcon (710, 10)
    // plus the panel's (10, 10) is (720, 20), inside this area. The lambda captures by reference,
    // so later assignments reach the panel.
    QRect statusItem(710, 12, 24, 24);
    m_panel.setStatusItemArea([&] { return statusItem; });
    QSignalSpy clicked(&m_panel, &FloatingPanel::statusItemClicked);
    QSignalSpy closedByPress(&m_panel, &FloatingPanel::closedByPressOutside);
    const QPoint onIcon(710, 10);

    // The release of the click that opened the panel is not a click of its own.
    QTest::mouseRelease(&m_panel, Qt::LeftButton, {}, onIcon);
    EXPECT_TRUE(m_panel.isVisible());

    QTest::mousePress(&m_panel, Qt::RightButton, {}, onIcon);
    EXPECT_TRUE(m_panel.isVisible()) << "open until the release";
    // Meta is held only here, so the modifiers checked below must come from the release.
    QTest::mouseRelease(&m_panel, Qt::RightButton, Qt::MetaModifier, onIcon);
    EXPECT_FALSE(m_panel.isVisible());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(clicked.at(0).at(1).value<Qt::KeyboardModifiers>(), Qt::MetaModifier);
    EXPECT_EQ(closedByPress.count(), 0);

    // Elsewhere, or with the icon's place unknown, the press closes at once.
    for (const QRect area : { QRect(710, 12, 24, 24), QRect() }) {
        statusItem = area;
        m_panel.present(QRect(10, 10, 620, 300));
        QTest::mousePress(&m_panel, Qt::LeftButton, {}, area.isEmpty() ? onIcon : QPoint(-5, 150));
        EXPECT_FALSE(m_panel.isVisible());
        // The panel is already closed, so this release must not count as a click; clicked stays at
        // 1.
        QTest::mouseRelease(&m_panel, Qt::LeftButton, {}, onIcon);
    }
    EXPECT_EQ(closedByPress.count(), 2);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(FloatingPanelKeys, PresentSetsTheSizeBeforeTheCallbackAndTheFrameAfterIt)
{
    // SetUp left the panel visible, which would spoil the visibility check in the callback.
    m_panel.hide();
    QSize sizeInCallback;
    // Starts as true so that a callback that never runs fails the test.
    bool visibleInCallback = true;
    m_panel.present(QRect(40, 50, 620, 400), [&] {
        sizeInCallback = m_panel.size();
        visibleInCallback = m_panel.isVisible();
    });
    EXPECT_EQ(sizeInCallback, QSize(620, 400));
    EXPECT_FALSE(visibleInCallback);
    EXPECT_EQ(m_panel.geometry(), QRect(40, 50, 620, 400));
    EXPECT_TRUE(m_panel.isVisible());
}

}
