#pragma once

#include <QLatin1String>
#include <QString>
#include <span>

// The program's symbols. Views name a symbol by its identifier ("doc.on.doc", "pin.fill", …);
// this one table maps each identifier to a glyph of the Material Icons font, which is bundled
// in the program's resources so that the look does not depend on the desktop's icon theme.
namespace SymbolGlyphs {

struct Entry
{
    QLatin1String name;
    char16_t codepoint;
};

// Every symbol the program draws, sorted by name.
std::span<const Entry> entries();

// The glyph of a symbol as a one-character string; empty for an unknown name.
QString glyph(QStringView name);

// The bundled font's family, registered with the application on the first call (needs a
// QGuiApplication); empty when the font could not be loaded.
QString fontFamily();

}
