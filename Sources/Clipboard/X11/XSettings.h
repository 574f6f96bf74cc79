#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

struct xcb_connection_t;

// The desktop's XSETTINGS: the settings daemon owns the selection _XSETTINGS_S<screen> and keeps
// every setting in the _XSETTINGS_SETTINGS property of the owner's window. Read on demand; off
// X11 or without a settings daemon every read gives none. Main thread.
class XSettings
{
public:
    // The connection of the running QGuiApplication when it runs on xcb.
    XSettings();
    // A connection of the caller's own, which it keeps open while this object lives.
    XSettings(xcb_connection_t *connection, int screen);

    // Net/ThemeName: the name of the GTK theme.
    std::optional<QString> themeName() const;

    // The string setting `name` of an _XSETTINGS_SETTINGS value; none when it is absent, of
    // another type, or the value is malformed.
    static std::optional<QString> stringSetting(const QByteArray &settings, QByteArrayView name);

private:
    std::optional<QByteArray> settings() const;

    xcb_connection_t *m_connection = nullptr;
    int m_screen = 0;
};
