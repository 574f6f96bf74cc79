#include "QrMaker.h"
#include "QtPrinters.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What zbarimg reads from the PNG bytes: the text of the one QR code, or empty.
QByteArray decoded(const QByteArray &png)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"qr.png"_s);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(png);
    out.close();
    QProcess zbar;
    zbar.start(u"zbarimg"_s, { u"--quiet"_s, u"--raw"_s, u"-Sbinary"_s, file });
    if (!zbar.waitForFinished(20000) || zbar.exitCode() != 0)
        return {};
    QByteArray text = zbar.readAllStandardOutput();
    // --raw ends the text with a line feed.
    if (text.endsWith('\n'))
        text.chop(1);
    return text;
}

TEST(QrMakerTest, PictureDecodesBackToTheSameBytes)
{
    const QList<QByteArray> texts { "https://example.com/a?b=1", u"Grüße, 世界 🎉"_s.toUtf8(),
        QByteArray(2000, 'q') };
    for (const QByteArray &text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        const QImage picture = QrMaker::picture(text);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(decoded(QrMaker::png(picture)), text);
    }
}

TEST(QrMakerTest, ModulesOfTenPixelsInsideAQuietZone)
{
    // Version 1 at level M: 21 modules, and four on each side.
    const QImage picture = QrMaker::picture("hello");
    ASSERT_EQ(picture.size(), QSize(290, 290));
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < 290; ++i) {
        ASSERT_EQ(rgb.pixel(i, 39), qRgb(255, 255, 255)) << i;
        ASSERT_EQ(rgb.pixel(39, i), qRgb(255, 255, 255)) << i;
    }
    // The top-left finder pattern: a dark 7 × 7 ring from module 4, one 10-pixel module thick.
    EXPECT_EQ(rgb.pixel(40, 40), qRgb(0, 0, 0));
    EXPECT_EQ(rgb.pixel(49, 109), qRgb(0, 0, 0));
    EXPECT_EQ(rgb.pixel(50, 50), qRgb(255, 255, 255));
    EXPECT_EQ(rgb.pixel(110, 40), qRgb(255, 255, 255));
}

TEST(QrMakerTest, NothingOrTooMuchMakesNoPicture)
{
    EXPECT_TRUE(QrMaker::picture(QByteArray()).isNull());
    EXPECT_FALSE(QrMaker::picture(QByteArray(2331, 'x')).isNull());
    EXPECT_TRUE(QrMaker::picture(QByteArray(2332, 'x')).isNull());
}

}
