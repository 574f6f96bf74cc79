#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

// Recognises clipboard changes that their owner marks as concealed (a password), transient or
// generated automatically; such changes are never captured.
namespace CaptureExclusion {

// Reads the data of one clipboard format; called only for a format that is present.
using FormatReader = std::function<QByteArray(const QString &format)>;

// True when `types` (the X11 target names on the clipboard) holds one of the three marker
// types, or the password managers' "x-kde-passwordManagerHint" whose data, read through
// `readFormat`, is "secret". Without a reader that hint alone excludes nothing.
bool excludes(const QStringList &types, const FormatReader &readFormat = {});

}
