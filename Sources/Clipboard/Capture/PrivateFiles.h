#pragma once

#include <QFileDevice>
#include <QString>

// The program's folders and files hold the user's clipboard history, so nobody else may read them.
namespace PrivateFiles {

inline constexpr QFileDevice::Permissions folderPermissions
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
inline constexpr QFileDevice::Permissions filePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates the folder and any missing parents with mode 0700; an existing folder is left as it is.
// True when the folder exists afterwards.
bool makeFolder(const QString &path);
// Sets mode 0700 on an existing folder (one made before, or by someone else, may be open to
// others); a missing one is left missing. True when the folder is private afterwards.
bool restrictFolder(const QString &path);

}
