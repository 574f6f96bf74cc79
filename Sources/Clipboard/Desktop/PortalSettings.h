#pragma once

#include <QDBusMessage>
#include <QString>
#include <QVariant>

// The XDG desktop portal's Settings interface, which the desktop's appearance and reduce-motion
// readers share.
namespace PortalSettings {

QString service();
QString path();
QString interface();

// A call of Read(namespace, key).
QDBusMessage readCall(const QString &settingsNamespace, const QString &key);
// A setting's value without the variants around it: Read() wraps it twice (ReadOne and the
// SettingChanged signal once).
QVariant unwrapped(QVariant value);

}
