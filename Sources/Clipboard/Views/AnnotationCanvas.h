#pragma once

#include "CanvasGesture.h"
#include "CanvasNode.h"
#include "ClickCounter.h"
#include "EditorModel.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QSizeF>
#include <QVariantList>
#include <memory>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The editor's drawing surface: the open session's picture fitted into the item (never more than
// one picture pixel per device pixel), its annotations with the drag in progress, the dimmed
// outside of the crop, the crop's outline and bars, and the selection's marks, all painted through
// the core's renderer straight into the window (CanvasNode). Mouse presses, drags and releases become samples in picture pixels for the
// editor lifecycle; the pointer shows the cursor the lifecycle asks for. It keeps no editing state:
// everything lives in the model, and it repaints after the model's changes.
//
// It also places the in-place text field: while the session types into a text annotation,
// `textFieldKeys` holds one key (a new one for every new edit) for a Repeater to make the field,
// and the field's properties lay it out over the annotation's box at picture size, scaled by
// `viewScale`, so the typed text sits exactly where it will be drawn. Presses in the field share
// the canvas's click counter, so that a double click that started an edit and a third press count
// together.
class AnnotationCanvas : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(EditorModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QVariantList textFieldKeys READ textFieldKeys NOTIFY textFieldKeysChanged)
    // The text box's top-left corner in the canvas, its size in picture pixels, and the view's
    // points per picture pixel.
    Q_PROPERTY(QPointF textFieldPosition READ textFieldPosition NOTIFY textFieldChanged)
    Q_PROPERTY(QSizeF textBoxSize READ textBoxSize NOTIFY textFieldChanged)
    Q_PROPERTY(double viewScale READ viewScale NOTIFY textFieldChanged)
    Q_PROPERTY(QFont textFont READ textFont NOTIFY textFieldChanged)
    // Inside the box, in picture pixels.
    Q_PROPERTY(QSizeF textPadding READ textPadding NOTIFY textFieldChanged)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY textFieldChanged)

public:
    static constexpr double handleRadius = 5;
    static constexpr double ringGap = 3;

    explicit AnnotationCanvas(QQuickItem *parent = nullptr);
    ~AnnotationCanvas() override;

    EditorModel *model() const { return m_model; }
    void setModel(EditorModel *model);

    QVariantList textFieldKeys() const;
    QPointF textFieldPosition() const { return m_field.position; }
    QSizeF textBoxSize() const { return m_field.boxSize; }
    double viewScale() const { return m_field.scale; }
    QFont textFont() const { return m_field.font; }
    QSizeF textPadding() const { return m_field.padding; }
    QColor textColor() const { return m_field.color; }

    // Points per picture pixel and the picture's rectangle, for the open session in this item.
    double scale() const;
    QRectF pictureRect() const;

    // The text of the annotation being edited.
    Q_INVOKABLE QString editingText() const;
    // A change typed in the text field: the whole text.
    Q_INVOKABLE void setEditingText(const QString &text);
    // Gives a new field's document the core's line height, with an empty undo history.
    Q_INVOKABLE void prepareTextField(QQuickTextDocument *document) const;

Q_SIGNALS:
    void modelChanged();
    void textFieldKeysChanged();
    void textFieldChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    struct Field
    {
        QPointF position;
        QSizeF boxSize;
        double scale = 1;
        QFont font;
        QSizeF padding;
        QColor color;
        friend bool operator==(const Field &, const Field &) = default;
    };

    double devicePixelRatio() const;
    CanvasGesture::Mouse sample(const QPointF &position, int clickCount) const;
    void modelChangedState();
    void syncTextField();
    void updateCursor(const QPointF &position);
    QPointer<EditorModel> m_model;
    ClickCounter m_clicks;
    QImage m_pixelatedCache;
    // What the scene graph's node paints; only while a session is open.
    std::shared_ptr<CanvasNode::Content> m_content;
    // The canvas has set a cursor of its own and restores the arrow when none is asked for.
    bool m_setsCursor = false;
    std::optional<int> m_fieldIndex;
    int m_fieldKey = 0;
    Field m_field;
};
