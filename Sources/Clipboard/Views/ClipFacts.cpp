/*
 * Turns the selected clip into caption parts and a folder flag, and signals only when one of them
 * changes. A new selection, a new time and a finished file read all lead to update(), which may
 * start a background read and then publishes what is known so far. The members are touched on the
 * GUI thread alone; the worker gets copies of the path and the generation.
 */
#include "ClipFacts.h"

#include <QCoreApplication>
#include <QThreadPool>

ClipFacts::ClipFacts(QObject *parent)
    : QObject(parent)
{ }

void ClipFacts::setViewModel(HistoryViewModel *viewModel)
{
    if (viewModel == m_viewModel)
        return;
    disconnect(m_selection);
    m_viewModel = viewModel;
    if (viewModel)
        m_selection = connect(viewModel, &HistoryViewModel::selectedItemChanged, this, &ClipFacts::update);
    Q_EMIT viewModelChanged();
    update();
}

void ClipFacts::setNow(double now)
{
    if (now == m_now)
        return;
    m_now = now;
    Q_EMIT nowChanged();
    // A new time is a new opening of the panel: the file may have changed since.
    m_reread = true;
    update();
}

void ClipFacts::update()
{
    const std::optional<ClipItem> clip = m_viewModel ? m_viewModel->selectedItem() : std::nullopt;
    if (clip && clip->type == ClipType::File && (clip->id != m_fileId || m_reread)) {
        // The same file keeps its last facts until the new ones arrive.
        if (clip->id != m_fileId)
            m_file.reset();
        m_fileId = clip->id;
        m_reread = false;
        // Outdates reads still under way: if read 4 finishes after read 5 began, its result is
        // dropped.
        const quint64 generation = ++m_generation;
        const QPointer<ClipFacts> self(this);
        QThreadPool::globalInstance()->start([self, generation, path = clip->content] {
            PreviewDisplay::FileFacts facts = PreviewDisplay::readFileFacts(path);
            // Posted to the application object, as this object may be gone by then; the pointer is
            // tested there, on the GUI thread.
            QMetaObject::invokeMethod(
                qApp,
                [self, generation, facts = std::move(facts)] {
                    if (!self || generation != self->m_generation)
                        return;
                    self->m_file = facts;
                    // Starts no second read while the same clip is selected, since its id is
                    // stored and the reread flag is cleared.
                    self->update();
                },
                Qt::QueuedConnection);
        });
    } else if (!clip || clip->type != ClipType::File) {
        // Selecting the same file again later reads its attributes anew.
        m_fileId = QUuid();
        m_file.reset();
        ++m_generation;
    }
    const QStringList parts = clip ? PreviewDisplay::captionParts(*clip, m_now, m_file) : QStringList();
    const bool folder = m_file && m_file->isFolder;
    if (parts == m_parts && folder == m_isFolder)
        return;
    m_parts = parts;
    m_isFolder = folder;
    Q_EMIT factsChanged();
}
