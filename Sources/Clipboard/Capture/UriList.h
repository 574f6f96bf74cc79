#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The "text/uri-list" format of a file copy (RFC 2483: one URI a line, "#" comments).
namespace UriList {

// The path of the first URI that names a local file: a "file" URL without a host or with
// "localhost", whose decoded path is absolute and holds no NUL. Other lines are skipped.
std::optional<QString> firstLocalFile(const QByteArray &uriList);

}
