/*
 * Sets the clipboard, not the primary selection; an empty text keeps its content.
 */
#include "TextCopy.h"

#include <QClipboard>
#include <QGuiApplication>

TextCopy::TextCopy(QObject *parent)
    : QObject(parent)
{
}

void TextCopy::copy(const QString &text)
{
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}
