#include "SystemClipboard.h"

#include "PasteboardWatcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

std::shared_ptr<const ClipboardOffer> ownOffer()
{
    auto offer = std::make_shared<ClipboardOffer>();
    offer->ownedByProgram = true;
    offer->changedAt = std::chrono::steady_clock::now();
    return offer;
}

} // namespace

SystemClipboard::SystemClipboard(ClipboardReader::Plan plan, QObject *parent)
    : QObject(parent)
    , m_clipboard(QGuiApplication::clipboard())
    , m_offer(std::make_shared<const ClipboardOffer>())
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        m_reader = ClipboardReader::start(std::move(plan));
    if (!m_reader)
        return;
    connect(m_reader.get(), &ClipboardReader::offered, this, &SystemClipboard::receive);
    // The reader announces every change. Qt's own notice would make its text fields ask the new
    // owner at once whether it offers text (to update their "can paste"), on the GUI thread and
    // for up to 5 s when the owner does not answer.
    m_clipboard->blockSignals(true);
}

SystemClipboard::SystemClipboard(QObject *parent)
    : SystemClipboard(&PasteboardWatcher::nextRead, parent)
{ }

SystemClipboard::~SystemClipboard() = default;

bool SystemClipboard::isOwnedByProgram() const
{
    return m_clipboard->ownsClipboard();
}

void SystemClipboard::receive(const std::shared_ptr<const ClipboardOffer> &offer)
{
    // The reader reports the program's own writes too, after the write counted them.
    if (!offer || (offer->ownedByProgram && m_offer->ownedByProgram)
        || (!offer->ownedByProgram && offer->changedAt < m_ownWriteAt))
        return;
    m_offer = offer;
    ++m_changeCount;
    Q_EMIT changeCountChanged(m_changeCount);
}

void SystemClipboard::ownWrite()
{
    m_offer = ownOffer();
    m_ownWriteAt = m_offer->changedAt;
    ++m_changeCount;
    Q_EMIT changeCountChanged(m_changeCount);
}

// A new QMimeData replaces every earlier representation in one step. Clearing the clipboard
// first would hand the selection to nobody for a moment, which other clipboard managers answer
// by restoring their own last entry.

void SystemClipboard::writeText(const QString &text)
{
    auto *mime = new QMimeData;
    mime->setText(text);
    m_clipboard->setMimeData(mime, QClipboard::Clipboard);
    ownWrite();
}

void SystemClipboard::writeFile(const QString &path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    auto *mime = new QMimeData;
    mime->setUrls({ url });
    mime->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    m_clipboard->setMimeData(mime, QClipboard::Clipboard);
    ownWrite();
}

void SystemClipboard::writePng(const QByteArray &png)
{
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), png);
    m_clipboard->setMimeData(mime, QClipboard::Clipboard);
    ownWrite();
}

const QMimeData *SystemClipboard::ownTextData() const
{
    if (!m_clipboard->ownsClipboard())
        return nullptr;
    // Qt answers with its own data only when the X server still names the program as the owner,
    // and otherwise with a stand-in that asks the owner and waits for it: the program's own data
    // (written here or by a text field's copy) is always a plain QMimeData.
    const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!mime || mime->metaObject() != &QMimeData::staticMetaObject)
        return nullptr;
    // hasText() would also count a bare URI list as text.
    return mime->hasFormat(QStringLiteral("text/plain")) ? mime : nullptr;
}

QString SystemClipboard::text() const
{
    if (!m_offer->ownedByProgram)
        return m_offer->text().value_or(QString());
    const QMimeData *mime = ownTextData();
    return mime ? mime->text() : QString();
}

bool SystemClipboard::copyTextToPrimary()
{
    if (!m_clipboard->supportsSelection())
        return false;
    const QMimeData *mime = ownTextData();
    if (!mime)
        return false;
    auto *primary = new QMimeData;
    primary->setText(mime->text());
    m_clipboard->setMimeData(primary, QClipboard::Selection);
    return true;
}
