#include "Utf8Text.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Utf8Text {

qsizetype byteCount(QStringView text)
{
    // One byte per unit, one more from U+0080, one more from U+0800; the two units of a surrogate
    // pair (3 + 3) give back one byte each, making the pair's 4.
    const auto extra
        = [](char16_t c) { return int(c >= 0x80) + int(c >= 0x800) - int((c & 0xF800) == 0xD800); };
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    qsizetype bytes = size;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight units a step. Each comparison gives -1 (true) or 0 per lane, so with
    // below80 = [c >= 0x80] - 1 and below800 = [c >= 0x800] - 1:
    // extra = 2 + below80 + below800 + surrogate, summed in 16-bit lanes (at most -3 a step, so a
    // lane holds 4096 steps before it is widened).
    const __m128i zero = _mm_setzero_si128();
    const __m128i mask80 = _mm_set1_epi16(short(0xFF80));
    const __m128i mask800 = _mm_set1_epi16(short(0xF800));
    const __m128i surrogate = _mm_set1_epi16(short(0xD800));
    const __m128i ones = _mm_set1_epi16(1);
    const auto step = [&](const char16_t *at) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i high = _mm_and_si128(units, mask800);
        const __m128i below80 = _mm_cmpeq_epi16(_mm_and_si128(units, mask80), zero);
        return _mm_add_epi16(
            _mm_add_epi16(below80, _mm_cmpeq_epi16(high, zero)), _mm_cmpeq_epi16(high, surrogate));
    };
    while (i + 16 <= size) {
        // Two sums, so that the additions of neighbouring steps do not wait for each other.
        __m128i lanes = zero;
        __m128i otherLanes = zero;
        const qsizetype blockEnd = std::min(size - 15, i + 16 * 4096);
        const qsizetype start = i;
        for (; i < blockEnd; i += 16) {
            lanes = _mm_add_epi16(lanes, step(data + i));
            otherLanes = _mm_add_epi16(otherLanes, step(data + i + 8));
        }
        alignas(16) std::int32_t sums[4];
        const __m128i wide = _mm_add_epi32(_mm_madd_epi16(lanes, ones), _mm_madd_epi16(otherLanes, ones));
        _mm_store_si128(reinterpret_cast<__m128i *>(sums), wide);
        bytes += 2 * (i - start) + sums[0] + sums[1] + sums[2] + sums[3];
    }
#endif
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

std::optional<QByteArray> encodeStrict(QStringView text)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

bool isWellFormed(QStringView text)
{
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        // Skip blocks without any surrogate at vector speed.
#if defined(__SSE2__)
        const __m128i mask = _mm_set1_epi16(short(0xF800));
        const __m128i surrogate = _mm_set1_epi16(short(0xD800));
        while (i + 32 <= size) {
            const auto *block = reinterpret_cast<const __m128i *>(data + i);
            __m128i hits = _mm_setzero_si128();
            for (int j = 0; j < 4; ++j) {
                const __m128i units = _mm_loadu_si128(block + j);
                hits = _mm_or_si128(hits, _mm_cmpeq_epi16(_mm_and_si128(units, mask), surrogate));
            }
            if (_mm_movemask_epi8(hits))
                break;
            i += 32;
        }
#else
        while (i + 32 <= size) {
            int surrogates = 0;
            for (int j = 0; j < 32; ++j)
                surrogates |= int((data[i + j] & 0xF800) == 0xD800);
            if (surrogates)
                break;
            i += 32;
        }
#endif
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
