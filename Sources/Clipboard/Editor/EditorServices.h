#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QImage;

// What the editor controller asks of the world outside the editor, one function each, so that
// tests can record or replace any of them. The file functions default to the real ones; the
// toast, the paste and the clipboard's text are bound by the composition root. A function left
// empty is skipped.
struct EditorServices
{
    std::function<void(const QString &text)> showToast;
    // Pastes into the application in front once the editor window has gone; `snippet` is quoted.
    std::function<void(const QString &snippet)> pasteAfterClose;
    // The clipboard's text as last read, which the text field pastes; never waits for the
    // clipboard's owner.
    std::function<QString()> clipboardText;

    std::function<bool(const QString &path)> fileExists = &defaultFileExists;
    // The whole file; none when it cannot be read.
    std::function<std::optional<QByteArray>(const QString &path)> readFile = &defaultReadFile;
    // Stores a finished picture as a PNG file in the folder and returns its path. Runs on a
    // worker thread.
    std::function<std::optional<QString>(const QImage &picture, const QString &folder)> storePicture
        = &defaultStorePicture;

    static bool defaultFileExists(const QString &path);
    static std::optional<QByteArray> defaultReadFile(const QString &path);
    static std::optional<QString> defaultStorePicture(const QImage &picture, const QString &folder);
};
