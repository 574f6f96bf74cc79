#pragma once

#include <QString>

struct SmartAction;

// The symbol drawn beside a smart action on its chip and in the command sheet, chosen by the
// action's label alone so that the core catalogue carries no user-interface detail. The names are
// identifiers; the views map each to a glyph.
namespace SmartActionSymbols {

// Exact, case-sensitive match on the label; an unknown label gives "doc.on.doc".
QString name(const QString &label);
QString name(const SmartAction &action);

}
