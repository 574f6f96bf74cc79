#include "StrictJson.h"

#include "Utf8Text.h"

#define RAPIDJSON_HAS_STDSTRING 1
#include <rapidjson/encodings.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace StrictJson {

namespace {

using rapidjson::SizeType;

enum class Kind : std::uint8_t { Null, False, True, Number, String, Object, Array };

// RapidJSON turns an escaped lone low surrogate ("\udc00") into its three-byte CESU form
// (ED B0 80), which is not UTF-8; strict JSON text must consist of Unicode scalar values.
bool isScalarText(const char *text, std::size_t length)
{
    const char *p = text;
    const char *end = text + length;
    while ((p = static_cast<const char *>(std::memchr(p, '\xED', size_t(end - p))))) {
        if (p + 1 < end && static_cast<unsigned char>(p[1]) >= 0xA0)
            return false;
        ++p;
    }
    return true;
}

// Parses one whole document in place (texts are decoded inside `buffer`, which QByteArray keeps
// NUL-terminated). RapidJSON treats '\0' as the end, so the whole buffer must have been consumed:
// an embedded NUL must not end the document early. The reader recurses once per nesting level,
// which is much faster than its iterative mode; every handler here refuses to open more than
// depthLimit levels, which keeps the stack it needs under 128 KiB.
// `length` is the document's length when `buffer` carries padding after it.
template <bool validate, typename Handler>
bool parse(QByteArray &buffer, Handler &handler, qsizetype length = -1)
{
    if (length < 0)
        length = buffer.size();
    constexpr unsigned flags = rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag
        | (validate ? rapidjson::kParseValidateEncodingFlag : 0);
    // Offsets into the document are 32-bit.
    if (buffer.size() > 0x7FFFFFFF)
        return false;
    // InsituStringStream, not a stream of our own: RapidJSON hands out raw numbers in place only
    // through a stream it copies locally (StreamTraits::copyOptimization).
    rapidjson::InsituStringStream stream(buffer.data());
    rapidjson::Reader reader;
    return !reader.Parse<flags>(stream, handler).IsError() && stream.Tell() == std::size_t(length);
}

// The document as a flat list in reading order; a container's `end` is the index just past its
// last descendant, so siblings are found without pointers. Texts are offsets into the buffer the
// document was decoded in.
struct Token
{
    Kind kind;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t end = 0;
};

struct Tree
{
    QByteArray buffer;
    std::vector<Token> tokens;

    std::string_view text(const Token &token) const
    {
        return { buffer.constData() + token.offset, token.length };
    }
    std::uint32_t next(std::uint32_t index) const
    {
        const Token &token = tokens[index];
        return token.kind == Kind::Object || token.kind == Kind::Array ? token.end : index + 1;
    }
};

class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder>
{
public:
    // data(), not constData(): a shared buffer is copied before the parse writes into it, and the
    // offsets must be taken from that copy.
    explicit TreeBuilder(Tree &tree)
        : m_tree(tree)
        , m_base(tree.buffer.data())
    { }

    bool Null() { return leaf(Kind::Null); }
    bool Bool(bool value) { return leaf(value ? Kind::True : Kind::False); }
    bool RawNumber(const char *text, SizeType length, bool) { return leaf(Kind::Number, text, length); }
    bool String(const char *text, SizeType length, bool)
    {
        return isScalarText(text, length) && leaf(Kind::String, text, length);
    }
    // Keys are stored as string tokens; an object's children alternate key, value.
    bool Key(const char *text, SizeType length, bool copy) { return String(text, length, copy); }
    bool StartObject() { return open(Kind::Object); }
    bool EndObject(SizeType) { return close(); }
    bool StartArray() { return open(Kind::Array); }
    bool EndArray(SizeType) { return close(); }
    // Numbers arrive as RawNumber only (kParseNumbersAsStringsFlag).
    bool Default() { return false; }

private:
    bool leaf(Kind kind, const char *text = nullptr, std::size_t length = 0)
    {
        Token token { kind };
        if (text) {
            token.offset = std::uint32_t(text - m_base);
            token.length = std::uint32_t(length);
        }
        m_tree.tokens.push_back(token);
        return true;
    }

    bool open(Kind kind)
    {
        if (m_open.size() >= std::size_t(depthLimit))
            return false;
        m_open.push_back(std::uint32_t(m_tree.tokens.size()));
        m_tree.tokens.push_back(Token { kind });
        return true;
    }

    bool close()
    {
        m_tree.tokens[m_open.back()].end = std::uint32_t(m_tree.tokens.size());
        m_open.pop_back();
        return true;
    }

    Tree &m_tree;
    const char *m_base;
    std::vector<std::uint32_t> m_open;
};

template <bool validate> std::optional<Tree> parseTree(QByteArray buffer)
{
    Tree tree;
    tree.buffer = std::move(buffer);
    const qsizetype length = tree.buffer.size();
    // RapidJSON's encoding check takes a multi-byte sequence whole before it looks at its bytes, up
    // to three past the lead byte, even past the terminating NUL; three more NULs keep it inside.
    if constexpr (validate)
        tree.buffer.append(3, '\0');
    tree.tokens.reserve(std::size_t(length) / 16 + 1);
    TreeBuilder builder(tree);
    if (!parse<validate>(tree.buffer, builder, length) || tree.tokens.empty())
        return std::nullopt;
    return tree;
}

// Where the writer puts its text: a string, or only a count of its bytes.
class TextOut
{
public:
    void reserve(std::size_t size) { m_text.reserve(size); }
    void put(char c) { m_text += c; }
    void put(std::string_view text) { m_text.append(text); }
    void spaces(std::size_t count) { m_text.append(count, ' '); }
    std::size_t size() const { return m_text.size(); }
    const std::string &text() const { return m_text; }

private:
    std::string m_text;
};

class CountOut
{
public:
    void reserve(std::size_t) { }
    void put(char) { ++m_size; }
    void put(std::string_view text) { m_size += text.size(); }
    void spaces(std::size_t count) { m_size += count; }
    std::size_t size() const { return m_size; }

private:
    std::size_t m_size = 0;
};

template <typename Out> class Writer
{
public:
    Writer(const Tree &tree, Layout layout, Out &out)
        : m_tree(tree)
        , m_pretty(layout == Layout::Pretty)
        , m_out(out)
    {
        m_out.reserve(std::size_t(tree.buffer.size()) + tree.tokens.size() * (m_pretty ? 12 : 4));
    }

    // False once the output passes outputLimit.
    bool write() { return value(0, 0); }

private:
    bool value(std::uint32_t index, int depth)
    {
        const Token &token = m_tree.tokens[index];
        switch (token.kind) {
        case Kind::Null:
            m_out.put("null");
            break;
        case Kind::False:
            m_out.put("false");
            break;
        case Kind::True:
            m_out.put("true");
            break;
        case Kind::Number:
            m_out.put(m_tree.text(token));
            break;
        case Kind::String:
            string(m_tree.text(token));
            break;
        case Kind::Array:
            return array(index, depth);
        case Kind::Object:
            return object(index, depth);
        }
        return m_out.size() <= std::size_t(outputLimit);
    }

    bool array(std::uint32_t index, int depth)
    {
        const Token &token = m_tree.tokens[index];
        m_out.put('[');
        bool first = true;
        for (std::uint32_t child = index + 1; child < token.end; child = m_tree.next(child)) {
            separator(first, depth + 1);
            if (!value(child, depth + 1))
                return false;
        }
        closing(first, depth, ']');
        return m_out.size() <= std::size_t(outputLimit);
    }

    bool object(std::uint32_t index, int depth)
    {
        const Token &token = m_tree.tokens[index];
        // The members' key indices go on one shared scratch stack; children push above them.
        const std::size_t base = m_keys.size();
        for (std::uint32_t key = index + 1; key < token.end; key = m_tree.next(key + 1))
            m_keys.push_back(key);
        const auto keyText = [this](std::uint32_t key) { return m_tree.text(m_tree.tokens[key]); };
        const auto before = [&](std::uint32_t a, std::uint32_t b) { return keyText(a) < keyText(b); };
        const auto members = m_keys.begin() + std::ptrdiff_t(base);
        // Stable either way; small objects are the rule and need no merge buffer.
        if (m_keys.end() - members <= 16) {
            for (auto i = members + (members != m_keys.end()); i < m_keys.end(); ++i)
                std::rotate(std::upper_bound(members, i, *i, before), i, i + 1);
        } else {
            std::stable_sort(members, m_keys.end(), before);
        }

        m_out.put('{');
        bool first = true;
        for (std::size_t i = base; i < m_keys.size(); ++i) {
            const std::uint32_t key = m_keys[i];
            // Of equal keys, now adjacent in their original order, the last one wins.
            if (i + 1 < m_keys.size() && keyText(m_keys[i + 1]) == keyText(key))
                continue;
            separator(first, depth + 1);
            string(keyText(key));
            m_out.put(m_pretty ? std::string_view(": ") : std::string_view(":"));
            if (!value(key + 1, depth + 1))
                return false;
        }
        m_keys.resize(base);
        closing(first, depth, '}');
        return m_out.size() <= std::size_t(outputLimit);
    }

    void separator(bool &first, int depth)
    {
        if (!first)
            m_out.put(',');
        first = false;
        if (m_pretty)
            newline(depth);
    }

    void closing(bool empty, int depth, char bracket)
    {
        if (m_pretty && !empty)
            newline(depth);
        m_out.put(bracket);
    }

    void newline(int depth)
    {
        m_out.put('\n');
        m_out.spaces(std::size_t(depth) * 2);
    }

    void string(std::string_view text)
    {
        static constexpr char hex[] = "0123456789abcdef";
        m_out.put('"');
        std::size_t run = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c >= 0x20 && c != '"' && c != '\\' && c != '/')
                continue;
            m_out.put(text.substr(run, i - run));
            run = i + 1;
            switch (c) {
            case '"':
                m_out.put("\\\"");
                break;
            case '\\':
                m_out.put("\\\\");
                break;
            case '/':
                m_out.put("\\/");
                break;
            case '\b':
                m_out.put("\\b");
                break;
            case '\f':
                m_out.put("\\f");
                break;
            case '\n':
                m_out.put("\\n");
                break;
            case '\r':
                m_out.put("\\r");
                break;
            case '\t':
                m_out.put("\\t");
                break;
            default:
                m_out.put("\\u00");
                m_out.put(hex[c >> 4]);
                m_out.put(hex[c & 0xF]);
            }
        }
        m_out.put(text.substr(run));
        m_out.put('"');
    }

    const Tree &m_tree;
    const bool m_pretty;
    Out &m_out;
    std::vector<std::uint32_t> m_keys;
};

std::optional<QString> write(const std::optional<Tree> &tree, Layout layout, Root root)
{
    if (!tree)
        return std::nullopt;
    if (root == Root::Object && tree->tokens.front().kind != Kind::Object)
        return std::nullopt;
    TextOut out;
    if (!Writer(*tree, layout, out).write())
        return std::nullopt;
    return QString::fromUtf8(out.text().data(), qsizetype(out.text().size()));
}

// Whether the document may hold an escaped surrogate ("\uD800" to "\uDFFF"): only such an
// escape can give the CESU form that isScalarText looks for, since text converted from
// well-formed UTF-16 holds none. An escaped backslash before "u" may give a false alarm.
bool maySurrogateEscape(const QByteArray &utf8)
{
    const char *p = utf8.constData();
    const char *const end = p + utf8.size();
    while ((p = static_cast<const char *>(std::memchr(p, '\\', std::size_t(end - p))))) {
        if (end - p >= 3 && p[1] == 'u' && (p[2] | 0x20) == 'd')
            return true;
        // Past the escaped character, which may be a backslash itself.
        p = std::min(p + 2, end);
    }
    return false;
}

// What the writer's two layouts take, measured while parsing without building anything. Members
// that the writer drops as duplicates are counted too, so both sizes are upper bounds, exact when
// no object has two members. Strings are measured exactly only on request: otherwise each counts
// as the most it can take, six bytes a byte (\u00XX) and its quotes, and the caller may know a
// tighter bound for them all.
class Measure : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Measure>
{
public:
    // `exactStrings`: measure every string as written. `surrogates`: refuse the CESU forms of
    // isScalarText (always looked for when strings are measured).
    Measure(bool exactStrings, bool surrogates)
        : m_exactStrings(exactStrings)
        , m_surrogates(surrogates)
    { }

    bool Null() { return scalar(Kind::Null, 4); }
    bool Bool(bool value) { return value ? scalar(Kind::True, 4) : scalar(Kind::False, 5); }
    bool RawNumber(const char *, SizeType length, bool) { return scalar(Kind::Number, length); }
    bool String(const char *text, SizeType length, bool)
    {
        return string(text, length) && scalar(Kind::String, 0);
    }
    bool Key(const char *text, SizeType length, bool)
    {
        // The key and ":"; pretty adds the space after it.
        ++m_compact;
        ++m_prettyExtra;
        return string(text, length);
    }
    bool StartObject() { return open(Kind::Object); }
    bool EndObject(SizeType members)
    {
        m_multipleMembers = m_multipleMembers || members >= 2;
        return close(members);
    }
    bool StartArray() { return open(Kind::Array); }
    bool EndArray(SizeType elements) { return close(elements); }
    bool Default() { return false; }

    Kind root() const { return m_root; }
    // Everything but the strings that were not measured.
    std::uint64_t compactSize() const { return m_compact; }
    // The most that the strings not measured can take.
    std::uint64_t stringBound() const { return m_stringBound; }
    // What pretty printing adds to the compact form.
    std::uint64_t prettyExtra() const { return m_prettyExtra; }
    // Whether some object may lose members to duplicates (and so the sizes may be too high).
    bool mayDropMembers() const { return m_multipleMembers; }

private:
    bool string(const char *text, std::size_t length)
    {
        if (m_exactStrings) {
            const std::optional<std::size_t> size = quotedSize(text, length);
            m_compact += size.value_or(0);
            return size.has_value();
        }
        m_stringBound += 6 * std::uint64_t(length) + 2;
        return !m_surrogates || isScalarText(text, length);
    }

    // The quoted size as the writer escapes the text, or nothing for text that is not Unicode
    // scalar values (see isScalarText).
    static std::optional<std::size_t> quotedSize(const char *text, std::size_t length)
    {
        // Bytes beyond the text itself: one for the two-character escapes, five for \u00XX;
        // 0xED, the lead byte of a surrogate's CESU form, is looked at on its own.
        constexpr std::uint8_t lead = 0xFF;
        static constexpr auto extra = [] {
            std::array<std::uint8_t, 256> table {};
            for (int c = 0; c < 0x20; ++c)
                table[c] = 5;
            for (unsigned char c : { '\b', '\f', '\n', '\r', '\t', '"', '\\', '/' })
                table[c] = 1;
            table[0xED] = lead;
            return table;
        }();
        const auto *bytes = reinterpret_cast<const unsigned char *>(text);
        std::size_t size = length + 2;
        for (std::size_t i = 0; i < length; ++i) {
            const std::uint8_t more = extra[bytes[i]];
            if (more == 0)
                continue;
            if (more != lead)
                size += more;
            else if (i + 1 < length && bytes[i + 1] >= 0xA0)
                return std::nullopt;
        }
        return size;
    }

    bool scalar(Kind kind, std::size_t size)
    {
        if (m_depth == 0)
            m_root = kind;
        m_compact += size;
        return true;
    }

    bool open(Kind kind)
    {
        if (m_depth >= depthLimit)
            return false;
        if (m_depth == 0)
            m_root = kind;
        ++m_depth;
        ++m_compact;
        return true;
    }

    // `children` elements or members of a container whose own depth is m_depth - 1: the closing
    // bracket and the commas; pretty puts every child on its own indented line and the closing
    // bracket on one indented a level less.
    bool close(std::uint64_t children)
    {
        --m_depth;
        m_compact += 1 + (children ? children - 1 : 0);
        if (children)
            m_prettyExtra += children * (1 + 2 * std::uint64_t(m_depth + 1)) + 1 + 2 * std::uint64_t(m_depth);
        return true;
    }

    const bool m_exactStrings;
    const bool m_surrogates;
    Kind m_root = Kind::Null;
    int m_depth = 0;
    std::uint64_t m_compact = 0;
    std::uint64_t m_stringBound = 0;
    std::uint64_t m_prettyExtra = 0;
    bool m_multipleMembers = false;
};

// Qt's UTF-8 conversion is far faster than transcoding in the reader; text with a lone surrogate,
// which has no UTF-8 form, is refused.
std::optional<QByteArray> utf8Of(QStringView text, qsizetype byteLimit)
{
    std::optional<QByteArray> utf8 = Utf8Text::encodeStrict(text);
    if (!utf8 || (byteLimit >= 0 && utf8->size() > byteLimit))
        return std::nullopt;
    return utf8;
}

// Whether `tree` written in `layout` stays within outputLimit, counted exactly.
bool fitsExactly(const Tree &tree, Layout layout)
{
    CountOut out;
    return Writer(tree, layout, out).write();
}

}

std::optional<QString> rewritten(QStringView text, Layout layout, Root root, qsizetype byteLimit)
{
    std::optional<QByteArray> utf8 = utf8Of(text, byteLimit);
    if (!utf8)
        return std::nullopt;
    return write(parseTree<false>(std::move(*utf8)), layout, root);
}

std::optional<QString> rewritten(QByteArray utf8, Layout layout, Root root)
{
    return write(parseTree<true>(std::move(utf8)), layout, root);
}

Rewritable rewritable(QStringView text, Root root, qsizetype byteLimit)
{
    std::optional<QByteArray> buffer = utf8Of(text, byteLimit);
    if (!buffer)
        return {};
    // First without measuring the strings. The compact form takes at most twice the document
    // (a string's written form is at most twice what it takes there: "/" becomes "\/", and an
    // escape never grows), and pretty printing adds what the measure counts.
    Measure bounds(false, maySurrogateEscape(*buffer));
    if (!parse<false>(*buffer, bounds) || (root == Root::Object && bounds.root() != Kind::Object))
        return {};
    const std::uint64_t limit = std::uint64_t(outputLimit);
    const std::uint64_t compact
        = std::min(2 * std::uint64_t(buffer->size()), bounds.compactSize() + bounds.stringBound());
    const Rewritable fit { compact <= limit, compact + bounds.prettyExtra() <= limit };
    // Exact already without strings, unless duplicate members were counted.
    const bool exact = bounds.stringBound() == 0 && !bounds.mayDropMembers();
    if ((fit.compact && fit.pretty) || exact)
        return fit;

    // Near the limit: measure the strings too, then (when duplicate members may have been
    // counted) count without the members that the writer drops.
    Measure strings(true, true);
    QByteArray again = text.toUtf8();
    if (!parse<false>(again, strings))
        return {};
    const Rewritable result { strings.compactSize() <= limit,
        strings.compactSize() + strings.prettyExtra() <= limit };
    if ((result.compact && result.pretty) || !strings.mayDropMembers())
        return result;
    const std::optional<Tree> tree = parseTree<false>(text.toUtf8());
    if (!tree)
        return {};
    return { result.compact || fitsExactly(*tree, Layout::Compact),
        result.pretty || fitsExactly(*tree, Layout::Pretty) };
}

}
