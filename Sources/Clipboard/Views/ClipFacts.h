#pragma once

#include "HistoryViewModel.h"
#include "PreviewDisplay.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The facts about the view model's selected clip that need the file system: the caption's parts
// and whether a file clip names a folder. A file clip's attributes are read on the thread pool
// each time it becomes the selected clip and at each opening of the panel (a new `now`), so a
// slow or missing file never holds up the panel;
// until they arrive the caption shows the source and the age only.
//
//     ClipFacts { id: facts; viewModel: root.viewModel; now: root.now }
//     MetaCaption { parts: facts.captionParts }
class ClipFacts : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(HistoryViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    // The time ages are measured against, in seconds since 2001.
    Q_PROPERTY(double now READ now WRITE setNow NOTIFY nowChanged)
    Q_PROPERTY(QStringList captionParts READ captionParts NOTIFY factsChanged)
    Q_PROPERTY(bool isFolder READ isFolder NOTIFY factsChanged)

public:
    explicit ClipFacts(QObject *parent = nullptr);

    HistoryViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(HistoryViewModel *viewModel);
    double now() const { return m_now; }
    void setNow(double now);
    QStringList captionParts() const { return m_parts; }
    bool isFolder() const { return m_isFolder; }

Q_SIGNALS:
    void viewModelChanged();
    void nowChanged();
    void factsChanged();

private:
    void update();

    QPointer<HistoryViewModel> m_viewModel;
    QMetaObject::Connection m_selection;
    double m_now = 0;
    QStringList m_parts;
    bool m_isFolder = false;
    // The file clip whose attributes were asked for last, and what they were (none until read).
    QUuid m_fileId;
    std::optional<PreviewDisplay::FileFacts> m_file;
    quint64 m_generation = 0;
    // The next update reads the file's attributes again.
    bool m_reread = false;
};
