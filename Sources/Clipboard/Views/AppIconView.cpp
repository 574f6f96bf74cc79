/*
 * Paints one square in the middle of the item, holding either a looked-up icon or a coloured tile
 * with a letter. Setting the bundle identifier looks the icon up at once and keeps it, so painting
 * only scales it. The source application matters only while that icon is null: its name then gives
 * both the tile's hue and its letter. Each setter ignores an equal value; otherwise it signals and
 * schedules a repaint.
 */
#include "AppIconView.h"

#include "IconCache.h"
#include "TextUnits.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <cstdlib>

using namespace Qt::StringLiterals;

AppIconView::AppIconView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void AppIconView::setBundleID(const QString &bundleID)
{
    if (bundleID == m_bundleID)
        return;
    m_bundleID = bundleID;
    // Looked up before the signal, because hasIcon shares bundleIDChanged and its bindings read
    // the icon again at once.
    m_icon = IconCache::shared().icon(bundleID);
    Q_EMIT bundleIDChanged();
    update();
}

void AppIconView::setSourceApp(const QVariant &sourceApp)
{
    if (sourceApp == m_sourceApp)
        return;
    m_sourceApp = sourceApp;
    Q_EMIT sourceAppChanged();
    update();
}

void AppIconView::setRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void AppIconView::paint(QPainter *painter)
{
    const qreal side = std::min(width(), height());
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(square, m_radius, m_radius);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipPath(clip);
    }
    if (!m_icon.isNull()) {
        const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1;
        // Asks for device pixels, rounded up: a side of 16 at ratio 1.5 requests 24 by 24.
        const QPixmap pixmap = m_icon.pixmap(QSize(qCeil(side * scale), qCeil(side * scale)));
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(square, pixmap, pixmap.rect());
        return;
    }
    const QString name = monogramName(m_sourceApp);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(monogramColor(name));
    painter->drawRoundedRect(square, side * 0.28, side * 0.28);
    QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    // QFont needs a pixel size above zero, which an item of no size would otherwise give.
    font.setPixelSize(std::max(1, qRound(side * 0.5)));
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(square, Qt::AlignCenter, monogramLetter(name));
}

QString AppIconView::monogramName(const QVariant &sourceApp)
{
    if (sourceApp.isNull() || !sourceApp.isValid() || sourceApp.userType() != QMetaType::QString)
        return u"?"_s;
    return sourceApp.toString();
}

QString AppIconView::monogramLetter(const QString &name)
{
    return TextUnits::leftCharacters(name, 1).toString().toUpper();
}

QColor AppIconView::monogramColor(const QString &name)
{
    const auto hash = qint64(qHash(name));
    // The signed remainder lies between -359 and 359, so the hue stays below 1: a hash of -725
    // leaves -5, hence 5 / 360.
    const double hue = std::abs(hash % 360) / 360.0;
    return QColor::fromHsvF(float(hue), 0.55f, 0.75f);
}
