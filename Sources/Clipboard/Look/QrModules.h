#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

// Draws a QR picture so that every module covers the same whole number of pixels: scaled to fit a
// box, its modules would otherwise come out one pixel wider or narrower here and there.
namespace QrModules {

// The side of one module in pixels: the shortest run of equal pixels along the picture's rows
// and columns (a QR code always holds a lone module). 0 for a null picture.
int modulePixels(const QImage &picture);

// Where to draw `picture` inside `box`: the largest whole number of box pixels per module that
// fits, centred on whole pixels; the picture scaled to fit (centred) when not even one does.
QRect target(const QImage &picture, const QRect &box);

}
