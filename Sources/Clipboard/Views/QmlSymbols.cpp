/*
 * Forwards QML's lookups of the symbol font and its glyphs to SymbolGlyphs.
 */
#include "QmlSymbols.h"

#include "SymbolGlyphs.h"

QmlSymbols::QmlSymbols(QObject *parent)
    : QObject(parent)
{ }

QString QmlSymbols::family()
{
    return SymbolGlyphs::fontFamily();
}

QString QmlSymbols::glyph(const QString &name)
{
    return SymbolGlyphs::glyph(name);
}
