/*
 * Gives each editor exit the lowercase verb that messages about its result are built from.
 */
#include "EditorExit.h"

namespace EditorExits {

QString verb(EditorExit exit)
{
    switch (exit) {
    case EditorExit::Paste:
        return QStringLiteral("paste");
    case EditorExit::Copy:
        return QStringLiteral("copy");
    case EditorExit::Save:
        return QStringLiteral("save");
    }
    return {};
}

}
