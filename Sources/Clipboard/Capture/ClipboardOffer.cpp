/*
 * Answers questions about an offer from its `formats` and `reads` alone, without changing it.
 * text() builds on the rest: textFormat() picks a name from the formats, read() looks up its data,
 * and the name then decides the decoding.
 */
#include "ClipboardOffer.h"

namespace {

const QString latin1Text = QStringLiteral("STRING");

} // namespace

const ClipboardOffer::Read *ClipboardOffer::read(const QString &format) const
{
    const auto it = reads.constFind(format);
    return it == reads.cend() ? nullptr : &it.value();
}

std::optional<QString> ClipboardOffer::textFormat() const
{
    // The order here decides, not the owner's: an offer listing STRING before UTF8_STRING still
    // gives UTF8_STRING.
    static const QString textFormats[] = { QStringLiteral("UTF8_STRING"),
        QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain"), latin1Text };
    for (const QString &format : textFormats) {
        if (has(format))
            return format;
    }
    return std::nullopt;
}

std::optional<QString> ClipboardOffer::text() const
{
    const std::optional<QString> format = textFormat();
    // There is no second choice: when the preferred format failed or was not read, the result is
    // none even if another text format was read.
    const Read *text = format ? read(*format) : nullptr;
    if (!text || text->failure)
        return std::nullopt;
    return *format == latin1Text ? QString::fromLatin1(text->data) : QString::fromUtf8(text->data);
}

bool ClipboardOffer::isProtocolTarget(const QString &format)
{
    return format == QLatin1String("TARGETS") || format == QLatin1String("MULTIPLE")
        || format == QLatin1String("TIMESTAMP") || format == QLatin1String("SAVE_TARGETS");
}

QString ClipboardOffer::describe(ReadFailure failure)
{
    switch (failure) {
    case ReadFailure::NoAnswer:
        return QStringLiteral("the owner did not answer");
    case ReadFailure::Refused:
        return QStringLiteral("the owner refused");
    case ReadFailure::Stalled:
        return QStringLiteral("the transfer stalled");
    case ReadFailure::TooLarge:
        return QStringLiteral("too large");
    }
    return {};
}
