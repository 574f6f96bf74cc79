#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Application-layer tests that need a display but no X11 behaviour run on the offscreen
// platform, with XDG folders of their own.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir xdg;
    if (!xdg.isValid())
        return 1;
    qputenv("HOME", xdg.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", xdg.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", xdg.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", xdg.filePath(QStringLiteral("cache")).toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
