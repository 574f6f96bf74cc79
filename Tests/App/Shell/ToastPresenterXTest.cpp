/*
 * Shows real toasts on an X server and checks their place, size, lifetime and lack of any effect
 * on focus or clicks. The presenter creates a window on show and gives it up when the time has
 * passed, so the tests keep its X id and ask the server about that. One window lies beneath the
 * toast to receive the click, and timers started after show give a lower bound for how long the
 * toast stays.
 */
#include "KeyTargetWindow.h"
#include "PasteXTestSupport.h"
#include "ToastPresenter.h"
#include "X11Windows.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Empty when the window is null, is not a QQuickView or has no root item yet, so a comparison
// fails instead of crashing.
QString shownMessage(QWindow *window)
{
    auto *view = qobject_cast<QQuickView *>(window);
    return view && view->rootObject() ? view->rootObject()->property("message").toString() : QString();
}

} // namespace

TEST(ToastPresenter, PositionCentresAboveTheBottomOfTheAvailableArea)
{
    // Across, (1280 - 200) / 2 = 540. Down, 800 - 40 - 66 = 694, where 66 is the gap below the
    // toast.
    EXPECT_EQ(ToastPresenter::position(QRect(0, 0, 1280, 800), QSize(200, 40)), QPoint(540, 694));
    // An area that does not start at the origin (a panel on the left and at the top).
    EXPECT_EQ(ToastPresenter::position(QRect(48, 30, 1232, 770), QSize(201, 41)), QPoint(564, 693));
}

TEST(ToastPresenter, ShowsAtTheBottomCentreWithoutFocusAndGoesAwayAfterItsTime)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Covers the whole screen, not just the available area, so that a click anywhere on the toast
    // has this window beneath it.
    KeyTargetWindow below("below", "Below", QGuiApplication::primaryScreen()->geometry());
    ASSERT_TRUE(below.isValid());
    ASSERT_TRUE(makeActive(below));
    X11Windows windows;
    // Taken before the toast exists, to compare with afterwards.
    const quint32 focus = XProbe::inputFocus();

    struct Row
    {
        const char *name;
        QString text;
    };
    const Row rows[] = {
        { "short", QStringLiteral("Pasted “hello”") },
        { "long, still one line",
            QStringLiteral("Copied “") + QString(60, QLatin1Char('x'))
                + QStringLiteral("…” — press Ctrl+V to paste") },
    };
    int singleLineHeight = 0;
    int shortWidth = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ToastPresenter toasts;
        QElapsedTimer sinceShown;
        toasts.show(row.text);
        // Started after show returns, so the measured time can be a little short of the real one
        // but not longer.
        sinceShown.start();
        QWindow *toast = toasts.window();
        ASSERT_NE(toast, nullptr);
        const quint32 id = quint32(toast->winId());
        ASSERT_TRUE(processUntil([&] { return XProbe::isViewable(id); }, 2000));
        EXPECT_EQ(shownMessage(toast), row.text);

        const QRect geometry = XProbe::rootGeometry(id);
        // One pixel of tolerance, because a toast of odd width cannot be centred exactly on an
        // even screen.
        EXPECT_NEAR(geometry.x() + geometry.width() / 2.0, screen.x() + screen.width() / 2.0, 1.0);
        // Adds y and height because QRect::bottom() is one less than that sum.
        EXPECT_EQ(geometry.y() + geometry.height(), screen.y() + screen.height() - 66);
        EXPECT_GT(geometry.width(), geometry.height());
        // Sized to its text, on one line.
        if (singleLineHeight == 0) {
            // The first row sets the measure: the long text must keep this height and grow in
            // width alone, which rules out wrapping.
            singleLineHeight = geometry.height();
            shortWidth = geometry.width();
            EXPECT_GT(shortWidth, 100);
        } else {
            EXPECT_GT(geometry.width(), shortWidth + 300);
        }
        EXPECT_EQ(geometry.height(), singleLineHeight);
        EXPECT_LT(geometry.height(), 50);
        // The window manager never sees it, so it can neither focus nor activate it.
        EXPECT_TRUE(XProbe::isOverrideRedirect(id));
        EXPECT_EQ(windows.activeWindow(), below.id());
        EXPECT_EQ(XProbe::inputFocus(), focus);

        // A click on the toast reaches the window beneath.
        below.clear();
        const QPoint centre = geometry.center();
        XProbe::click(centre);
        EXPECT_TRUE(processUntil(
            [&] {
                below.pump();
                return !below.clicks().isEmpty();
            },
            2000));
        // The wait above does not stop the test when it fails, so the list may be empty here.
        if (!below.clicks().isEmpty()) {
            EXPECT_EQ(below.clicks().first(), centre);
        }

        ASSERT_TRUE(processUntil([&] { return !XProbe::isViewable(id); }, 4000));
        EXPECT_GE(sinceShown.elapsed(), 1850);
        // The presenter has let go of its window by now, so the earlier pointer must not be used;
        // the id is a plain number.
        EXPECT_EQ(toasts.window(), nullptr);
        EXPECT_EQ(windows.activeWindow(), below.id());
    }
}

TEST(ToastPresenter, ANewToastReplacesTheShownOneAndStaysItsFullTime)
{
    ToastPresenter toasts;
    toasts.show(QStringLiteral("Copied “first”"));
    ASSERT_NE(toasts.window(), nullptr);
    const quint32 id = quint32(toasts.window()->winId());
    ASSERT_TRUE(processUntil([&] { return XProbe::isViewable(id); }, 2000));

    processUntil([] { return false; }, 500);
    toasts.show(QStringLiteral("Pasted “second, a longer one”"));
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    ASSERT_NE(toasts.window(), nullptr);
    EXPECT_EQ(shownMessage(toasts.window()), QStringLiteral("Pasted “second, a longer one”"));
    // Read again, so it does not matter whether the presenter reuses the first window or makes a
    // new one.
    const quint32 secondId = quint32(toasts.window()->winId());
    ASSERT_TRUE(processUntil([&] { return XProbe::isViewable(secondId); }, 2000));

    // Past the first toast's end: the second is still there.
    processUntil([] { return false; }, 1700);
    // About 500 + 1700 = 2200 ms after the first toast but only 1700 ms after the second, which
    // has to stay at least 1850 ms.
    EXPECT_TRUE(XProbe::isViewable(secondId));
    EXPECT_NE(toasts.window(), nullptr);
    ASSERT_TRUE(processUntil([&] { return !XProbe::isViewable(secondId); }, 3000));
    EXPECT_GE(sinceSecond.elapsed(), 1850);
}
