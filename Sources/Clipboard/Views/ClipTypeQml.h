#pragma once

#include "ClipType.h"

#include <QtQml/qqmlregistration.h>

// Makes the core's ClipType enum usable in QML as ClipType.Text, ClipType.Link, … without
// pulling QtQml into the core.
namespace ClipTypeQml {
Q_NAMESPACE
QML_NAMED_ELEMENT(ClipType)
QML_FOREIGN_NAMESPACE(ClipTypes)
}
