/*
 * Keeps the symbol names and their codepoints in one constant array and finds a name in it by
 * binary search. The search only works on sorted data, so the order is checked while compiling and
 * a misplaced entry stops the build. The strings glyph() returns show the intended symbols only
 * when drawn in the family from fontFamily(), which loads the font on first use.
 */
#include "SymbolGlyphs.h"

#include <QFontDatabase>
#include <QStringList>
#include <algorithm>
#include <array>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

using Entry = SymbolGlyphs::Entry;

// Material Icons codepoints (the font's own names in the comments). Keep sorted by name.
constexpr std::array table {
    Entry { "1.circle"_L1, 0xe400 }, // looks_one
    Entry { "arrow.down.doc"_L1, 0xea8e }, // content_paste_go
    Entry { "arrow.down.right.and.arrow.up.left"_L1, 0xf1cf }, // close_fullscreen
    Entry { "arrow.up.right"_L1, 0xf1e1 }, // north_east
    Entry { "arrow.up.right.square"_L1, 0xe89e }, // open_in_new
    Entry { "calendar"_L1, 0xe935 }, // calendar_today
    Entry { "checkerboard.rectangle"_L1, 0xe3ec }, // grid_on
    Entry { "checkmark.circle.fill"_L1, 0xe86c }, // check_circle
    Entry { "chevron.left.forwardslash.chevron.right"_L1, 0xe86f }, // code
    Entry { "crop"_L1, 0xe3be }, // crop
    Entry { "curlybraces"_L1, 0xead3 }, // data_object
    Entry { "doc"_L1, 0xe24d }, // insert_drive_file
    Entry { "doc.on.clipboard"_L1, 0xe14f }, // content_paste
    Entry { "doc.on.doc"_L1, 0xe14d }, // content_copy
    Entry { "drop"_L1, 0xe798 }, // water_drop
    Entry { "folder"_L1, 0xe2c7 }, // folder
    Entry { "globe"_L1, 0xe80b }, // public
    Entry { "highlighter"_L1, 0xe22b }, // border_color
    Entry { "key"_L1, 0xe73c }, // key
    Entry { "link"_L1, 0xe157 }, // link
    Entry { "lock.open"_L1, 0xe898 }, // lock_open
    Entry { "magnifyingglass"_L1, 0xe8b6 }, // search
    Entry { "paintpalette"_L1, 0xe40a }, // palette
    Entry { "pencil.tip.crop.circle"_L1, 0xe3c9 }, // edit
    Entry { "percent"_L1, 0xeb58 }, // percent
    Entry { "photo"_L1, 0xe410 }, // photo
    Entry { "pin"_L1, 0xf10d }, // push_pin (the font has no outlined pin)
    Entry { "pin.fill"_L1, 0xf10d }, // push_pin
    Entry { "qrcode"_L1, 0xef6b }, // qr_code
    Entry { "quote.opening"_L1, 0xe244 }, // format_quote
    Entry { "rectangle"_L1, 0xeb54 }, // rectangle
    Entry { "rectangle.on.rectangle.slash"_L1, 0xe53c }, // layers_clear
    Entry { "scissors"_L1, 0xe14e }, // content_cut
    Entry { "shield.lefthalf.filled"_L1, 0xe9e0 }, // shield
    Entry { "square.3.layers.3d.top.filled"_L1, 0xe53b }, // layers
    Entry { "square.and.arrow.down"_L1, 0xe171 }, // save_alt
    Entry { "swift"_L1, 0xef54 }, // integration_instructions
    Entry { "terminal"_L1, 0xeb8e }, // terminal
    Entry { "text.alignleft"_L1, 0xe236 }, // format_align_left
    Entry { "text.viewfinder"_L1, 0xe5fa }, // document_scanner
    Entry { "textformat"_L1, 0xe262 }, // text_fields
    Entry { "textformat.abc"_L1, 0xeb94 }, // abc
    Entry { "trash"_L1, 0xe872 }, // delete
    Entry { "wand.and.stars"_L1, 0xe663 }, // auto_fix_high
    Entry { "xmark.circle.fill"_L1, 0xe5c9 }, // cancel
};

// Compares each name with the one before it, byte by byte. A digit sorts before letters, so
// "1.circle" comes first, and a prefix sorts before the longer name, so "pin" precedes "pin.fill".
constexpr bool isSorted()
{
    for (size_t i = 1; i < table.size(); ++i) {
        const std::string_view previous(table[i - 1].name.data(), size_t(table[i - 1].name.size()));
        // The comparison is strict, so a duplicate name fails the check as well as a misplaced
        // one.
        if (!(previous < std::string_view(table[i].name.data(), size_t(table[i].name.size()))))
            return false;
    }
    return true;
}
static_assert(isSorted(), "keep the symbol table sorted by name");

}

namespace SymbolGlyphs {

std::span<const Entry> entries()
{
    // The span points into the constant table, so it stays valid for the whole run and the caller
    // owns nothing.
    return table;
}

QString glyph(QStringView name)
{
    // Gives the first entry whose name is not less than the key, which is not necessarily a match.
    const auto it = std::lower_bound(table.begin(), table.end(), name,
        [](const Entry &entry, QStringView key) { return entry.name < key; });
    // An unknown name lands on its neighbour or on the end: "pim" stops at "pin" and fails the
    // comparison, while "zoom" runs past the last entry.
    if (it == table.end() || it->name != name)
        return {};
    // One QChar is enough because the codepoints are char16_t; a codepoint above 0xffff would need
    // a surrogate pair and a wider field.
    return QString(QChar(it->codepoint));
}

QString fontFamily()
{
    // The static runs the registration once. A failure is kept as well: later calls return the
    // same empty string without trying again.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(u":/Quillbox/fonts/MaterialIcons-Regular.ttf"_s);
        // A failed registration gives the id -1, for which the family list is empty.
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.constFirst();
    }();
    return family;
}

}
