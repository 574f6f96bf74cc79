#include "LoginItem.h"

#include "DesktopEntries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// The program's own desktop entry, bundled; its Exec= is replaced by the running program.
constexpr auto desktopEntryResource = ":/Quillbox/org.quillbox.Quillbox.desktop"_L1;

bool enable(QString *error)
{
    const QString path = LoginItem::entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = u"Could not create the folder "_s + QFileInfo(path).absolutePath();
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    file.write(LoginItem::entryText(QCoreApplication::applicationFilePath()).toUtf8());
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool disable(QString *error)
{
    QFile file(LoginItem::entryPath());
    if (!file.remove()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

}

namespace LoginItem {

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + u"/autostart/quillbox.desktop"_s;
}

bool isEnabled()
{
    const QString path = entryPath();
    return QFileInfo(path).isFile() && DesktopEntries::mainGroup(path).value(u"Hidden"_s) != "true"_L1;
}

bool toggle()
{
    QString error;
    const bool ok = isEnabled() ? disable(&error) : enable(&error);
    if (!ok)
        qWarning().noquote() << u"LoginItem toggle failed: "_s + error;
    return isEnabled();
}

QString quotedExec(const QString &program)
{
    // Inside the quotes ", `, $ and \ are escaped with a backslash; then the value as a whole is
    // escaped as a desktop-entry string (backslashes doubled, control characters as \n, \t, \r),
    // and % is doubled so that it is not taken for a field code.
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    QString value = u"\""_s;
    for (const QChar c : std::as_const(quoted)) {
        switch (c.unicode()) {
        case u'\\':
            value += u"\\\\"_s;
            break;
        case u'\n':
            value += u"\\n"_s;
            break;
        case u'\t':
            value += u"\\t"_s;
            break;
        case u'\r':
            value += u"\\r"_s;
            break;
        case u'%':
            value += u"%%"_s;
            break;
        default:
            value += c;
        }
    }
    return value + u'"';
}

QString entryText(const QString &program)
{
    QFile file(desktopEntryResource);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (QString &line : lines) {
        if (line.startsWith("Exec="_L1))
            line = u"Exec="_s + quotedExec(program);
    }
    return lines.join(u'\n');
}

}
