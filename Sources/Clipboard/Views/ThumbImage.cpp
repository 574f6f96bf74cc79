/*
 * Shows a thumbnail obtained from Thumbs, at once if cached, otherwise when an asynchronous load
 * answers. Path and pixel size form a key; phase() is not stored but worked out by comparing that
 * key with those of the held image and the last finished load. Fill mode and radius affect
 * painting alone, so they repaint without reloading.
 */
#include "ThumbImage.h"

#include "Thumbs.h"

#include <QPainter>
#include <QPainterPath>

ThumbImage::ThumbImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ThumbImage::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    Q_EMIT pathChanged();
    reload();
}

void ThumbImage::setMaxPixel(qreal maxPixel)
{
    if (maxPixel == m_maxPixel)
        return;
    m_maxPixel = maxPixel;
    Q_EMIT maxPixelChanged();
    reload();
}

void ThumbImage::setFillMode(FillMode mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    Q_EMIT fillModeChanged();
    update();
}

void ThumbImage::setRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

ThumbImage::ThumbPhase ThumbImage::phase() const
{
    const QString key = currentKey();
    if (!m_image.isNull() && m_imageKey == key)
        return ThumbPhase::Loaded;
    // The key check keeps a failure of an earlier path from counting against the current one.
    if (m_finished && m_finished->key == key && !m_finished->ok)
        return ThumbPhase::Unavailable;
    return ThumbPhase::Loading;
}

void ThumbImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    reload();
}

QString ThumbImage::currentKey() const
{
    return Thumbs::key(m_path, m_maxPixel);
}

void ThumbImage::reload()
{
    // Waits until QML has set all initial properties, so that creation causes one load rather than
    // one per property.
    if (!isComponentComplete())
        return;
    // Raised even when the cache has the picture, so an older load's answer is still dropped.
    const quint64 generation = ++m_generation;
    const QString key = currentKey();
    const ThumbPhase before = phase();
    const QSize beforeSize = m_image.size();
    m_image = Thumbs::cached(key);
    m_imageKey = key;
    changed(before, beforeSize);
    if (!m_image.isNull())
        return;
    Thumbs::load(m_path, m_maxPixel, this, [this, generation, key](const QImage &image) {
        if (generation != m_generation)
            return;
        const ThumbPhase before = phase();
        const QSize beforeSize = m_image.size();
        // Set before changed(), because phase() reads it; a null image means the load failed.
        m_finished = Outcome { key, !image.isNull() };
        m_image = image;
        changed(before, beforeSize);
    });
}

void ThumbImage::changed(ThumbPhase before, QSize beforeSize)
{
    setImplicitSize(m_image.width(), m_image.height());
    update();
    // The size is compared too, since imageSize shares this signal.
    if (phase() != before || m_image.size() != beforeSize)
        Q_EMIT phaseChanged();
}

void ThumbImage::paint(QPainter *painter)
{
    if (m_image.isNull() || phase() != ThumbPhase::Loaded)
        return;
    const QRectF bounds(0, 0, width(), height());
    QSizeF size = m_image.size();
    // A 200x100 picture in 100x100 bounds becomes 200x100 for Crop and 100x50 for Fit.
    size.scale(
        bounds.size(), m_fillMode == FillMode::Crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // The intersection rounds the visible picture's corners: with Fit those of the picture, with
    // Crop those of the item.
    clip.addRoundedRect(bounds.intersected(target), m_radius, m_radius);
    painter->setClipPath(clip);
    painter->drawImage(target, m_image);
}
