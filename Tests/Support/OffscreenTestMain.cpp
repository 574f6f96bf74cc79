#include <QApplication>
#include <QFont>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Application-layer tests that need a display but no X11 behaviour run on the offscreen platform,
// with Qt Quick's software renderer so that rendered pixels are the same on every machine; XDG
// folders of their own, and no session bus (the reduce-motion setting is then read from kdeglobals
// only). A binary that compares rendered text defines QUILLBOX_TEST_FONT to pin one font family.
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
    QApplication app(argc, argv);
#ifdef QUILLBOX_TEST_FONT
    QApplication::setFont(QFont(QStringLiteral(QUILLBOX_TEST_FONT)));
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
