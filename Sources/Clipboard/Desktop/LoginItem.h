#pragma once

#include <QString>

// Starting the program at login, as an XDG autostart entry: ~/.config/autostart/quillbox.desktop
// (under XDG_CONFIG_HOME). The login item is enabled while that file exists and does not say
// Hidden=true (how desktops record that the user switched an entry off). A failure to change it
// is logged, never shown.
namespace LoginItem {

// Whether the program is a login item now.
bool isEnabled();

// Enables the login item when it is not enabled, else disables it; returns whether it is
// enabled afterwards. Enabling writes the entry for the running program (replacing a hidden
// one), disabling removes the file.
bool toggle();

// The autostart file's path.
QString entryPath();

// The entry that starts `program` (an absolute path): the program's own desktop entry with
// Exec= the path, quoted and escaped as desktop entries require.
QString entryText(const QString &program);

// `program` as one quoted argument of an Exec= value.
QString quotedExec(const QString &program);

}
