#pragma once

#include <QObject>
#include <QString>
#include <array>

namespace EditorExits {
Q_NAMESPACE
// The three ways to leave the editor with a result.
enum class EditorExit { Paste, Copy, Save };
Q_ENUM_NS(EditorExit)
}
using EditorExit = EditorExits::EditorExit;

namespace EditorExits {
inline constexpr std::array<EditorExit, 3> allCases { EditorExit::Paste, EditorExit::Copy, EditorExit::Save };

// "paste", "copy" or "save", as in the failure toast "Couldn't save image".
QString verb(EditorExit exit);
}
