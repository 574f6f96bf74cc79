/*
 * Writes a line distance into the block formats of a text edit's document. A new edit, a new
 * spacing and each textChanged of the edit all lead to apply(), which formats the whole document
 * again.
 */
#include "LineSpacing.h"

#include <QQuickTextDocument>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

LineSpacing::LineSpacing(QObject *parent)
    : QObject(parent)
{ }

void LineSpacing::setEdit(QQuickItem *edit)
{
    if (edit == m_edit)
        return;
    disconnect(m_textChanged);
    m_edit = edit;
    // String-based connect, because QQuickItem itself declares no textChanged signal.
    if (edit)
        m_textChanged = connect(edit, SIGNAL(textChanged()), this, SLOT(apply()));
    Q_EMIT editChanged();
    apply();
}

void LineSpacing::setSpacing(qreal spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    Q_EMIT spacingChanged();
    apply();
}

void LineSpacing::apply()
{
    if (!m_edit || m_applying)
        return;
    auto *handle = m_edit->property("textDocument").value<QQuickTextDocument *>();
    QTextDocument *document = handle ? handle->textDocument() : nullptr;
    if (!document)
        return;
    // Reformatting can make the edit emit textChanged, which calls this slot again; the flag ends
    // that recursion.
    m_applying = true;
    // A read-only preview has nothing to undo; the format change would fill the undo stack.
    document->setUndoRedoEnabled(false);
    QTextBlockFormat format;
    format.setLineHeight(m_spacing, QTextBlockFormat::LineDistanceHeight);
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    // Merging sets the line height only and leaves the blocks' other properties alone.
    cursor.mergeBlockFormat(format);
    m_applying = false;
}
