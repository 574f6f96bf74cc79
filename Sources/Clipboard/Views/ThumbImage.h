#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// A picture file's thumbnail in QML. It loads the thumbnail through Thumbs when it is created
// and whenever its path or size changes, reports the load's phase, and draws the thumbnail once
// loaded, filling or fitting its bounds and clipped to its corner radius. What the other phases
// show is the caller's: children bound to `phase`.
//
//     ThumbImage {
//         id: thumb; path: clip.content; maxPixel: 132; fillMode: ThumbImage.Crop; radius: 7
//         Rectangle { anchors.fill: parent; visible: thumb.phase === ThumbImage.Loading; … }
//     }
class ThumbImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(qreal maxPixel READ maxPixel WRITE setMaxPixel NOTIFY maxPixelChanged)
    Q_PROPERTY(ThumbPhase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // The loaded thumbnail's size in pixels (empty until loaded); the implicit size follows it.
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY phaseChanged)

public:
    enum class ThumbPhase { Loaded, Loading, Unavailable };
    Q_ENUM(ThumbPhase)
    // Crop: the thumbnail covers the bounds, its overflow cut off. Fit: it lies inside them.
    enum class FillMode { Crop, Fit };
    Q_ENUM(FillMode)

    explicit ThumbImage(QQuickItem *parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString &path);
    qreal maxPixel() const { return m_maxPixel; }
    void setMaxPixel(qreal maxPixel);
    ThumbPhase phase() const;
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QSize imageSize() const { return m_image.size(); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void pathChanged();
    void maxPixelChanged();
    void phaseChanged();
    void fillModeChanged();
    void radiusChanged();

protected:
    void componentComplete() override;

private:
    struct Outcome
    {
        QString key;
        bool ok;
    };

    QString currentKey() const;
    void reload();
    // After a change of the shown thumbnail or of the last outcome.
    void changed(ThumbPhase before, QSize beforeSize);

    QString m_path;
    qreal m_maxPixel = 132;
    FillMode m_fillMode = FillMode::Crop;
    qreal m_radius = 0;
    // The thumbnail shown, with its key; kept while shown even when the cache drops it.
    QImage m_image;
    QString m_imageKey;
    // The last completed load.
    std::optional<Outcome> m_finished;
    // Identifies the load in flight, so that a stale answer changes nothing.
    quint64 m_generation = 0;
};
