#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <memory>

// Measures the text of text annotations. The session lays out text boxes through this interface
// so that its logic can be tested with fixed metrics; the renderer and the in-place text view use
// the same font and measurements, so the box fits the drawn text. Implementations must be
// stateless (sessions are copied into background jobs).
class TextMetrics
{
public:
    struct LineMetrics
    {
        double ascent = 0;
        double descent = 0;
        double leading = 0;
        double lineHeight() const { return ascent + descent + leading; }
    };

    virtual ~TextMetrics();

    // The font of annotation text at this pixel size.
    virtual QFont font(int pixelSize) const = 0;
    virtual LineMetrics lineMetrics(int pixelSize) const = 0;
    // Typographic width of one line (no line feeds).
    virtual double advance(const QString &line, int pixelSize) const = 0;
    // Where the glyphs of one line put ink, relative to the start of its baseline. By default the
    // typographic box (advance wide, from the ascent to the descent).
    virtual QRectF inkBounds(const QString &line, int pixelSize) const;
};

// Measures with QFontMetricsF. The font is the desktop's general font in bold (or the given family
// in bold), unhinted so that its measurements scale with the view. Needs a QGuiApplication.
class FontTextMetrics final : public TextMetrics
{
public:
    // An empty family means the desktop's general font.
    explicit FontTextMetrics(const QString &family = QString());

    QFont font(int pixelSize) const override;
    LineMetrics lineMetrics(int pixelSize) const override;
    double advance(const QString &line, int pixelSize) const override;
    // The outline of the shaped line, which stacked marks can take far beyond the ascent.
    QRectF inkBounds(const QString &line, int pixelSize) const override;

    // One shared instance over the desktop's font, used by sessions built without metrics.
    static std::shared_ptr<const TextMetrics> systemDefault();

private:
    QString m_family;
};
