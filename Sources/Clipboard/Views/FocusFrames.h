#pragma once

#include "HistoryViewModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class FocusTarget;
class QQuickWindow;

// Gathers the on-screen frames of the panel's focusable controls (each marked by a FocusTarget)
// in the coordinates of `space`, the panel's root item, and hands them to the view model, which
// its arrow keys navigate by. The table is gathered afresh after every frame's layout and
// animation step, so it follows scrolling and moving ancestors without tracking them, and it holds
// exactly the controls currently shown; the view model gets it only when it changed. Controls are
// listed in the order they registered, which settles ties between equally near controls.
//
//     FocusFrames { id: focusFrames; viewModel: root.viewModel; space: root }
//     … FocusTarget { frames: focusFrames; key: "chip:link" }
class FocusFrames : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(HistoryViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(QQuickItem *space READ space WRITE setSpace NOTIFY spaceChanged)

public:
    explicit FocusFrames(QObject *parent = nullptr);
    ~FocusFrames() override;

    HistoryViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(HistoryViewModel *viewModel);
    QQuickItem *space() const { return m_space; }
    void setSpace(QQuickItem *space);

    // The frames of the registered controls that are visible in the space's window, mapped into
    // the space; a target without a valid key is left out.
    HistoryViewModel::FrameTable collect() const;
    // Hands the current table to the view model when it differs from the one it has.
    Q_INVOKABLE void refresh();

    void add(FocusTarget *target);
    void remove(FocusTarget *target);

Q_SIGNALS:
    void viewModelChanged();
    void spaceChanged();

private:
    void watch(QQuickWindow *window);

    QPointer<HistoryViewModel> m_viewModel;
    QPointer<QQuickItem> m_space;
    QList<QPointer<FocusTarget>> m_targets;
    QMetaObject::Connection m_spaceWindow;
    QMetaObject::Connection m_frameDone;
    // What the view model was last given, and by which of its instances.
    HistoryViewModel::FrameTable m_handed;
    QPointer<HistoryViewModel> m_handedTo;
};
