/*
 * Decides whether animations should be left out by asking the portal first and the KDE
 * configuration files second. A source that cannot tell answers nullopt, which is what lets the
 * next one be tried; a definite false from the portal ends the search before a KDE file is opened.
 * The result is kept for the life of the process.
 */
#include "ReduceMotion.h"

#include "PortalSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// A portal that is not running is started by D-Bus activation; do not hold start-up for long.
constexpr int portalTimeoutMs = 1000;

// The value of `key` in `[group]` of an INI-style file, without KDE's [$e]-style key flags.
std::optional<QString> iniValue(const QString &path, QStringView group, QStringView key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream in(&file);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Drops both brackets before comparing, so "[KDE]" matches KDE, case included; another
            // header ends the group.
            inGroup = QStringView(line).mid(1, line.size() - 2) == group;
            continue;
        }
        if (!inGroup || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        QStringView name = QStringView(line).left(equals).trimmed();
        // "AnimationDurationFactor[$e]" is cut to "AnimationDurationFactor" before the comparison.
        if (const qsizetype flags = name.indexOf(u'['); flags >= 0)
            name = name.left(flags);
        if (name == key)
            return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

}

bool ReduceMotion::isOn()
{
    // The initializer runs once, so a preference changed later is not seen until the program
    // restarts.
    static const bool on = [] {
        if (const auto portal = fromPortal())
            return *portal;
        return fromKdeGlobals(kdeGlobalsFiles()).value_or(false);
    }();
    return on;
}

std::optional<bool> ReduceMotion::fromPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    const QDBusMessage reply
        = bus.call(PortalSettings::readCall(u"org.gnome.desktop.interface"_s, u"enable-animations"_s),
            QDBus::Block, portalTimeoutMs);
    // An error message, which is also what a timeout yields, counts as no answer.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return fromPortalReply(reply.arguments().constFirst());
}

std::optional<bool> ReduceMotion::fromPortalReply(const QVariant &reply)
{
    const QVariant value = PortalSettings::unwrapped(reply);
    // Checked before toBool(), which would also convert numbers and strings to an answer.
    if (value.userType() != QMetaType::Bool)
        return std::nullopt;
    // The key says whether animations are enabled.
    return !value.toBool();
}

std::optional<bool> ReduceMotion::fromKdeGlobals(const QStringList &files)
{
    for (const QString &path : files) {
        const auto value = iniValue(path, u"KDE", u"AnimationDurationFactor");
        if (!value)
            continue;
        // A value that is no number is passed over, and the next file is tried; "0" and "0.0" give
        // true, "0.5" gives false.
        bool ok = false;
        const double factor = value->toDouble(&ok);
        if (ok)
            return factor == 0;
    }
    return std::nullopt;
}

QStringList ReduceMotion::kdeGlobalsFiles()
{
    return QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation, u"kdeglobals"_s);
}
