/*
 * Paints a QR picture into the rectangle QrModules computes for the item's size, with smoothing
 * off so that module edges stay sharp.
 */
#include "QrImage.h"

#include "QrModules.h"

#include <QPainter>

QrImage::QrImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
    setSmooth(false);
}

void QrImage::setImage(const QImage &image)
{
    // Compares identity, not pixels: copies of one QImage share a key.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    Q_EMIT imageChanged();
    update();
}

QRectF QrImage::drawnRect() const
{
    // Fractions are cut off: 164.6 counts as 164.
    return QrModules::target(m_image, QRect(0, 0, int(width()), int(height())));
}

void QrImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // drawnRect depends on the size and notifies through imageChanged.
    if (newGeometry.size() != oldGeometry.size())
        Q_EMIT imageChanged();
}

void QrImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(drawnRect(), m_image);
}
