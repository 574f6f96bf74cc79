/*
 * Guards the table that turns symbol names into characters of the bundled icon font. One test goes
 * from the names in use to the table, another from the table to the font; together they catch a
 * name without an entry and an entry that the font cannot draw. The last one makes sure that near
 * misses yield nothing.
 */
#include "SymbolGlyphs.h"
#include "TypeSymbols.h"

#include <QRawFont>
#include <gtest/gtest.h>

namespace {

// Every symbol the views name: status item, toast, type badges, search field, rows, empty
// states, preview, item buttons, smart actions and the editor's tools.
constexpr const char *usedSymbols[] = {
    "square.3.layers.3d.top.filled",
    "checkmark.circle.fill",
    "text.alignleft",
    "link",
    "photo",
    "paintpalette",
    "chevron.left.forwardslash.chevron.right",
    "doc",
    "magnifyingglass",
    "xmark.circle.fill",
    "pin.fill",
    "doc.on.clipboard",
    "rectangle.on.rectangle.slash",
    "arrow.down.doc",
    "pencil.tip.crop.circle",
    "pin",
    "trash",
    "curlybraces",
    "arrow.down.right.and.arrow.up.left",
    "lock.open",
    "percent",
    "calendar",
    "key",
    "scissors",
    "qrcode",
    "shield.lefthalf.filled",
    "arrow.up.right.square",
    "globe",
    "text.viewfinder",
    "square.and.arrow.down",
    "textformat.abc",
    "drop",
    "swift",
    "wand.and.stars",
    "quote.opening",
    "folder",
    "terminal",
    "doc.on.doc",
    "crop",
    "arrow.up.right",
    "rectangle",
    "textformat",
    "highlighter",
    "checkerboard.rectangle",
    "1.circle",
};

TEST(SymbolGlyphs, EverySymbolTheViewsUseHasAGlyph)
{
    for (const char *name : usedSymbols) {
        SCOPED_TRACE(name);
        const QString glyph = SymbolGlyphs::glyph(QString::fromLatin1(name));
        // Exactly one UTF-16 unit, so a glyph outside the basic plane would fail here.
        EXPECT_EQ(glyph.size(), 1);
    }
    for (const ClipType type : ClipTypes::allCases)
        EXPECT_FALSE(SymbolGlyphs::glyph(TypeSymbols::name(type)).isEmpty()) << int(type);
}

TEST(SymbolGlyphs, TheBundledFontHasEveryGlyphOfTheTable)
{
    const QString family = SymbolGlyphs::fontFamily();
    ASSERT_EQ(family, QStringLiteral("Material Icons"));
    // A raw font is read straight from the resource and has no fallback fonts, so another
    // installed font cannot hide a missing glyph.
    const QRawFont font(QStringLiteral(":/Quillbox/fonts/MaterialIcons-Regular.ttf"), 24);
    ASSERT_TRUE(font.isValid());
    for (const SymbolGlyphs::Entry &entry : SymbolGlyphs::entries()) {
        SCOPED_TRACE(entry.name.data());
        EXPECT_TRUE(font.supportsCharacter(QChar(entry.codepoint)));
    }
}

TEST(SymbolGlyphs, UnknownOrMistypedNamesHaveNoGlyph)
{
    // Names match whole and exactly: case, a trailing space or a mere prefix such as "doc.on" is
    // enough to miss.
    for (const char *name : { "", "Trash", "trash ", "pin.fil", "doc.on" })
        EXPECT_TRUE(SymbolGlyphs::glyph(QString::fromLatin1(name)).isEmpty()) << name;
}

}
