/*
 * Reads the desktop's *.desktop files into a list sorted by id, with a hash from id to list
 * position, and answers lookups from these two. The public lookups trigger the one scan; the
 * private by… helpers search what it left behind. Parsing goes line by line through mainGroup(),
 * which also serves callers that have a single file and need no scan. Localised names are settled
 * during the scan, so a lookup costs no file access afterwards.
 */
#include "DesktopEntries.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <map>

namespace {

// The locale for localised desktop-entry keys: LC_ALL, else LC_MESSAGES, else LANG.
QString messagesLocale()
{
    // A variable that is set but empty counts as unset, so LC_ALL="" still lets LANG decide.
    for (const char *name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// The keys Name[…] to try, most specific first: lang_COUNTRY@MODIFIER, lang_COUNTRY,
// lang@MODIFIER, lang (the encoding is dropped).
QStringList localisedKeys(const QString &localeName)
{
    // For "sr_RS.UTF-8@latin" the modifier "latin" is cut off first, then ".UTF-8", which leaves
    // "sr_RS" and the language "sr". The keys are then Name[sr_RS@latin], Name[sr_RS],
    // Name[sr@latin] and Name[sr]. The modifier has to go first: it stands after the encoding, so
    // cutting at the dot would lose it.
    QString locale = localeName;
    QString modifier;
    if (const qsizetype at = locale.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = locale.mid(at + 1);
        locale.truncate(at);
    }
    if (const qsizetype dot = locale.indexOf(QLatin1Char('.')); dot >= 0)
        locale.truncate(dot);
    // These locales mean untranslated text, so no localised key is tried and the plain Name=
    // stands.
    if (locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX"))
        return {};
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    const bool hasCountry = locale.contains(QLatin1Char('_'));
    QStringList keys;
    if (hasCountry && !modifier.isEmpty())
        keys << locale + QLatin1Char('@') + modifier;
    if (hasCountry)
        keys << locale;
    if (!modifier.isEmpty())
        keys << language + QLatin1Char('@') + modifier;
    keys << language;
    for (QString &key : keys)
        key = QStringLiteral("Name[") + key + QLatin1Char(']');
    return keys;
}

// Escapes of string values: \s \n \t \r \\.
QString unescaped(const QString &value)
{
    if (!value.contains(QLatin1Char('\\')))
        return value;
    QString out;
    out.reserve(value.size());
    // One pass from left to right, in which each escape uses up both of its characters. A value of
    // two backslashes and an "n" thus becomes one backslash and an "n"; replacing the escapes one
    // kind after another could turn it into a newline.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        // Covers the escaped backslash; an unknown escape loses its backslash and keeps the
        // character.
        default:
            out += next;
        }
    }
    return out;
}

} // namespace

QHash<QString, QString> DesktopEntries::mainGroup(const QString &path)
{
    QFile file(path);
    QHash<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inMain = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The next group header after the main group ends the reading, so an action's Name= or
            // Icon= can't be mistaken for the application's.
            if (inMain)
                break;
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain)
            continue;
        // The first "=" splits the line, so a value may hold more of them: "Exec=env A=1 app"
        // gives the key "Exec" and the value "env A=1 app". A line without "=" or with nothing
        // before it is skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // The first of several equal keys wins.
        if (!keys.contains(key))
            keys.insert(key, unescaped(line.mid(eq + 1).trimmed()));
    }
    return keys;
}

DesktopEntries::DesktopEntries()
    : DesktopEntries(
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation), messagesLocale())
{ }

DesktopEntries::DesktopEntries(const QStringList &applicationDirs, const QString &localeName)
    : m_dirs(applicationDirs)
    , m_localeName(localeName)
{ }

// Const because lookups call it; it fills the mutable members without a lock, which is why the
// class belongs to one thread. Entries installed or removed after the scan go unnoticed by this
// object.
void DesktopEntries::ensureScanned() const
{
    if (m_scanned)
        return;
    m_scanned = true;
    const QStringList nameKeys = localisedKeys(m_localeName);
    // Ids already decided by a more important folder, whether visible or hidden.
    QSet<QString> seen;
    // A map, so that the entries come out in id order whatever order the folders list their files
    // in.
    std::map<QString, Entry> visible;
    for (const QString &dir : m_dirs) {
        // With the slash at its end, the length of root is exactly what has to be cut from a path
        // to get the part below the folder.
        const QString root = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
        QDirIterator it(root, { QStringLiteral("*.desktop") }, QDir::Files | QDir::Readable,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // With the root "/usr/share/applications/", the file
            // "/usr/share/applications/kde/foo.desktop" gives "kde/foo.desktop", then "kde/foo",
            // then the id "kde-foo".
            QString id = path.mid(root.size());
            id.chop(int(qstrlen(".desktop")));
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id))
                continue;
            // Noted before the entry is judged: an entry that is then left out as hidden, of
            // another type or nameless must still block the same id in later folders.
            seen.insert(id);
            const QHash<QString, QString> keys = mainGroup(path);
            if (keys.value(QStringLiteral("Hidden")) == QLatin1String("true")
                || keys.value(QStringLiteral("Type")) != QLatin1String("Application"))
                continue;
            Entry entry { id, keys.value(QStringLiteral("Name")), keys.value(QStringLiteral("Icon")),
                keys.value(QStringLiteral("StartupWMClass")) };
            // The keys run from most to least specific, so the first one with a non-empty name
            // wins. When none has one, the plain Name= set above remains.
            for (const QString &key : nameKeys) {
                if (const QString name = keys.value(key); !name.isEmpty()) {
                    entry.name = name;
                    break;
                }
            }
            if (entry.name.isEmpty())
                continue;
            visible.emplace(id, std::move(entry));
        }
    }
    m_entries.reserve(qsizetype(visible.size()));
    for (auto &[id, entry] : visible) {
        // The size before the append is the position the entry is about to get.
        m_byId.insert(id, m_entries.size());
        m_entries.append(std::move(entry));
    }
}

std::optional<DesktopEntries::Entry> DesktopEntries::forId(const QString &id) const
{
    ensureScanned();
    const auto it = m_byId.constFind(id);
    if (it == m_byId.cend())
        return std::nullopt;
    return m_entries.at(*it);
}

// This and the next two helpers don't scan by themselves: forWindow() calls ensureScanned() first.
// The linear search returns the lowest matching id, since the list is sorted.
std::optional<DesktopEntries::Entry> DesktopEntries::byStartupWmClass(const QString &wmClass) const
{
    if (wmClass.isEmpty())
        return std::nullopt;
    const auto it = std::find_if(m_entries.cbegin(), m_entries.cend(),
        [&](const Entry &entry) { return entry.startupWmClass == wmClass; });
    return it == m_entries.cend() ? std::nullopt : std::optional<Entry>(*it);
}

std::optional<DesktopEntries::Entry> DesktopEntries::byIdIgnoringCase(const QString &name) const
{
    if (name.isEmpty())
        return std::nullopt;
    // An exact id is preferred, so that of two ids differing only in case the one written like the
    // name is found.
    if (const auto exact = m_byId.constFind(name); exact != m_byId.cend())
        return m_entries.at(*exact);
    const auto it = std::find_if(m_entries.cbegin(), m_entries.cend(),
        [&](const Entry &entry) { return entry.id.compare(name, Qt::CaseInsensitive) == 0; });
    return it == m_entries.cend() ? std::nullopt : std::optional<Entry>(*it);
}

std::optional<DesktopEntries::Entry> DesktopEntries::byLastIdComponent(const QString &name) const
{
    if (name.isEmpty())
        return std::nullopt;
    const auto it = std::find_if(m_entries.cbegin(), m_entries.cend(), [&](const Entry &entry) {
        const qsizetype dot = entry.id.lastIndexOf(QLatin1Char('.'));
        // Ids without a dot are left to byIdIgnoringCase(), and one whose only dot comes first has
        // no component before it. "org.xfce.mousepad" compares "mousepad" with the name.
        return dot > 0 && QStringView(entry.id).mid(dot + 1).compare(name, Qt::CaseInsensitive) == 0;
    });
    return it == m_entries.cend() ? std::nullopt : std::optional<Entry>(*it);
}

// Goes from the surest evidence to the weakest and stops at the first hit. Within each step the
// class is tried before the instance name; an application id without an entry is no failure and
// falls through to them.
std::optional<DesktopEntries::Entry> DesktopEntries::forWindow(
    const QString &applicationId, const QString &instance, const QString &className) const
{
    ensureScanned();
    if (!applicationId.isEmpty()) {
        if (const auto it = m_byId.constFind(applicationId); it != m_byId.cend())
            return m_entries.at(*it);
    }
    if (auto entry = byStartupWmClass(className))
        return entry;
    if (auto entry = byStartupWmClass(instance))
        return entry;
    if (auto entry = byIdIgnoringCase(className))
        return entry;
    if (auto entry = byIdIgnoringCase(instance))
        return entry;
    if (auto entry = byLastIdComponent(className))
        return entry;
    return byLastIdComponent(instance);
}
