/*
 * Keeps one light-or-dark flag from two stored inputs, the portal's color scheme and the theme's
 * name. The constructor sets the flag from the name alone, then subscribes and asks the portal
 * without blocking. The portal's answer and its later signals both go through colorSchemeOf() and
 * setColorScheme(), and a reloaded name joins them in update(), which recomputes the flag from
 * both inputs and signals only when it flips.
 */
#include "DesktopAppearance.h"

#include "PortalSettings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace {

QString appearanceNamespace()
{
    return u"org.freedesktop.appearance"_s;
}

QString colorSchemeKey()
{
    return u"color-scheme"_s;
}

}

DesktopAppearance::DesktopAppearance(ThemeNameSource themeName, QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_themeNameSource(std::move(themeName))
{
    m_themeName = m_themeNameSource ? m_themeNameSource() : std::nullopt;
    m_isDark = isDark(std::nullopt, m_themeName);
    if (!bus.isConnected())
        return;
    // Subscribed before reading, so that no change falls between the two.
    bus.connect(PortalSettings::service(), PortalSettings::path(), PortalSettings::interface(),
        u"SettingChanged"_s, this, SLOT(onSettingChanged(QDBusMessage)));
    auto *watcher = new QDBusPendingCallWatcher(
        bus.asyncCall(PortalSettings::readCall(appearanceNamespace(), colorSchemeKey())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopAppearance::onReadFinished);
}

void DesktopAppearance::onReadFinished(QDBusPendingCallWatcher *watcher)
{
    // Deferred, since the watcher is still emitting finished() here.
    watcher->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *watcher;
    // After an error the scheme stays unset, so the theme's name goes on deciding.
    if (reply.isError() || m_hasSeenChange)
        return;
    setColorScheme(colorSchemeOf(QVariant::fromValue(reply.value())));
}

void DesktopAppearance::onSettingChanged(const QDBusMessage &message)
{
    // (namespace, key, value); the value arrives as a QDBusVariant.
    const QVariantList arguments = message.arguments();
    if (arguments.size() != 3 || arguments.at(0).toString() != appearanceNamespace()
        || arguments.at(1).toString() != colorSchemeKey())
        return;
    // Set even when the value holds no uint32: that too is newer than the first read, and it
    // clears the stored scheme.
    m_hasSeenChange = true;
    setColorScheme(colorSchemeOf(arguments.at(2)));
}

void DesktopAppearance::reloadThemeName()
{
    m_themeName = m_themeNameSource ? m_themeNameSource() : std::nullopt;
    update();
}

void DesktopAppearance::setColorScheme(std::optional<quint32> colorScheme)
{
    m_colorScheme = colorScheme;
    update();
}

void DesktopAppearance::update()
{
    const bool dark = isDark(m_colorScheme, m_themeName);
    if (dark == m_isDark)
        return;
    m_isDark = dark;
    Q_EMIT darkChanged();
}

bool DesktopAppearance::isDark(std::optional<quint32> colorScheme, const std::optional<QString> &themeName)
{
    // An empty optional equals neither number, so none, 0 or 3 falls through to the theme's name:
    // 0 with "Adwaita-dark" is dark.
    if (colorScheme == 1u)
        return true;
    if (colorScheme == 2u)
        return false;
    return themeName && themeName->endsWith(u"-dark"_s, Qt::CaseInsensitive);
}

std::optional<quint32> DesktopAppearance::colorSchemeOf(const QVariant &value)
{
    const QVariant scheme = PortalSettings::unwrapped(value);
    // The type must match exactly: a signed 1 counts as none, not as dark.
    if (scheme.userType() != QMetaType::UInt)
        return std::nullopt;
    return scheme.toUInt();
}
