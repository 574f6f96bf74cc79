#pragma once

#include <QString>
#include <functional>
#include <optional>

class QIODevice;

// Copies a file into the user's Desktop folder under a name that is free there: the file's own
// name, else the name with " 2", " 3" … before its last extension ("photo 2.png", "notes 2",
// "archive.tar 2.gz"). A file is never overwritten, also when one of that name appears between
// the check and the copy, and the Desktop folder is never created. Blocking, on any thread.
namespace DesktopCopier {

// The Desktop folder as the desktop names it (xdg-user-dirs, else ~/Desktop); it may not exist.
QString desktopFolder();

// The name tried in the n-th place for a file named `fileName` (the first is the name itself).
QString numberedName(const QString &fileName, int n);

// Whether a file is at the path (following symbolic links).
using Exists = std::function<bool(const QString &path)>;

// Copies what is left of the open `source` into `folder` under a free name for `fileName`. The
// path of the copy, or none when the folder does not exist or the copy fails (a partial copy is
// removed). The copy gets the user's normal file mode, not the source's. `exists` is the check
// made before each name is tried.
std::optional<QString> copy(
    QIODevice &source, const QString &fileName, const QString &folder, const Exists &exists = {});

}
