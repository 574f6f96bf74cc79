/*
 * Gives the panel's service functions their real bodies: static defaults for files and pictures,
 * and desktop(), which binds the clipboard, toast, paste and runner objects. Each bound function
 * passes its arguments straight on and takes no ownership of its object.
 */
#include "PanelServices.h"

#include "HistoryViewModel.h"
#include "ImageBlobs.h"
#include "PasteService.h"
#include "SmartActionRunner.h"
#include "SystemClipboard.h"
#include "ToastPresenter.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

bool PanelServices::defaultFileExists(const QString &path)
{
    // Follows symbolic links, so a dangling link counts as gone.
    return !path.isEmpty() && QFileInfo::exists(path);
}

std::optional<QByteArray> PanelServices::defaultReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll() returns what it got before a failure, so without this check a cut-off picture
    // would pass for a whole one. An empty file is no failure and gives empty bytes.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

void PanelServices::defaultReleasePictures(const QList<ClipItem> &clips)
{
    ImageBlobs::release(clips);
}

PanelServices PanelServices::desktop(
    SystemClipboard *clipboard, ToastPresenter *toasts, PasteService *paste, SmartActionRunner *runner)
{
    // The default member initialisers have already filled in the file, clock and catalogue
    // functions.
    PanelServices services;
    // A QPointer turns null when its object is destroyed, so a function called after that, or
    // bound to a null argument, does nothing.
    const QPointer<SystemClipboard> weakClipboard(clipboard);
    const QPointer<ToastPresenter> weakToasts(toasts);
    const QPointer<PasteService> weakPaste(paste);
    const QPointer<SmartActionRunner> weakRunner(runner);
    services.writeText = [weakClipboard](const QString &text) {
        if (weakClipboard)
            weakClipboard->writeText(text);
    };
    services.writeFile = [weakClipboard](const QString &path) {
        if (weakClipboard)
            weakClipboard->writeFile(path);
    };
    services.writePng = [weakClipboard](const QByteArray &png) {
        if (weakClipboard)
            weakClipboard->writePng(png);
    };
    services.showToast = [weakToasts](const QString &text) {
        if (weakToasts)
            weakToasts->show(text);
    };
    services.pasteAfterClose = [weakPaste](const QString &snippet) {
        if (weakPaste)
            weakPaste->pasteAfterClose(snippet);
    };
    services.performEffect = [weakRunner](const SmartActionEffect &effect, HistoryViewModel &viewModel) {
        if (weakRunner)
            weakRunner->perform(effect, viewModel);
    };
    return services;
}
