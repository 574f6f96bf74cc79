#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Opens links in the desktop's browser or mail program (QDesktopServices, which runs xdg-open
// with the link as one argument). Only web and mail links are handed over: the desktop would open
// a text without a scheme as a local file, and a file: or custom-scheme link could start a
// program.
namespace LinkOpener {

// The link to open for a link text, read as the type detector reads it (LinkUrl): an http or
// https link with a host, a mailto link with an address, or a text that starts with "www." as
// https:// followed by the text; none for anything else.
std::optional<QUrl> target(const QString &text);

// Hands the link to the desktop; false when the desktop has nothing to open it with.
bool open(const QUrl &url);

}
