#pragma once

#include "DesktopCopier.h"
#include "LinkOpener.h"
#include "QrMaker.h"
#include "TextRecognizer.h"
#include "TitleFetcher.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Everything the smart-action runner asks of the desktop, one function each, so that tests can
// record or replace any of them. The clipboard and toast functions are bound by the composition
// root; the others default to the real ones. A function left empty is skipped, except
// revealFile and fetchTitle: left empty, the runner uses a FileRevealer on the session bus and a
// TitleFetcher of its own.
struct RunnerServices
{
    // Each replaces the clipboard's contents with one representation.
    std::function<void(const QString &text)> writeText;
    std::function<void(const QByteArray &png)> writePng;
    std::function<void(const QString &text)> showToast;

    // False when the link could not be handed to a program.
    std::function<bool(const QUrl &url)> openLink = &LinkOpener::open;
    std::function<void(const QString &path)> revealFile;
    std::function<QString()> desktopFolder = &DesktopCopier::desktopFolder;
    // Runs on a worker thread, so it must be thread-safe.
    std::function<QStringList(const QImage &picture)> recognizeLines = &TextRecognizer::lines;
    std::function<QImage(const QByteArray &bytes)> makeQrCode = &QrMaker::picture;
    // Answers once, later, on the main thread (TitleFetcher::fetch).
    std::function<void(const QUrl &url, TitleFetcher::Done done)> fetchTitle;
};
