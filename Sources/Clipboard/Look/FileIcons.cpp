/*
 * Turns a path into an ordered list of theme icon names, then into the first of them the desktop
 * theme can supply. The cache is keyed by icon name rather than path, so files of one type share
 * an entry.
 */
#include "FileIcons.h"

#include <QCoreApplication>
#include <QHash>
#include <QMimeDatabase>
#include <QThread>

using namespace Qt::StringLiterals;

namespace FileIcons {

QStringList iconNames(const QString &path, bool isFolder)
{
    const QMimeDatabase database;
    const QMimeType type = isFolder ? database.mimeTypeForName(u"inode/directory"_s)
                                    : database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    QStringList names;
    if (type.isValid())
        names = { type.iconName(), type.genericIconName() };
    // Without a MIME database a folder still has the generic folder icon.
    if (isFolder)
        names.append(u"folder"_s);
    // A type may lack an icon name or give the same one twice; neither should cost icon() a
    // lookup.
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}

QIcon icon(const QString &path, bool isFolder)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    static QHash<QString, QIcon> cache;
    for (const QString &name : iconNames(path, isFolder)) {
        auto found = cache.constFind(name);
        // Misses are stored as null icons too, so the theme is asked once per name.
        if (found == cache.cend())
            found = cache.insert(name, QIcon::fromTheme(name));
        if (!found->isNull())
            return *found;
    }
    return {};
}

}
