/*
 * Passes edits to the lifecycle and keeps a snapshot of its state for the views. An edit first
 * calls notifyWillChange, which queues a single refresh; that refresh copies the session into the
 * snapshot and then sends changed(). Until it runs, the snapshot's getters still give the old
 * values, while hasSession and isFinishing read the lifecycle directly.
 */
#include "EditorModel.h"

#include "EditorStyle.h"

#include <QColor>
#include <QThread>
#include <QVariantMap>
#include <algorithm>

using namespace Qt::StringLiterals;

EditorModel::EditorModel(QObject *parent)
    : QObject(parent)
{ }

void EditorModel::notifyWillChange()
{
    Q_ASSERT(QThread::currentThread() == thread());
    Q_EMIT willChange();
    if (m_changePending)
        return;
    m_changePending = true;
    // Queued because the caller has not made its change yet: a direct call would copy the old
    // state.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before changed() is sent, so that a change made by one of its receivers
            // queues another refresh.
            m_changePending = false;
            refreshShown();
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

void EditorModel::refreshShown()
{
    const AnnotationSession *session = m_lifecycle.session();
    // With no session open the toolbar keeps the last session's look.
    if (!session)
        return;
    const auto &tools = AnnotationTools::allCases;
    const auto &sizes = AnnotationSizes::allCases;
    m_shown.tool = int(std::find(tools.begin(), tools.end(), session->tool()) - tools.begin());
    // A colour outside the palette, which setColor accepts, gives -1 here.
    m_shown.colorIndex = int(AnnotationColor::palette().indexOf(session->color()));
    m_shown.sizeIndex = int(std::find(sizes.begin(), sizes.end(), session->size()) - sizes.begin());
    m_shown.isEditingText = session->editing().has_value();
    m_shown.isConfirmingDiscard = m_lifecycle.isConfirmingDiscard();
    m_shown.exitsEnabled = m_lifecycle.areExitsAllowed();
}

bool EditorModel::isFinishing() const
{
    // Found by elimination: a session is open and no prompt is up, yet the exits are off.
    return hasSession() && !m_lifecycle.isConfirmingDiscard() && !m_lifecycle.areExitsAllowed();
}

QVariantList EditorModel::palette() const
{
    QVariantList colors;
    for (const AnnotationColor &color : AnnotationColor::palette()) {
        QString name = color.id;
        // An id "red" gives the name "Red"; the id must not be empty.
        name[0] = name[0].toUpper();
        colors.append(
            QVariantMap { { u"id"_s, color.id }, { u"name"_s, name }, { u"color"_s, color.toQColor() } });
    }
    return colors;
}

void EditorModel::chooseTool(int index)
{
    // Returns before notifyWillChange, so a bad index causes no refresh.
    if (index < 0 || index >= int(AnnotationTools::allCases.size()))
        return;
    const AnnotationTool tool = AnnotationTools::allCases[size_t(index)];
    notifyWillChange();
    m_lifecycle.edit([tool](AnnotationSession &session) { session.chooseTool(tool); });
}

void EditorModel::chooseColor(int paletteIndex)
{
    const QList<AnnotationColor> &palette = AnnotationColor::palette();
    if (paletteIndex >= 0 && paletteIndex < palette.size())
        setColor(palette.at(paletteIndex));
}

void EditorModel::chooseSize(int index)
{
    if (index >= 0 && index < int(AnnotationSizes::allCases.size()))
        setSize(AnnotationSizes::allCases[size_t(index)]);
}

void EditorModel::setColor(const AnnotationColor &color)
{
    notifyWillChange();
    m_lifecycle.edit([&color](AnnotationSession &session) { session.setColor(color); });
    // Stored outside the edit, so it does not depend on the edit being accepted.
    EditorStyle::setColor(color);
}

void EditorModel::setSize(AnnotationSize size)
{
    notifyWillChange();
    m_lifecycle.edit([size](AnnotationSession &session) { session.setSize(size); });
    EditorStyle::setSize(size);
}
