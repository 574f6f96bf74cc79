#include "Utf8Text.h"

#include <QStringDecoder>
#include <algorithm>

namespace Utf8Text {

qsizetype byteCount(QStringView text)
{
    // Branch-free: one byte per unit, one more from U+0080, one more from U+0800; the two units
    // of a surrogate pair (3 + 3) give back one byte each, making the pair's 4. Blocks of a fixed
    // size let the compiler vectorise the loop.
    const auto extra
        = [](char16_t c) { return int(c >= 0x80) + int(c >= 0x800) - int((c & 0xF800) == 0xD800); };
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    qsizetype bytes = size;
    qsizetype i = 0;
    for (; i + 32 <= size; i += 32) {
        int block = 0;
        for (int j = 0; j < 32; ++j)
            block += extra(data[i + j]);
        bytes += block;
    }
    for (; i < size; ++i)
        bytes += extra(data[i]);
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
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool isWellFormed(QStringView text)
{
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        // Skip blocks without any surrogate at vector speed.
        while (i + 32 <= size) {
            int surrogates = 0;
            for (int j = 0; j < 32; ++j)
                surrogates |= int((data[i + j] & 0xF800) == 0xD800);
            if (surrogates)
                break;
            i += 32;
        }
        for (const qsizetype end = std::min(size, i + 32); i < end; ++i) {
            if ((data[i] & 0xF800) != 0xD800)
                continue;
            if (data[i] >= 0xDC00 || i + 1 == size || (data[i + 1] & 0xFC00) != 0xDC00)
                return false;
            ++i;
        }
    }
    return true;
}

}
