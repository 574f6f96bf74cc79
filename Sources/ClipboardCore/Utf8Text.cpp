#include "Utf8Text.h"

#include <QStringDecoder>

namespace Utf8Text {

qsizetype byteCount(QStringView text)
{
    // Branch-free: one byte per unit, one more from U+0080, one more from U+0800; the two units
    // of a surrogate pair (3 + 3) give back one byte each, making the pair's 4.
    qsizetype bytes = text.size();
    const char16_t *data = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = data[i];
        bytes += (c >= 0x80) + (c >= 0x800) - ((c & 0xF800) == 0xD800);
    }
    return bytes;
}

bool fitsIn(QStringView text, qsizetype limit)
{
    // Every UTF-16 unit takes one to three bytes (a surrogate pair four for two units).
    if (text.size() > limit)
        return false;
    if (text.size() <= limit / 3)
        return true;
    return byteCount(text) <= limit;
}

std::optional<QString> decodeStrict(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool isWellFormed(QStringView text)
{
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if ((data[i] & 0xF800) != 0xD800)
            continue;
        if (data[i] >= 0xDC00 || i + 1 == size || (data[i + 1] & 0xFC00) != 0xDC00)
            return false;
        ++i;
    }
    return true;
}

}
