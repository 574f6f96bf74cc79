/*
 * Fills an edit's document in one or two steps. Any change of edit, text or spacing goes through
 * refeed(), which empties the document, sets the spacing and appends the first part; a single-shot
 * timer then has feedRest() append what is left. m_fed marks the boundary between the two and
 * decides completeness.
 */
#include "TextFeed.h"

#include "TextUnits.h"

#include <QQuickTextDocument>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QTextDocument *documentOf(QQuickItem *edit)
{
    auto *handle = edit ? edit->property("textDocument").value<QQuickTextDocument *>() : nullptr;
    return handle ? handle->textDocument() : nullptr;
}

}

TextFeed::TextFeed(QObject *parent)
    : QObject(parent)
{
    m_rest.setSingleShot(true);
    m_rest.setInterval(restDelayMs);
    connect(&m_rest, &QTimer::timeout, this, &TextFeed::feedRest);
}

void TextFeed::setEdit(QQuickItem *edit)
{
    if (edit == m_edit)
        return;
    m_edit = edit;
    Q_EMIT editChanged();
    refeed();
}

void TextFeed::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    refeed();
}

void TextFeed::setLineSpacing(qreal spacing)
{
    if (spacing == m_lineSpacing)
        return;
    m_lineSpacing = spacing;
    Q_EMIT lineSpacingChanged();
    refeed();
}

void TextFeed::refeed()
{
    // Cancels a pending rest, so each change starts the delay anew.
    m_rest.stop();
    const bool wasComplete = isComplete();
    QTextDocument *document = documentOf(m_edit);
    if (!document)
        return;
    // A read-only preview has nothing to undo.
    document->setUndoRedoEnabled(false);
    document->clear();
    QTextCursor cursor(document);
    QTextBlockFormat format;
    format.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    // Set while the document is one empty block, so all text inserted later inherits it.
    cursor.setBlockFormat(format);
    m_fed = 0;
    // The limit counts characters, but size() gives UTF-16 units, as m_fed needs. With 4000 plain
    // letters, 1500 go in now and 2500 after the delay.
    append(TextUnits::leftCharacters(m_text, firstStep).size());
    if (!isComplete())
        m_rest.start();
    if (isComplete() != wasComplete)
        Q_EMIT completeChanged();
}

void TextFeed::feedRest()
{
    append(m_text.size());
    Q_EMIT completeChanged();
}

void TextFeed::append(qsizetype end)
{
    QTextDocument *document = documentOf(m_edit);
    // Nothing new to add, as with an empty text.
    if (!document || end <= m_fed)
        return;
    // New blocks take the format of the one the text is inserted into.
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringView(m_text).sliced(m_fed, end - m_fed).toString());
    m_fed = end;
}
