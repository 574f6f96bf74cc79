#include <QFont>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The history panel's views on the offscreen platform with Qt Quick's software renderer and one
// pinned font family, so that what they draw is the same on every machine; XDG folders of their
// own, and no session bus (the reduce-motion setting is then off).
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    QTemporaryDir xdg;
    if (!xdg.isValid())
        return 1;
    qputenv("HOME", xdg.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", xdg.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", xdg.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", xdg.filePath(QStringLiteral("cache")).toLocal8Bit());
    qputenv("XDG_DATA_DIRS", xdg.filePath(QStringLiteral("data-dirs")).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", xdg.filePath(QStringLiteral("config-dirs")).toLocal8Bit());
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
