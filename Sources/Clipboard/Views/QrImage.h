#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The QR code the last QR action copied, drawn unsmoothed with the same whole number of pixels
// for every module (QrModules), centred in the item.
//
//     QrImage { image: viewModel.qrPreview; width: 164; height: 164 }
class QrImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    // Where the picture is drawn, in item coordinates; empty without a picture.
    Q_PROPERTY(QRectF drawnRect READ drawnRect NOTIFY imageChanged)

public:
    explicit QrImage(QQuickItem *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    QRectF drawnRect() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void imageChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QImage m_image;
    int m_modulePixels = 0;
};
