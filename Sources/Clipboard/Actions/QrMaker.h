#pragma once

#include <QByteArray>
#include <QImage>

// QR codes through libqrencode: the bytes in byte mode at error correction level M, every module
// a square of 10 × 10 pixels, black on white, inside the standard quiet zone of four modules.
// Pure and thread-safe.
namespace QrMaker {

inline constexpr int modulePixels = 10;
inline constexpr int quietModules = 4;

// A one-bit picture (colour 0 white, 1 black) of (symbol width + 2 × quietModules) ×
// modulePixels pixels a side; null when there are no bytes or more than a QR code at level M
// holds (2331).
QImage picture(const QByteArray &bytes);

// The picture as PNG, one bit a pixel.
QByteArray png(const QImage &picture);

}
