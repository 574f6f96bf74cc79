#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

struct xcb_connection_t;

// The desktop's XSETTINGS: the settings daemon owns the selection _XSETTINGS_S<screen> and keeps
// every setting in the _XSETTINGS_SETTINGS property of the owner's window. Read on demand; off
// X11 or without a settings daemon every read gives none. Main thread.
class XSettings : public QAbstractNativeEventFilter
{
public:
    // The connection of the running QGuiApplication when it runs on xcb.
    XSettings();
    // A connection of the caller's own, which it keeps open while this object lives; watch()
    // needs Qt's.
    XSettings(xcb_connection_t *connection, int screen);
    ~XSettings() override;

    // Net/ThemeName: the name of the GTK theme.
    std::optional<QString> themeName() const;

    // Calls `onChange` each time the settings daemon that runs now changes its settings (a
    // daemon started later is not watched). Once; nothing off X11 or without a daemon.
    void watch(std::function<void()> onChange);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    // The string setting `name` of an _XSETTINGS_SETTINGS value; none when it is absent, of
    // another type, or the value is malformed.
    static std::optional<QString> stringSetting(const QByteArray &settings, QByteArrayView name);

private:
    std::optional<quint32> owner() const;
    std::optional<QByteArray> settings() const;

    xcb_connection_t *m_connection = nullptr;
    quint32 m_selection = 0;
    quint32 m_property = 0;
    // The watched daemon's window, and what to call when its settings change.
    quint32 m_watched = 0;
    std::function<void()> m_onChange;
};
