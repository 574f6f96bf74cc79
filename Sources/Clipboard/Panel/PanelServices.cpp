#include "PanelServices.h"

#include "ImageBlobs.h"

#include <QFileInfo>

bool PanelServices::defaultFileExists(const QString &path)
{
    // Follows symbolic links, so a dangling link counts as gone.
    return !path.isEmpty() && QFileInfo::exists(path);
}

std::optional<QByteArray> PanelServices::defaultReadFile(const QString &path)
{
    // Pictures only: a file of the images folder, never a pipe or device a record may name.
    return ImageBlobs::readStored(path);
}

void PanelServices::defaultReleasePictures(const QList<ClipItem> &clips)
{
    ImageBlobs::release(clips);
}
