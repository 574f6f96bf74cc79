#include "SmartActionSymbols.h"

#include "SmartActions.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace SmartActionSymbols {

QString name(const QString &label)
{
    // A plain code-unit comparison equals canonical equivalence here: no text canonically
    // equivalent to one of these ASCII labels is spelt differently (the only non-ASCII code points
    // decomposing to ASCII become "K", ";" or "`", none of which occur in a label).
    static const QHash<QString, QString> symbols {
        { u"Pretty-print JSON"_s, u"curlybraces"_s },
        { u"Minify JSON"_s, u"arrow.down.right.and.arrow.up.left"_s },
        { u"Decode Base64"_s, u"lock.open"_s },
        { u"URL-decode"_s, u"percent"_s },
        { u"Convert to date"_s, u"calendar"_s },
        { u"Decode JWT payload"_s, u"key"_s },
        { u"Clean whitespace"_s, u"scissors"_s },
        { u"Slugify"_s, u"link"_s },
        { u"QR code"_s, u"qrcode"_s },
        { u"Strip trackers"_s, u"shield.lefthalf.filled"_s },
        { u"Open link"_s, u"arrow.up.right.square"_s },
        { u"Copy as Markdown"_s, u"chevron.left.forwardslash.chevron.right"_s },
        { u"Copy domain"_s, u"globe"_s },
        { u"Copy text (OCR)"_s, u"text.viewfinder"_s },
        { u"Save to Desktop"_s, u"square.and.arrow.down"_s },
        { u"Copy filename"_s, u"textformat.abc"_s },
        { u"Copy RGB"_s, u"paintpalette"_s },
        { u"Copy HSL"_s, u"drop"_s },
        { u"Copy SwiftUI Color"_s, u"swift"_s },
        { u"Format"_s, u"wand.and.stars"_s },
        { u"Copy fenced code"_s, u"chevron.left.forwardslash.chevron.right"_s },
        { u"Minify"_s, u"arrow.down.right.and.arrow.up.left"_s },
        { u"Escape as string literal"_s, u"quote.opening"_s },
        { u"Copy path"_s, u"folder"_s },
        { u"Copy shell-escaped path"_s, u"terminal"_s },
        { u"Reveal in File Manager"_s, u"magnifyingglass"_s },
    };
    return symbols.value(label, u"doc.on.doc"_s);
}

QString name(const SmartAction &action)
{
    return name(action.label);
}

}
