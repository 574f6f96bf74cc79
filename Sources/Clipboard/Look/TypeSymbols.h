#pragma once

#include "ClipType.h"

#include <QString>

// The symbol of each clip type, drawn on its type badge and in its empty state.
namespace TypeSymbols {

QString name(ClipType type);

}
