#pragma once

#include <QStringList>
#include <QVariant>
#include <optional>

// The desktop's "reduce motion" preference, read once: GNOME's enable-animations through the
// XDG desktop portal's Settings interface, else KDE's AnimationDurationFactor of 0 in kdeglobals,
// else off. Qt has no such setting of its own.
class ReduceMotion
{
public:
    // The setting as read on the first call (which may wait up to a second for the portal).
    static bool isOn();

    // What the portal says: nullopt when there is no session bus, no portal or no such key.
    static std::optional<bool> fromPortal();
    // The portal's reply to Read(), a variant holding a variant holding a bool (older portals
    // wrap it twice); nullopt when it holds no bool.
    static std::optional<bool> fromPortalReply(const QVariant &reply);
    // The first kdeglobals file that sets [KDE] AnimationDurationFactor decides; nullopt when
    // none does.
    static std::optional<bool> fromKdeGlobals(const QStringList &files);
    // The kdeglobals files, most important first (XDG_CONFIG_HOME, then XDG_CONFIG_DIRS).
    static QStringList kdeGlobalsFiles();
};
