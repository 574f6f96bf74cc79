#pragma once

#include "FocusKey.h"

#include <QString>
#include <QStringView>
#include <optional>

// The text form of a FocusKey, through which QML names its focusable controls: "chip:" (the "All"
// chip), "chip:link", "row:<uuid>", "button:pin", "action:3". The type names are the clip types'
// raw values and the UUID is lower-case without braces, as the list model's id role gives it.
namespace FocusKeyCodec {

QString toString(const FocusKey &key);
// Exact inverse of toString(); none for anything else (an upper-case UUID is accepted too).
std::optional<FocusKey> fromString(QStringView text);

QString itemActionName(ItemAction action);

}
