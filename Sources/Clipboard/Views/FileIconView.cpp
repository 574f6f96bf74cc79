/*
 * Keeps the icon for the current path and folder flag and paints it centred in the item. Both
 * setters go through lookUp(), which stores the icon before it signals, so bindings on hasIcon see
 * the new state. A null icon paints nothing.
 */
#include "FileIconView.h"

#include "FileIcons.h"

#include <QPainter>
#include <QQuickWindow>

FileIconView::FileIconView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void FileIconView::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    lookUp();
}

void FileIconView::setFolder(bool isFolder)
{
    if (isFolder == m_isFolder)
        return;
    m_isFolder = isFolder;
    lookUp();
}

void FileIconView::lookUp()
{
    m_icon = FileIcons::icon(m_path, m_isFolder);
    Q_EMIT iconChanged();
    update();
}

void FileIconView::paint(QPainter *painter)
{
    if (m_icon.isNull())
        return;
    const qreal side = std::min(width(), height());
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1;
    const QPixmap pixmap = m_icon.pixmap(QSize(qCeil(side * scale), qCeil(side * scale)));
    // A theme may only have smaller sizes: keep the picture's aspect, centred.
    QSizeF size = pixmap.deviceIndependentSize();
    // Enlarges as well as shrinks: in a square of 96, a 48 by 48 picture fills it and a 64 by 32
    // one becomes 96 by 48.
    size.scale(square.size(), Qt::KeepAspectRatio);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(
        QRectF(square.center() - QPointF(size.width() / 2, size.height() / 2), size), pixmap, pixmap.rect());
}
