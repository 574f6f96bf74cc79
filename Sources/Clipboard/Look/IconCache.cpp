/*
 * Resolves an application identifier in two stages: the installed lookup gives an Icon= value, and
 * iconForEntryValue() turns that into a picture. The shared cache starts without a lookup, so
 * setLookup() has to run before icon() can find anything in it. Results, null ones included, stay
 * in m_icons until the lookup is replaced.
 */
#include "IconCache.h"

#include "DesktopEntries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

using namespace Qt::StringLiterals;

IconCache::IconCache(IconNameLookup lookup)
    : m_lookup(std::move(lookup))
{ }

IconCache &IconCache::shared()
{
    static IconCache cache({});
    return cache;
}

void IconCache::setLookup(IconNameLookup lookup)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    m_lookup = std::move(lookup);
    // Null icons remembered under the previous lookup would otherwise hide what the new one can
    // find.
    m_icons.clear();
}

IconCache::IconNameLookup IconCache::lookupIn(const DesktopEntries &entries)
{
    // Captures a reference, not a copy, so the returned function dangles once the entries are
    // destroyed.
    return [&entries](const QString &bundleID) {
        const auto entry = entries.forId(bundleID);
        return entry ? entry->icon : QString();
    };
}

QIcon IconCache::icon(const QString &bundleID)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    if (bundleID.isEmpty())
        return {};
    if (const auto it = m_icons.constFind(bundleID); it != m_icons.constEnd())
        return *it;
    const QString value = m_lookup ? m_lookup(bundleID) : QString();
    const QIcon icon = value.isEmpty() ? QIcon() : iconForEntryValue(value);
    m_icons.insert(bundleID, icon);
    return icon;
}

QIcon IconCache::iconForEntryValue(const QString &value)
{
    if (QDir::isAbsolutePath(value))
        return QFileInfo(value).isFile() ? QIcon(value) : QIcon();
    if (QIcon themed = QIcon::fromTheme(value); !themed.isNull())
        return themed;
    // Icons outside any theme, from the freedesktop fallback folder.
    const QString name = QFileInfo(value).completeSuffix().isEmpty() ? value : QFileInfo(value).baseName();
    // The order decides: a PNG wins over an SVG or XPM of the same name.
    for (const QString &suffix : { u".png"_s, u".svg"_s, u".xpm"_s }) {
        const QString file
            = QStandardPaths::locate(QStandardPaths::GenericDataLocation, u"pixmaps/"_s + name + suffix);
        if (!file.isEmpty())
            return QIcon(file);
    }
    return {};
}
