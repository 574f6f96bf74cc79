/*
 * Collects the rectangles of registered controls and passes them to the view model after each
 * frame's animation step. Two connections drive this: one follows the space item from window to
 * window, the other listens to the window it is in now. Targets are held by weak pointers, so a
 * destroyed one is skipped when collecting and its entry is dropped at the next removal.
 */
#include "FocusFrames.h"

#include "FocusKeyCodec.h"
#include "FocusTarget.h"

#include <QQuickWindow>

FocusFrames::FocusFrames(QObject *parent)
    : QObject(parent)
{ }

FocusFrames::~FocusFrames() = default;

void FocusFrames::setViewModel(HistoryViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    m_viewModel = viewModel;
    Q_EMIT viewModelChanged();
    refresh();
}

void FocusFrames::setSpace(QQuickItem *space)
{
    if (m_space == space)
        return;
    disconnect(m_spaceWindow);
    m_space = space;
    if (space)
        m_spaceWindow = connect(space, &QQuickItem::windowChanged, this, &FocusFrames::watch);
    // The signal reports later moves only, so the window the item is already in has to be watched
    // here.
    watch(space ? space->window() : nullptr);
    Q_EMIT spaceChanged();
}

void FocusFrames::watch(QQuickWindow *window)
{
    // Drops the former window first, so that frames drawn there no longer trigger a refresh; a
    // null window leaves nothing connected.
    disconnect(m_frameDone);
    // Emitted on the GUI thread once the frame's polish (layouts, list positions) and animation
    // steps are done, before it is drawn.
    if (window)
        m_frameDone = connect(window, &QQuickWindow::afterAnimating, this, &FocusFrames::refresh);
}

HistoryViewModel::FrameTable FocusFrames::collect() const
{
    HistoryViewModel::FrameTable table;
    if (!m_space)
        return table;
    table.reserve(m_targets.size());
    for (const QPointer<FocusTarget> &target : m_targets) {
        QQuickItem *control = target ? target->parentItem() : nullptr;
        // Items in another window share no scene with the space, so their mapped rectangles would
        // mean nothing here.
        if (!control || !control->isVisible() || control->window() != m_space->window())
            continue;
        const std::optional<FocusKey> key = FocusKeyCodec::fromString(target->key());
        if (!key)
            continue;
        table.append(
            { *key, control->mapRectToItem(m_space, QRectF(0, 0, control->width(), control->height())) });
    }
    return table;
}

void FocusFrames::refresh()
{
    if (!m_viewModel)
        return;
    HistoryViewModel::FrameTable table = collect();
    // The receiver is compared too: a newly set view model needs the table even when no frame has
    // moved.
    if (m_handedTo == m_viewModel && table == m_handed)
        return;
    m_viewModel->setFrames(table);
    m_handed = std::move(table);
    m_handedTo = m_viewModel;
}

void FocusFrames::add(FocusTarget *target)
{
    // Registering twice keeps the first place in the list, and with it the table's order.
    if (!m_targets.contains(target))
        m_targets.append(target);
}

void FocusFrames::remove(FocusTarget *target)
{
    m_targets.removeAll(target);
    // Targets that went with their items leave null pointers behind.
    m_targets.removeAll(nullptr);
}
