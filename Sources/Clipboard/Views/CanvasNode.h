#pragma once

#include "Annotation.h"
#include "AnnotationSession.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSGRenderNode>
#include <QSizeF>
#include <memory>
#include <optional>

class QQuickWindow;

// The annotation canvas's scene-graph node. It paints with the software renderer's own painter
// straight into the window's backing store, from the one bitmap the canvas keeps: the picture with
// the annotations at device pixels, which a frame repaints only where the annotations changed
// since the last one, from the session's decoded picture. (A painted item would keep a bitmap of
// its size and a detached copy besides.) Draws nothing under a renderer other than the software
// one.
class CanvasNode : public QSGRenderNode
{
public:
    // One frame: the session with the drag in progress, where its picture lies in the item at how
    // many points per picture pixel, and the session's pixelated picture (null: made by the
    // renderer when needed).
    struct Frame
    {
        AnnotationSession session;
        QRectF pictureRect;
        double scale = 1;
        double devicePixelRatio = 1;
        QImage pixelated;
    };

    // What the canvas shows: the frame, set while the GUI thread waits for the scene graph's sync,
    // and the layer painted from it. The canvas owns it and the node only borrows it, so that the
    // session's picture and the layer go as soon as the canvas drops them, also from a hidden
    // window whose scene graph would drop the node only at its next frame.
    class Content
    {
    public:
        explicit Content(Frame first)
            : frame(std::move(first))
        {
        }

        Frame frame;

        // Paints the frame in item coordinates; `area` (item coordinates) bounds what needs
        // painting.
        void paint(QPainter &painter, const QRectF &area);

    private:
        struct LayerState
        {
            QList<Annotation> annotations;
            std::optional<int> editing;
            QSize pixels;
            double scale = 0;
            double devicePixelRatio = 0;
            bool hasPixelatedPicture = false;
        };

        // The layer brought up to date with the frame; null when no bitmap can be made.
        const QImage &annotatedLayer();

        QImage m_layer;
        std::optional<LayerState> m_layerState;
    };

    explicit CanvasNode(QQuickWindow *window);

    // The content to paint and the item's size.
    void setContent(const std::shared_ptr<Content> &content, const QSizeF &itemSize);

    void render(const RenderState *state) override;
    StateFlags changedStates() const override;
    RenderingFlags flags() const override;
    QRectF rect() const override;

private:
    QQuickWindow *m_window;
    std::weak_ptr<Content> m_content;
    QSizeF m_size;
};
