#include "PasteXTestSupport.h"
#include "StatusItemController.h"
#include "XStack.h"

#include <QApplication>
#include <QMenu>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

void xdotool(const QStringList &arguments)
{
    int exitCode = -1;
    session().run(QStringLiteral("xdotool"), arguments, 10000, &exitCode);
    EXPECT_EQ(exitCode, 0) << arguments.join(QLatin1Char(' ')).toStdString();
}

QStringList clickAt(QPoint at, const char *button)
{
    return { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
        QStringLiteral("click"), QString::fromLatin1(button) };
}

// Whether the tray has finished placing the icon where the status item says it is: a click in the
// middle of that place goes to the icon's window, which the server has at that very place. While
// the tray embeds and lays out the icon, the icon moves, and Qt reports a place it has already
// left until it has seen the embedding finish.
bool placedAsReported(const StatusItemController &status)
{
    const QRect reported = status.iconGeometry();
    const quint32 window = XProbe::windowAt(reported.center());
    const QWidgetList widgets = QApplication::topLevelWidgets();
    const bool ours = std::any_of(widgets.begin(), widgets.end(),
        [&](const QWidget *widget) { return window && widget->internalWinId() == window; });
    return ours && XProbe::rootGeometry(window) == reported;
}

// The status item in an XEmbed tray (trayer).
TEST(TrayXTest, ALeftClickTogglesAndARightOrMetaClickOpensTheMenu)
{
    StatusItemController status;
    int toggles = 0;
    int menus = 0;
    QObject::connect(&status, &StatusItemController::toggleRequested, [&] { ++toggles; });
    QObject::connect(&status, &StatusItemController::menuAboutToOpen, [&] { ++menus; });
    status.show();
    // Embedded in trayer at the top right of the screen.
    const QRect trayArea(1280 - 200, 0, 200, 30);
    ASSERT_TRUE(processUntil(
        [&] { return trayArea.contains(status.iconGeometry()) && placedAsReported(status); }, 5000));
    const QPoint icon = status.iconGeometry().center();

    xdotool(clickAt(icon, "1"));
    ASSERT_TRUE(processUntil([&] { return toggles == 1; }, 2000));
    EXPECT_EQ(menus, 0);

    xdotool(clickAt(icon, "3"));
    ASSERT_TRUE(processUntil([&] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    EXPECT_EQ(menus, 1);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().value(0)->text(), QStringLiteral("Clear History…"));
    xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    ASSERT_TRUE(processUntil([&] { return QApplication::activePopupWidget() == nullptr; }, 2000));

    xdotool({ QStringLiteral("keydown"), QStringLiteral("super"), QStringLiteral("mousemove"),
        QString::number(icon.x()), QString::number(icon.y()), QStringLiteral("click"), QStringLiteral("1"),
        QStringLiteral("keyup"), QStringLiteral("super") });
    ASSERT_TRUE(processUntil([&] { return menus == 2; }, 2000));
    EXPECT_EQ(toggles, 1);
    xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    processUntil([&] { return QApplication::activePopupWidget() == nullptr; }, 2000);
}

}
