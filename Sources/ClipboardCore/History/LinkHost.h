#pragma once

#include <QString>

// The host of a link as the user wrote it, shared by the toasts' short labels and the link's
// "Copy domain" action.
namespace LinkHost {

// The host of `link` (trimmed, read by LinkUrl) as written ("WWW.Example.COM", "xn--bcher-kva.de";
// an IPv6 literal without its brackets), or `link` itself when it does not parse as a URL or names
// no host. QUrl::host() would lower-case it and decode an IDNA name.
QString asWritten(const QString &link);

}
