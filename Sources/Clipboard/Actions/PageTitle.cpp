/*
 * Finds a page's title in a possibly incomplete piece of HTML and reduces a title to one plain
 * line. scanHead() does the walking: it jumps from one '<' to the next, lets readTag() split each
 * tag, and collects both title candidates until the head ends or the text runs out. find() and
 * headEnded() each run that scan afresh from the start, so no state is kept between calls.
 * cleaned() is a separate step that find() does not apply.
 */
#include "PageTitle.h"

#include <QTextDocumentFragment>
#include <unicode/uchar.h>

using namespace Qt::StringLiterals;

namespace {

struct Head
{
    std::optional<QString> ogTitle;
    std::optional<QString> title;
    // The scan met </head> or <body>.
    bool ended = false;
};

bool isNameCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
        || c == u':';
}

// The text with its character references decoded. Qt's HTML reader knows the named references;
// a '<' is escaped first, since a title holds text only, never tags.
QString decodeReferences(QStringView raw)
{
    // Text without references skips the HTML reader and so keeps its white space as written.
    if (!raw.contains(u'&'))
        return raw.toString();
    QString escaped = raw.toString();
    escaped.replace(u'<', "&lt;"_L1);
    return QTextDocumentFragment::fromHtml(escaped).toPlainText();
}

struct Tag
{
    QString name;
    bool closing = false;
    bool selfClosing = false;
    QList<std::pair<QString, QString>> attributes;
    // Just past the '>'; -1 when the text ends inside the tag.
    qsizetype end = -1;
};

// The tag whose '<' is at `at`: its lower-case name, and its attributes with lower-case names and
// raw values.
Tag readTag(QStringView html, qsizetype at)
{
    Tag tag;
    qsizetype i = at + 1;
    if (i < html.size() && html[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < html.size() && isNameCharacter(html[i]))
        ++i;
    tag.name = html.sliced(nameStart, i - nameStart).toString().toLower();
    while (i < html.size()) {
        const QChar c = html[i];
        if (c == u'>') {
            // The index is valid, as i is already past the '<'.
            tag.selfClosing = html[i - 1] == u'/';
            tag.end = i + 1;
            return tag;
        }
        if (c.isSpace() || c == u'/') {
            ++i;
            continue;
        }
        const qsizetype attributeStart = i;
        while (i < html.size() && !html[i].isSpace() && html[i] != u'=' && html[i] != u'>' && html[i] != u'/')
            ++i;
        const QString name = html.sliced(attributeStart, i - attributeStart).toString().toLower();
        while (i < html.size() && html[i].isSpace())
            ++i;
        QString value;
        if (i < html.size() && html[i] == u'=') {
            ++i;
            while (i < html.size() && html[i].isSpace())
                ++i;
            if (i < html.size() && (html[i] == u'"' || html[i] == u'\'')) {
                // Searching for the same quote character lets a value hold '>' or the other kind
                // of quote. Without a closing quote the tag is returned with end still -1, which
                // reads as cut off.
                const qsizetype close = html.indexOf(html[i], i + 1);
                if (close == -1)
                    return tag;
                value = html.sliced(i + 1, close - i - 1).toString();
                i = close + 1;
            } else {
                const qsizetype valueStart = i;
                // A slash does not end an unquoted value, so content=a/b stays whole.
                while (i < html.size() && !html[i].isSpace() && html[i] != u'>')
                    ++i;
                value = html.sliced(valueStart, i - valueStart).toString();
            }
        }
        if (name.isEmpty())
            ++i;
        else
            tag.attributes.append({ name, value });
    }
    return tag;
}

QString attribute(const Tag &tag, QLatin1StringView name)
{
    // The first attribute of a name wins; a missing one and an empty one both give an empty
    // string.
    for (const auto &[key, value] : tag.attributes) {
        if (key == name)
            return value;
    }
    return {};
}

Head scanHead(QStringView html)
{
    Head head;
    qsizetype i = 0;
    while ((i = html.indexOf(u'<', i)) != -1) {
        const QStringView rest = html.sliced(i);
        if (rest.startsWith(u"<!--")) {
            const qsizetype end = html.indexOf(u"-->", i + 4);
            // Markup cut off by the end of the text stops the scan with what was found so far, and
            // ended stays false, so a longer piece of the page may still give more.
            if (end == -1)
                break;
            i = end + 3;
            continue;
        }
        if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
            const qsizetype end = html.indexOf(u'>', i);
            if (end == -1)
                break;
            i = end + 1;
            continue;
        }
        const Tag tag = readTag(html, i);
        // A '<' that starts no tag, as in "a < b". This comes before the test of tag.end, because
        // such a '<' with no '>' after it also has -1 there and would stop the scan.
        if (tag.name.isEmpty()) {
            ++i;
            continue;
        }
        if (tag.end == -1)
            break;
        if (tag.closing) {
            if (tag.name == "head"_L1) {
                head.ended = true;
                break;
            }
            i = tag.end;
            continue;
        }
        if (tag.name == "body"_L1) {
            head.ended = true;
            break;
        }
        // Raw text, or markup of its own whose titles are not the page's.
        static const QStringList skipped { u"script"_s, u"style"_s, u"template"_s, u"noscript"_s,
            u"textarea"_s, u"svg"_s, u"math"_s };
        // The contents are jumped over, not scanned, so a "</head>" inside a script string does
        // not end the head. A self-closing svg has no contents to jump; the slash is ignored on a
        // title.
        if (tag.name == "title"_L1 || (skipped.contains(tag.name) && !tag.selfClosing)) {
            const qsizetype close = html.indexOf(u"</"_s + tag.name, tag.end, Qt::CaseInsensitive);
            if (close == -1)
                break;
            // The first title element counts even when it is empty, since the test is on the
            // optional and not on its text. In "<title>A &amp; B</title>" tag.end is 7 and close
            // is 16, so the nine characters between them decode to "A & B".
            if (tag.name == "title"_L1 && !head.title)
                head.title = decodeReferences(html.sliced(tag.end, close - tag.end));
            // The end tag itself is read on the next round and passed over as a closing tag.
            i = close;
            continue;
        }
        if (tag.name == "meta"_L1 && !head.ogTitle) {
            const QString property = attribute(tag, "property"_L1);
            const QString name = attribute(tag, "name"_L1);
            if (property.compare("og:title"_L1, Qt::CaseInsensitive) == 0
                || name.compare("og:title"_L1, Qt::CaseInsensitive) == 0) {
                const QString content = decodeReferences(attribute(tag, "content"_L1));
                // A blank og:title leaves the place open for a later one, or for the title
                // element.
                if (!content.trimmed().isEmpty())
                    head.ogTitle = content;
            }
        }
        i = tag.end;
    }
    return head;
}

}

std::optional<QString> PageTitle::find(QStringView html)
{
    Head head = scanHead(html);
    // og:title wins wherever it stands in the head, also after the title element.
    if (head.ogTitle)
        return head.ogTitle;
    return head.title;
}

bool PageTitle::headEnded(QStringView html)
{
    return scanHead(html).ended;
}

QString PageTitle::cleaned(QStringView title)
{
    QString result;
    result.reserve(title.size());
    bool spaceDue = false;
    // Whole code points, so that a surrogate pair is classified as one character.
    for (const char32_t c : title.toUcs4()) {
        if (QChar::isSpace(c)) {
            // A space is only noted here and written before the next kept character. Leading and
            // trailing runs therefore vanish: "  a \n b " gives "a b".
            spaceDue = !result.isEmpty();
            continue;
        }
        // Must follow the white-space test: tabs and line feeds are control characters too and
        // would be dropped, joining the words around them.
        if (QChar::category(c) == QChar::Other_Control || u_hasBinaryProperty(UChar32(c), UCHAR_BIDI_CONTROL))
            continue;
        if (spaceDue) {
            result.append(u' ');
            spaceDue = false;
        }
        result.append(QStringView(QChar::fromUcs4(c)));
    }
    return result;
}
