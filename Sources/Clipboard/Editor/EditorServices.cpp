#include "EditorServices.h"

#include "ImageBlobs.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

bool EditorServices::defaultFileExists(const QString &path)
{
    return QFileInfo::exists(path);
}

std::optional<QByteArray> EditorServices::defaultReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<QString> EditorServices::defaultStorePicture(const QImage &picture, const QString &folder)
{
    return ImageBlobs::write(picture, folder);
}
