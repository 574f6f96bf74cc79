/*
 * Checks small pieces of the desktop shell without real input events or a real desktop
 * configuration: how reduced motion is decided, how the animation curves behave, and what the
 * status item's menu and dialogs contain. The motion tests pass in hand-made replies and files and
 * tell three results apart: true, false and no answer. The menu tests call the controller directly
 * and inspect the widgets it builds. Environment variables and open top-level widgets are shared
 * by the whole process, so tests that change them tidy up at their end.
 */
#include "QtPrinters.h"
#include "ReduceMotion.h"
#include "StatusItemController.h"
#include "Theme.h"

#include <QApplication>
#include <QDBusVariant>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

TEST(ReduceMotion, ReadsThePortalsAnswer)
{
    // The bool is inverted: a reply of false gives true, reduced motion. It may sit inside one
    // QDBusVariant or two, and both forms must be unwrapped.
    EXPECT_EQ(ReduceMotion::fromPortalReply(
                  QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(false))))),
        true);
    EXPECT_EQ(ReduceMotion::fromPortalReply(QVariant::fromValue(QDBusVariant(true))), false);
    // A value of another type is no answer. It isn't converted to a bool.
    EXPECT_EQ(ReduceMotion::fromPortalReply(QVariant::fromValue(QDBusVariant(QStringLiteral("yes")))),
        std::nullopt);
    EXPECT_EQ(ReduceMotion::fromPortalReply(QVariant()), std::nullopt);
}

TEST(ReduceMotion, ReadsKdeGlobalsInOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The local QFile closes on return, so the text is on disk before the path is used.
    const auto write = [&](const char *name, const QByteArray &text) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    };
    const QString off
        = write("off", "[General]\nAnimationDurationFactor=0\n[KDE]\nAnimationDurationFactor=0\n");
    // The key counts even with the `[$i]` suffix, and 0.5 is slower or faster motion but not none,
    // so this file answers false.
    const QString slow = write("slow", "[KDE]\nSingleClick=false\nAnimationDurationFactor[$i]=0.5\n");
    const QString other = write("other", "[General]\nAnimationDurationFactor=0\n");
    EXPECT_EQ(ReduceMotion::fromKdeGlobals({ off }), true);
    EXPECT_EQ(ReduceMotion::fromKdeGlobals({ slow, off }), false) << "the first file that sets it wins";
    // `other` has the key only under [General], which doesn't count, so the search goes on to
    // `off`, whose [KDE] factor of 0 gives true.
    EXPECT_EQ(ReduceMotion::fromKdeGlobals({ other, off }), true);
    EXPECT_EQ(ReduceMotion::fromKdeGlobals({ other }), std::nullopt);
    EXPECT_EQ(ReduceMotion::fromKdeGlobals({ dir.filePath(QStringLiteral("missing")) }), std::nullopt);
}

TEST(ThemeAnimations, SpringsSettleAndQuickEasesOut)
{
    for (const Theme::Spring spring : { Theme::spring, Theme::entrance }) {
        SCOPED_TRACE(spring.response);
        EXPECT_DOUBLE_EQ(Theme::springStep(spring, 0), 0);
        EXPECT_NEAR(Theme::springStep(spring, Theme::settlingTime(spring)), 1, 0.001);
        // Lightly underdamped: a small overshoot on the way.
        double peak = 0;
        // Samples the curve in steps of 0.005 to find its highest point, which must pass the
        // target of 1 by less than 2 percent.
        for (double t = 0; t < Theme::settlingTime(spring); t += 0.005)
            peak = std::max(peak, Theme::springStep(spring, t));
        EXPECT_GT(peak, 1.0);
        EXPECT_LT(peak, 1.02);
    }
    // These exact values depend on the spring parameters, so retuning a spring means updating
    // them.
    EXPECT_EQ(Theme::springDurationMs(), 406);
    EXPECT_EQ(Theme::entranceDurationMs(), 449);
    EXPECT_DOUBLE_EQ(Theme::springCurve().valueForProgress(1), 1);
    const QEasingCurve quick = Theme::quickCurve();
    EXPECT_DOUBLE_EQ(quick.valueForProgress(0), 0);
    EXPECT_DOUBLE_EQ(quick.valueForProgress(1), 1);
    EXPECT_GT(quick.valueForProgress(0.5), 0.6) << "ease-out runs ahead of linear";
}

TEST(StatusMenu, HasItsItemsInOrderWithTheLoginItemsState)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // Set before the controller exists, so that the login item's state starts from an empty
    // directory.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());

    StatusItemController status;
    for (const bool enabled : { false, true }) {
        SCOPED_TRACE(enabled);
        // The first pass sees the untouched state, the second the state after one toggle. Each
        // pass builds a new menu.
        if (enabled)
            status.toggleLaunchAtLogin();
        const auto menu = status.buildMenu();
        const QList<QAction *> actions = menu->actions();
        // An assertion rather than an expectation, because the indexes below need all seven
        // entries.
        ASSERT_EQ(actions.size(), 7);
        EXPECT_EQ(actions[0]->text(), QStringLiteral("Clear History…"));
        EXPECT_TRUE(actions[1]->isSeparator());
        EXPECT_EQ(actions[2]->text(), QStringLiteral("Launch at Login"));
        EXPECT_TRUE(actions[2]->isCheckable());
        EXPECT_EQ(actions[2]->isChecked(), enabled);
        EXPECT_TRUE(actions[3]->isSeparator());
        EXPECT_EQ(actions[4]->text(), QStringLiteral("About Quillbox"));
        EXPECT_TRUE(actions[5]->isSeparator());
        EXPECT_EQ(actions[6]->text(), QStringLiteral("Quit Quillbox"));
        EXPECT_EQ(actions[6]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    }
    status.toggleLaunchAtLogin();
    qputenv("XDG_CONFIG_HOME", previous);
}

TEST(StatusMenu, TheClearAlertAsksWithClearAndCancel)
{
    const auto alert = StatusItemController::makeClearHistoryAlert();
    EXPECT_EQ(alert->icon(), QMessageBox::Warning);
    EXPECT_EQ(alert->text(), QStringLiteral("Clear clipboard history?"));
    EXPECT_EQ(
        alert->informativeText(), QStringLiteral("This removes all unpinned items. Pinned items are kept."));
    const QList<QAbstractButton *> buttons = alert->buttons();
    ASSERT_EQ(buttons.size(), 2);
    // Return therefore confirms the clearing, while Escape backs out.
    EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("Clear"));
    EXPECT_EQ(alert->escapeButton()->text(), QStringLiteral("Cancel"));
}

// The About box is transient for the program's window that is topmost when it is chosen, also when
// it was already open.
TEST(StatusMenu, TheAboutBoxStaysAboveTheTopmostWindowWhenChosen)
{
    StatusItemController status;
    QWindow panel;
    QWindow editor;
    QWindow *topmost = nullptr;
    // The lambda captures `topmost` by reference, so assigning it later changes the owner without
    // setting the callback again.
    status.setDialogOwner([&] { return topmost; });
    const auto aboutBox = []() -> QWidget * {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->windowTitle() == QStringLiteral("About Quillbox") && widget->isVisible())
                return widget;
        }
        return nullptr;
    };
    // The box stays open between passes, so its transient parent must go from none to `panel`,
    // then to `editor`. The cast gives the list one element type.
    for (QWindow *owner : { static_cast<QWindow *>(nullptr), &panel, &editor }) {
        topmost = owner;
        status.showAbout();
        QWidget *about = aboutBox();
        ASSERT_TRUE(about);
        EXPECT_EQ(about->windowHandle()->transientParent(), owner);
    }
    // Removes the box while both windows still exist, and keeps it out of later searches of the
    // top-level widgets.
    delete aboutBox();
}

TEST(StatusMenu, QuitAndHighlightGoThroughTheController)
{
    StatusItemController status;
    int quits = 0;
    // The connection is direct within one thread, so the count is up to date as soon as `quit()`
    // returns.
    QObject::connect(&status, &StatusItemController::quitRequested, [&] { ++quits; });
    status.quit();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(status.isHighlighted());
    status.setHighlighted(true);
    EXPECT_TRUE(status.isHighlighted());
}

}
