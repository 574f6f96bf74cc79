#pragma once

#include <QString>
#include <optional>

// The pixel size of a picture file as the list rows and the preview show it, read from the
// file's header alone and cached per path for the life of the process.
namespace ImageDimensions {

// "1,920 × 1,080" (the numbers in the current locale); none when the size cannot be read or
// `path` names no stored picture (ImageBlobs::storedPath()), which is cached as well.
std::optional<QString> label(const QString &path);

}
