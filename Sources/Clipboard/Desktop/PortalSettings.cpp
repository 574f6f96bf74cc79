/*
 * Builds the D-Bus call that reads one desktop setting and strips the wrapping from the value that
 * comes back; sending the call is left to the caller.
 */
#include "PortalSettings.h"

#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace PortalSettings {

QString service()
{
    return u"org.freedesktop.portal.Desktop"_s;
}

QString path()
{
    return u"/org/freedesktop/portal/desktop"_s;
}

QString interface()
{
    return u"org.freedesktop.portal.Settings"_s;
}

QDBusMessage readCall(const QString &settingsNamespace, const QString &key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service(), path(), interface(), u"Read"_s);
    call << settingsNamespace << key;
    return call;
}

QVariant unwrapped(QVariant value)
{
    // Peels by type, not by a fixed count, so a bare, singly or doubly wrapped value ends the
    // same.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

}
