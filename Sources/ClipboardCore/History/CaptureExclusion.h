#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

// Recognises clipboard changes that their owner marks as concealed (a password), transient or
// generated automatically; such changes are never captured.
namespace CaptureExclusion {

// The format by which password managers mark a copy as concealed when its data is "secret".
inline constexpr QLatin1String passwordManagerHint("x-kde-passwordManagerHint");

// Reads the data of one clipboard format; called only for a format that is present. None when
// the data could not be read.
using FormatReader = std::function<std::optional<QByteArray>(const QString &format)>;

// True when `types` (the X11 target names on the clipboard) holds one of the three marker
// types, or passwordManagerHint whose data, read through `readFormat`, is "secret" or cannot be
// read (a secret is never taken for granted to be absent). Without a reader that hint alone
// excludes nothing.
bool excludes(const QStringList &types, const FormatReader &readFormat = {});

}
