/*
 * Measures annotation text for layout and drawing. FontTextMetrics builds its QFont afresh in
 * font() on each call and takes line metrics, advance and ink bounds from it, so they agree for a
 * given pixel size. The base class supplies a typographic box as the fallback ink bounds.
 */
#include "TextMetrics.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainterPath>

TextMetrics::~TextMetrics() = default;

QRectF TextMetrics::inkBounds(const QString &line, int pixelSize) const
{
    const LineMetrics metrics = lineMetrics(pixelSize);
    // The baseline is y = 0 with y pointing down, so an ascent of 12 and a descent of 3 give a top
    // of -12 and a height of 15.
    return QRectF(0, -metrics.ascent, advance(line, pixelSize), metrics.ascent + metrics.descent);
}

FontTextMetrics::FontTextMetrics(const QString &family)
    : m_family(family)
{ }

QFont FontTextMetrics::font(int pixelSize) const
{
    QFont font;
    if (m_family.isEmpty()) {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        if (font.family().isEmpty())
            font.setFamily(QStringLiteral("Helvetica"));
    } else {
        font.setFamily(m_family);
    }
    font.setWeight(QFont::Bold);
    // QFont accepts only pixel sizes above zero, so 0 becomes 1.
    font.setPixelSize(std::max(1, pixelSize));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

TextMetrics::LineMetrics FontTextMetrics::lineMetrics(int pixelSize) const
{
    const QFontMetricsF metrics(font(pixelSize));
    return { metrics.ascent(), metrics.descent(), metrics.leading() };
}

double FontTextMetrics::advance(const QString &line, int pixelSize) const
{
    return QFontMetricsF(font(pixelSize)).horizontalAdvance(line);
}

QRectF FontTextMetrics::inkBounds(const QString &line, int pixelSize) const
{
    QPainterPath outline;
    outline.addText(0, 0, font(pixelSize), line);
    return outline.boundingRect();
}

std::shared_ptr<const TextMetrics> FontTextMetrics::systemDefault()
{
    static const std::shared_ptr<const TextMetrics> metrics = std::make_shared<FontTextMetrics>();
    return metrics;
}
