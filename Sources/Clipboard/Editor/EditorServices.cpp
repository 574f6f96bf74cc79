#include "EditorServices.h"

#include "ImageBlobs.h"

#include <QFileInfo>
#include <QImage>

bool EditorServices::defaultFileExists(const QString &path)
{
    return QFileInfo::exists(path);
}

std::optional<QByteArray> EditorServices::defaultReadFile(const QString &path)
{
    // Pictures only: a file of the images folder, never a pipe or device a record may name.
    return ImageBlobs::readStored(path);
}

std::optional<QString> EditorServices::defaultStorePicture(const QImage &picture, const QString &folder)
{
    return ImageBlobs::write(picture, folder);
}
