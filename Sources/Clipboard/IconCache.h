#pragma once

#include <QHash>
#include <QIcon>
#include <QString>
#include <functional>

// The icons of the applications that clips were copied from, by bundle identifier (here the
// desktop entry id, else the window class). Each identifier is looked up once per run; a miss is
// remembered too, so such an application keeps its monogram until the next start. GUI thread.
class IconCache
{
public:
    // Gives the Icon= value of the desktop entry with this id, empty when there is none.
    using IconNameLookup = std::function<QString(const QString &bundleID)>;

    explicit IconCache(IconNameLookup lookup);

    // The one cache of the program, looking up the desktop entries of the XDG data dirs.
    static IconCache &shared();

    // The application's icon; a null icon when there is none. An empty identifier is looked up
    // never and cached never.
    QIcon icon(const QString &bundleID);

    // An Icon= value as an icon: a theme icon by that name, else the file it names (an absolute
    // path, or a picture of that name in the XDG data dirs' "pixmaps"); null when none exists.
    static QIcon iconForEntryValue(const QString &value);

private:
    IconNameLookup m_lookup;
    QHash<QString, QIcon> m_icons;
};
