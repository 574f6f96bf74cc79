#pragma once

#include "ClipItem.h"
#include "SmartActions.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class HistoryViewModel;

// Everything the history panel's view model asks of the world outside it, one function each, so
// that tests can record or replace any of them. The file, clock and catalogue functions default
// to the real ones; the desktop ones (clipboard, toast, paste, runner) are bound by the composition root.
// A function left empty is skipped.
struct PanelServices
{
    // Clipboard writes; each replaces the clipboard's contents with one representation.
    std::function<void(const QString &text)> writeText;
    std::function<void(const QString &path)> writeFile;
    std::function<void(const QByteArray &png)> writePng;
    // The clipboard's text as last read, which the panel's text fields paste; never waits for
    // the clipboard's owner.
    std::function<QString()> clipboardText;

    std::function<void(const QString &text)> showToast;
    // Pastes into the application in front once the panel has closed; `snippet` is quoted.
    std::function<void(const QString &snippet)> pasteAfterClose;
    // Carries out a smart action's effect; the view model has shown the action's toast.
    std::function<void(const SmartActionEffect &effect, HistoryViewModel &viewModel)> performEffect;

    std::function<QList<SmartAction>(const ClipItem &clip)> smartActions
        = [](const ClipItem &clip) { return SmartActions::actions(clip); };
    std::function<QDateTime()> now = &QDateTime::currentDateTimeUtc;
    std::function<bool(const QString &path)> fileExists = &defaultFileExists;
    // The whole of a picture clip's file; none when it cannot be read or is no stored picture
    // (ImageBlobs::storedPath()).
    std::function<std::optional<QByteArray>(const QString &path)> readFile = &defaultReadFile;
    // Deletes the picture files of the clips that left the history.
    std::function<void(const QList<ClipItem> &clips)> releasePictures = &defaultReleasePictures;

    static bool defaultFileExists(const QString &path);
    static std::optional<QByteArray> defaultReadFile(const QString &path);
    static void defaultReleasePictures(const QList<ClipItem> &clips);
};
