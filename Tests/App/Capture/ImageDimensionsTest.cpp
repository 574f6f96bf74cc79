/*
 * Covers the label built from a picture file's pixel size, and the rule that the first answer for
 * a path is kept, even when it was that nothing could be read.
 */
#include "ImageDimensions.h"
#include "QtPrinters.h"

#include <QDir>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ImageDimensions, LabelsThePixelSizeInTheCurrentLocale)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.png"));
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(path));

    const QLocale saved;
    // The default locale is shared by the whole process, so it is set here to get the commas of
    // 1,920 and put back below for later tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ImageDimensions::label(path), QStringLiteral("1,920 \u00d7 1,080"));
    QLocale::setDefault(saved);
}

TEST(ImageDimensions, RemembersThatASizeCouldNotBeRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("later.png"));
    // No file exists at the path yet, so this call is the one whose failure is remembered.
    EXPECT_EQ(ImageDimensions::label(path), std::nullopt);

    QImage image(10, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path));
    // Picture files never change under their name, so the first answer stands.
    EXPECT_EQ(ImageDimensions::label(path), std::nullopt);
}
