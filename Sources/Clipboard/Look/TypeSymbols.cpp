#include "TypeSymbols.h"

using namespace Qt::StringLiterals;

namespace TypeSymbols {

QString name(ClipType type)
{
    switch (type) {
    case ClipType::Text:
        return u"text.alignleft"_s;
    case ClipType::Link:
        return u"link"_s;
    case ClipType::Image:
        return u"photo"_s;
    case ClipType::Color:
        return u"paintpalette"_s;
    case ClipType::Code:
        return u"chevron.left.forwardslash.chevron.right"_s;
    case ClipType::File:
        return u"doc"_s;
    }
    return {};
}

}
