#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QDBusMessage;
class QDBusPendingCallWatcher;
class QDBusVariant;

// The desktop's light or dark appearance, which the editor's windows follow: the XDG desktop
// portal's org.freedesktop.appearance color-scheme (1 dark, 2 light), read without waiting for
// the portal and followed through its SettingChanged signal; where there is no portal or it has no
// preference, the GTK theme's name (XSETTINGS Net/ThemeName) from the given source. Main thread.
class DesktopAppearance : public QObject
{
    Q_OBJECT

public:
    // The GTK theme's name; none where there is no settings daemon.
    using ThemeNameSource = std::function<std::optional<QString>()>;

    // Decided by the theme's name until the portal answers.
    explicit DesktopAppearance(ThemeNameSource themeName, QDBusConnection bus = QDBusConnection::sessionBus(),
        QObject *parent = nullptr);

    bool isDark() const { return m_isDark; }
    // Reads the theme's name again, after the settings daemon announced a change.
    void reloadThemeName();

    // The portal's 1 is dark and 2 light; otherwise dark when the theme's name ends in "-dark",
    // in any case, else light.
    static bool isDark(std::optional<quint32> colorScheme, const std::optional<QString> &themeName);
    // The color-scheme in a reply to Read() or a SettingChanged value; none when it holds no uint32.
    static std::optional<quint32> colorSchemeOf(const QVariant &value);

Q_SIGNALS:
    void darkChanged();

private Q_SLOTS:
    void onSettingChanged(const QDBusMessage &message);

private:
    void onReadFinished(QDBusPendingCallWatcher *watcher);
    void setColorScheme(std::optional<quint32> colorScheme);
    void update();

    ThemeNameSource m_themeNameSource;
    std::optional<QString> m_themeName;
    std::optional<quint32> m_colorScheme;
    // A change signalled before the first read answered is newer than that answer.
    bool m_hasSeenChange = false;
    bool m_isDark = false;
};
