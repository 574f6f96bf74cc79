#pragma once

#include <QIcon>
#include <QString>

// The icon of a file clip's path, by the MIME type its name gives (the file is not opened, so a
// missing or slow file costs nothing), through the desktop's icon theme. A bare session's theme
// has no such icons; the views then draw the program's own document or folder glyph. GUI thread.
namespace FileIcons {

// The theme names tried in order: the type's own icon, then its generic one (for a folder at
// least "folder"; none for a file of a type the MIME database does not know).
QStringList iconNames(const QString &path, bool isFolder);
// The first of iconNames() the theme has, cached per name; null when it has none.
QIcon icon(const QString &path, bool isFolder);

}
