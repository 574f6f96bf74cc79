#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The desktop's application entries (*.desktop files under the XDG data dirs' "applications"
// folders), which stand for installed applications: found from what a window says about its
// application, or by desktop entry id. The folders are scanned once, on the first lookup; an entry of an
// earlier folder (XDG_DATA_HOME before XDG_DATA_DIRS) hides one of the same id in a later folder, and a
// hidden entry (Hidden=true) hides the id altogether. Use it on one thread.
class DesktopEntries
{
public:
    struct Entry
    {
        // The desktop entry id: the path below "applications" without ".desktop", "/" as "-".
        QString id;
        // Name= in the current locale's language when the entry has it, else the plain Name=.
        QString name;
        // Icon=: a theme icon name or an absolute file path; may be empty.
        QString icon;
        QString startupWmClass;
    };

    // The "applications" folders of the XDG data dirs, most important first.
    DesktopEntries();
    // Explicit folders, most important first, and the locale for Name[…]= (e.g. "de_DE").
    DesktopEntries(const QStringList &applicationDirs, const QString &localeName);

    // The entry of a window, as the desktop shells find it, from its application id (GTK's
    // _GTK_APPLICATION_ID, which is the entry id; may be empty) and its WM_CLASS: the entry of
    // that id; else the one whose StartupWMClass= is the class (or else the instance name); else
    // the one whose id is the class (or else the instance name) ignoring letter case; else a
    // reverse-DNS id whose last component is the class (or else the instance name) ignoring
    // letter case ("org.xfce.mousepad" for "Mousepad").
    std::optional<Entry> forWindow(
        const QString &applicationId, const QString &instance, const QString &className) const;
    std::optional<Entry> forId(const QString &id) const;

    // The keys of a desktop entry file's [Desktop Entry] group, values unescaped; other groups
    // (actions) are skipped. Empty when the file cannot be read.
    static QHash<QString, QString> mainGroup(const QString &path);

private:
    void ensureScanned() const;
    std::optional<Entry> byStartupWmClass(const QString &wmClass) const;
    std::optional<Entry> byIdIgnoringCase(const QString &name) const;
    std::optional<Entry> byLastIdComponent(const QString &name) const;

    QStringList m_dirs;
    QString m_localeName;
    mutable bool m_scanned = false;
    // Visible entries, ordered by id so that ambiguous lookups give the same answer every time.
    mutable QList<Entry> m_entries;
    mutable QHash<QString, qsizetype> m_byId;
};
