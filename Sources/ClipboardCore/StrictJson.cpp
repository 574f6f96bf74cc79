#include "StrictJson.h"

#include "Utf8Text.h"

#define RAPIDJSON_HAS_STDSTRING 1
#include <rapidjson/encodings.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace StrictJson {

namespace {

// A RapidJSON input stream over [begin, end). The reader treats '\0' as the end, so callers check
// afterwards that the whole range was consumed (an embedded NUL must not end the document early).
template <typename CharT> struct BoundedStream
{
    using Ch = CharT;
    const Ch *begin;
    const Ch *current;
    const Ch *end;

    Ch Peek() const { return current < end ? *current : Ch(0); }
    Ch Take() { return current < end ? *current++ : Ch(0); }
    size_t Tell() const { return size_t(current - begin); }
    // Write side, unused without in-situ parsing.
    Ch *PutBegin() { return nullptr; }
    void Put(Ch) { }
    void Flush() { }
    size_t PutEnd(Ch *) { return 0; }
};

enum class Kind : std::uint8_t { Null, False, True, Number, String, Object, Array };

// The document as a flat list in reading order; a container's `end` is the index just past its
// last descendant, so siblings are found without pointers. Texts live in one UTF-8 buffer.
struct Token
{
    Kind kind;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t end = 0;
};

struct Tree
{
    std::vector<Token> tokens;
    std::string texts;

    std::string_view text(const Token &token) const { return { texts.data() + token.offset, token.length }; }
    std::uint32_t next(std::uint32_t index) const
    {
        const Token &token = tokens[index];
        return token.kind == Kind::Object || token.kind == Kind::Array ? token.end : index + 1;
    }
};

class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder>
{
public:
    explicit TreeBuilder(Tree &tree)
        : m_tree(tree)
    { }

    bool Null() { return leaf(Kind::Null); }
    bool Bool(bool value) { return leaf(value ? Kind::True : Kind::False); }
    bool RawNumber(const char *text, rapidjson::SizeType length, bool)
    {
        return leaf(Kind::Number, text, length);
    }
    bool String(const char *text, rapidjson::SizeType length, bool)
    {
        return isScalarText(text, length) && leaf(Kind::String, text, length);
    }
    // Keys are stored as string tokens; an object's children alternate key, value.
    bool Key(const char *text, rapidjson::SizeType length, bool copy) { return String(text, length, copy); }
    bool StartObject() { return open(Kind::Object); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(Kind::Array); }
    bool EndArray(rapidjson::SizeType) { return close(); }
    // Numbers arrive as RawNumber only (kParseNumbersAsStringsFlag).
    bool Default() { return false; }

private:
    // RapidJSON turns an escaped lone low surrogate ("\udc00") into its three-byte CESU form
    // (ED B0 80), which is not UTF-8; strict JSON text must consist of Unicode scalar values.
    static bool isScalarText(const char *text, std::size_t length)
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

    bool leaf(Kind kind, const char *text = nullptr, std::size_t length = 0)
    {
        Token token { kind };
        if (text) {
            token.offset = std::uint32_t(m_tree.texts.size());
            token.length = std::uint32_t(length);
            m_tree.texts.append(text, length);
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
    std::vector<std::uint32_t> m_open;
};

// UTF-8 input only; `validate` checks its encoding (text converted from a well-formed QString is
// valid already).
template <bool validate> std::optional<Tree> parse(const char *data, std::size_t size)
{
    // Iterative parsing keeps the reader off the call stack however deep the input nests; the
    // builder stops it at depthLimit.
    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag
        | (validate ? rapidjson::kParseValidateEncodingFlag : 0);
    // Offsets into the document are 32-bit.
    if (size > 0x7FFFFFFF)
        return std::nullopt;
    Tree tree;
    tree.tokens.reserve(size / 16 + 1);
    tree.texts.reserve(size / 2);
    BoundedStream<char> stream { data, data, data + size };
    TreeBuilder builder(tree);
    rapidjson::Reader reader;
    if (reader.Parse<flags>(stream, builder).IsError() || stream.current != stream.end)
        return std::nullopt;
    return tree;
}

class Writer
{
public:
    Writer(const Tree &tree, Layout layout)
        : m_tree(tree)
        , m_pretty(layout == Layout::Pretty)
    {
        m_out.reserve(tree.texts.size() + tree.tokens.size() * (m_pretty ? 12 : 4));
    }

    std::optional<QString> write()
    {
        if (!value(0, 0))
            return std::nullopt;
        return QString::fromUtf8(m_out.data(), qsizetype(m_out.size()));
    }

private:
    bool value(std::uint32_t index, int depth)
    {
        const Token &token = m_tree.tokens[index];
        switch (token.kind) {
        case Kind::Null:
            m_out += "null";
            break;
        case Kind::False:
            m_out += "false";
            break;
        case Kind::True:
            m_out += "true";
            break;
        case Kind::Number:
            m_out += m_tree.text(token);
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
        m_out += '[';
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

        m_out += '{';
        bool first = true;
        for (std::size_t i = base; i < m_keys.size(); ++i) {
            const std::uint32_t key = m_keys[i];
            // Of equal keys, now adjacent in their original order, the last one wins.
            if (i + 1 < m_keys.size() && keyText(m_keys[i + 1]) == keyText(key))
                continue;
            separator(first, depth + 1);
            string(keyText(key));
            m_out += m_pretty ? ": " : ":";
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
            m_out += ',';
        first = false;
        if (m_pretty)
            newline(depth);
    }

    void closing(bool empty, int depth, char bracket)
    {
        if (m_pretty && !empty)
            newline(depth);
        m_out += bracket;
    }

    void newline(int depth)
    {
        m_out += '\n';
        m_out.append(std::size_t(depth) * 2, ' ');
    }

    void string(std::string_view text)
    {
        static constexpr char hex[] = "0123456789abcdef";
        m_out += '"';
        std::size_t run = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c >= 0x20 && c != '"' && c != '\\' && c != '/')
                continue;
            m_out.append(text.data() + run, i - run);
            run = i + 1;
            switch (c) {
            case '"':
                m_out += "\\\"";
                break;
            case '\\':
                m_out += "\\\\";
                break;
            case '/':
                m_out += "\\/";
                break;
            case '\b':
                m_out += "\\b";
                break;
            case '\f':
                m_out += "\\f";
                break;
            case '\n':
                m_out += "\\n";
                break;
            case '\r':
                m_out += "\\r";
                break;
            case '\t':
                m_out += "\\t";
                break;
            default:
                m_out += "\\u00";
                m_out += hex[c >> 4];
                m_out += hex[c & 0xF];
            }
        }
        m_out.append(text.data() + run, text.size() - run);
        m_out += '"';
    }

    const Tree &m_tree;
    const bool m_pretty;
    std::string m_out;
    std::vector<std::uint32_t> m_keys;
};

std::optional<QString> write(const std::optional<Tree> &tree, Layout layout, Root root)
{
    if (!tree || tree->tokens.empty())
        return std::nullopt;
    if (root == Root::Object && tree->tokens.front().kind != Kind::Object)
        return std::nullopt;
    return Writer(*tree, layout).write();
}

}

std::optional<QString> rewritten(QStringView text, Layout layout, Root root)
{
    // Qt's UTF-8 conversion is far faster than transcoding in the reader; a lone surrogate would
    // come out as "?", so such text is refused first.
    if (!Utf8Text::isWellFormed(text))
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    return write(parse<false>(utf8.data(), std::size_t(utf8.size())), layout, root);
}

std::optional<QString> rewritten(QByteArrayView utf8, Layout layout, Root root)
{
    return write(parse<true>(utf8.data(), std::size_t(utf8.size())), layout, root);
}

}
