/*
 * Keeps one entry for itself in a shared frames object, from QML completion until destruction.
 * Setters called while QML is still building the item only store their value; componentComplete()
 * then registers once.
 */
#include "FocusTarget.h"

#include "FocusFrames.h"

FocusTarget::FocusTarget(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

FocusTarget::~FocusTarget()
{
    // The QPointer is null if the frames object died first.
    if (m_frames)
        m_frames->remove(this);
}

void FocusTarget::setFrames(FocusFrames *frames)
{
    if (m_frames == frames)
        return;
    if (m_frames)
        m_frames->remove(this);
    m_frames = frames;
    if (isComponentComplete())
        reregister();
    Q_EMIT framesChanged();
}

void FocusTarget::setKey(const QString &key)
{
    if (m_key == key)
        return;
    m_key = key;
    if (isComponentComplete())
        reregister();
    Q_EMIT keyChanged();
}

void FocusTarget::componentComplete()
{
    QQuickItem::componentComplete();
    reregister();
}

void FocusTarget::reregister()
{
    if (!m_frames)
        return;
    // Removing first avoids a second entry under the old key.
    m_frames->remove(this);
    m_frames->add(this);
}
