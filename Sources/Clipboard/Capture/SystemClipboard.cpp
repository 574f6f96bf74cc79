#include "SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

// Targets of the selection protocol itself, not representations of the contents.
bool isProtocolTarget(const QString &format)
{
    return format == QLatin1String("TARGETS") || format == QLatin1String("MULTIPLE")
        || format == QLatin1String("TIMESTAMP") || format == QLatin1String("SAVE_TARGETS");
}

} // namespace

SystemClipboard::SystemClipboard(QObject *parent)
    : QObject(parent)
    , m_clipboard(QGuiApplication::clipboard())
{
    connect(m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode != QClipboard::Clipboard)
            return;
        ++m_changeCount;
        Q_EMIT changeCountChanged(m_changeCount);
    });
}

bool SystemClipboard::isOwnedByProgram() const
{
    return m_clipboard->ownsClipboard();
}

QStringList SystemClipboard::formats() const
{
    const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!mime)
        return {};
    QStringList formats = mime->formats();
    formats.removeIf(isProtocolTarget);
    return formats;
}

QByteArray SystemClipboard::data(const QString &format) const
{
    const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard);
    return mime ? mime->data(format) : QByteArray();
}

std::optional<QString> SystemClipboard::text() const
{
    const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard);
    // hasText() would also count a bare URI list as text.
    if (!mime
        || !(mime->hasFormat(QStringLiteral("text/plain"))
            || mime->hasFormat(QStringLiteral("text/plain;charset=utf-8"))))
        return std::nullopt;
    return mime->text();
}

// A new QMimeData replaces every earlier representation in one step. Clearing the clipboard
// first would hand the selection to nobody for a moment, which other clipboard managers answer
// by restoring their own last entry.

void SystemClipboard::writeText(const QString &text)
{
    auto *mime = new QMimeData;
    mime->setText(text);
    m_clipboard->setMimeData(mime, QClipboard::Clipboard);
}

void SystemClipboard::writeFile(const QString &path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    auto *mime = new QMimeData;
    mime->setUrls({ url });
    mime->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    m_clipboard->setMimeData(mime, QClipboard::Clipboard);
}

void SystemClipboard::writePng(const QByteArray &png)
{
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), png);
    m_clipboard->setMimeData(mime, QClipboard::Clipboard);
}

bool SystemClipboard::copyTextToPrimary()
{
    if (!m_clipboard->ownsClipboard() || !m_clipboard->supportsSelection())
        return false;
    const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard);
    // hasText() would also count a bare URI list as text.
    if (!mime || !mime->hasFormat(QStringLiteral("text/plain")))
        return false;
    auto *primary = new QMimeData;
    primary->setText(mime->text());
    m_clipboard->setMimeData(primary, QClipboard::Selection);
    return true;
}
