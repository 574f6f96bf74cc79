#pragma once

#include <QHash>
#include <QIcon>
#include <QString>
#include <functional>

class DesktopEntries;

// The icons of the applications that clips were copied from, by bundle identifier (here the
// desktop entry id, else the window class). Each identifier is looked up once per run; a miss is
// remembered too, so such an application keeps its monogram until the next start. GUI thread.
class IconCache
{
public:
    // Gives the Icon= value of the desktop entry with this id, empty when there is none.
    using IconNameLookup = std::function<QString(const QString &bundleID)>;

    explicit IconCache(IconNameLookup lookup);

    // The one cache of the program, which the views use. It knows no application until its
    // owner gives it a lookup: ClipboardApp, over the desktop entries it scans anyway.
    static IconCache &shared();

    // Looks up through `lookup` from now on (none: every icon is null), forgetting what the
    // previous lookup found.
    void setLookup(IconNameLookup lookup);
    // The Icon= values of `entries`, which must outlive the lookup's use.
    static IconNameLookup lookupIn(const DesktopEntries &entries);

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
