/*
 * Turns bytes into a QR picture and a picture into PNG data. picture() lets libqrencode build the
 * symbol, then paints its modules straight into the bits of a one-bit image. Failures come back as
 * a null image or empty bytes, which callers must test.
 */
#include "QrMaker.h"

#include <QBuffer>
#include <QImageWriter>
#include <cstring>
#include <memory>
#include <qrencode.h>

QImage QrMaker::picture(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    // Version 0 lets the library choose the smallest symbol that fits. The result is the caller's
    // to free, hence the deleter.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(
            int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return {};
    // The smallest symbol has 21 modules: (21 + 2 × 4) × 10 = 290 pixels.
    const int side = (code->width + 2 * quietModules) * modulePixels;
    QImage image(side, side, QImage::Format_Mono);
    if (image.isNull())
        return {};
    image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    // Everything starts white, quiet zone included, so only dark modules are painted.
    image.fill(0);
    const size_t lineBytes = size_t(image.bytesPerLine());
    for (int row = 0; row < code->width; ++row) {
        const int top = (row + quietModules) * modulePixels;
        uchar *line = image.scanLine(top);
        // Bit 0 of a module's byte tells dark from light; the other bits name its role.
        const unsigned char *modules = code->data + qsizetype(row) * code->width;
        for (int column = 0; column < code->width; ++column) {
            if (!(modules[column] & 1))
                continue;
            const int left = (column + quietModules) * modulePixels;
            // Format_Mono keeps the leftmost pixel in the highest bit: x = 43 is byte 5, mask
            // 0x10.
            for (int x = left; x < left + modulePixels; ++x)
                line[x >> 3] |= uchar(0x80 >> (x & 7));
        }
        // Only the top pixel row of a module row is painted; the other nine are copies.
        for (int y = 1; y < modulePixels; ++y)
            std::memcpy(image.scanLine(top + y), line, lineBytes);
    }
    return image;
}

QByteArray QrMaker::png(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // zlib's fastest level: the rows repeat, so it packs them nearly as well as the default.
    writer.setQuality(80);
    if (!writer.write(picture))
        return {};
    return bytes;
}
