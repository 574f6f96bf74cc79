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
    , m_plan(std::move(plan))
    , m_offer(std::make_shared<const ClipboardOffer>())
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        m_reader = ClipboardReader::start(m_plan);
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
    if (!offer)
        return;
    if (!offer->ownedByProgram) {
        if (offer->changedAt >= m_ownWriteAt)
            count(offer);
        return;
    }
    // The reader reports the program's writes too, after the write counted them, and a copy in
    // one of the program's text fields, which nothing counted yet. Its data is in this process.
    const QMimeData *mime = ownData();
    if (!mime || mime == m_countedData)
        return;
    m_countedData = mime;
    auto copied = std::make_shared<ClipboardOffer>();
    copied->changedAt = offer->changedAt;
    copied->formats = mime->formats();
    ClipboardReader::readPlanned(*copied, m_plan, [mime](const QString &format) {
        return ClipboardOffer::Read { mime->data(format), std::nullopt };
    });
    count(copied);
}

void SystemClipboard::count(std::shared_ptr<const ClipboardOffer> offer)
{
    m_offer = std::move(offer);
    ++m_changeCount;
    Q_EMIT changeCountChanged(m_changeCount);
}

void SystemClipboard::write(QMimeData *mime)
{
    m_clipboard->setMimeData(mime, QClipboard::Clipboard);
    m_countedData = mime;
    const std::shared_ptr<const ClipboardOffer> offer = ownOffer();
    m_ownWriteAt = offer->changedAt;
    count(offer);
}

// A new QMimeData replaces every earlier representation in one step. Clearing the clipboard
// first would hand the selection to nobody for a moment, which other clipboard managers answer
// by restoring their own last entry.

void SystemClipboard::writeText(const QString &text)
{
    auto *mime = new QMimeData;
    mime->setText(text);
    write(mime);
}

void SystemClipboard::writeFile(const QString &path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    auto *mime = new QMimeData;
    mime->setUrls({ url });
    mime->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    write(mime);
}

void SystemClipboard::writePng(const QByteArray &png)
{
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), png);
    write(mime);
}

const QMimeData *SystemClipboard::ownData() const
{
    if (!m_clipboard->ownsClipboard())
        return nullptr;
    // Qt answers with its own data only when the X server still names the program as the owner,
    // and otherwise with a stand-in that asks the owner and waits for it: the program's own data
    // (written here or by a text field's copy) is always a QMimeData without a class of its own.
    const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard);
    return mime && mime->metaObject() == &QMimeData::staticMetaObject ? mime : nullptr;
}

const QMimeData *SystemClipboard::ownTextData() const
{
    const QMimeData *mime = ownData();
    // hasText() would also count a bare URI list as text.
    return mime && mime->hasFormat(QStringLiteral("text/plain")) ? mime : nullptr;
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
