#include "SmartActionRunner.h"

#include "FileRevealer.h"
#include "HistoryViewModel.h"
#include "ImageBlobs.h"
#include "LinkHost.h"
#include "LinkUrl.h"
#include "PageTitle.h"
#include "TextUnits.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace {

// The lines found in the picture; none when it could not be decoded.
using Recognition = std::optional<QStringList>;

QString markdownLink(const QString &label, const QString &link)
{
    return u'[' + label + u"]("_s + link + u')';
}

// Runs `work` on the thread pool and hands its result to `done` on the thread of `context`; not
// at all when the context is gone by then.
template <typename Work, typename Done> void runThen(QObject *context, Work work, Done done)
{
    auto *watcher = new QFutureWatcher<std::invoke_result_t<Work>>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), std::move(work)));
}

}

SmartActionRunner::SmartActionRunner(RunnerServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{ }

SmartActionRunner::~SmartActionRunner() = default;

void SmartActionRunner::perform(const SmartActionEffect &effect, HistoryViewModel &viewModel)
{
    Q_ASSERT(QThread::currentThread() == thread());
    switch (effect.kind) {
    case SmartActionEffect::Kind::Copy:
        writeText(effect.payload, viewModel);
        return;
    case SmartActionEffect::Kind::OpenURL:
        openLink(effect.payload);
        return;
    case SmartActionEffect::Kind::RevealInFinder:
        reveal(effect.payload);
        return;
    case SmartActionEffect::Kind::CopyFileToDesktop:
        copyToDesktop(effect.payload);
        return;
    case SmartActionEffect::Kind::RecognizeText:
        recognizeText(effect.payload, viewModel);
        return;
    case SmartActionEffect::Kind::CopyQRCode:
        copyQRCode(effect.payload, viewModel);
        return;
    case SmartActionEffect::Kind::CopyMarkdownLink:
        copyMarkdownLink(effect.payload, viewModel);
        return;
    }
}

void SmartActionRunner::writeText(const QString &text, HistoryViewModel &viewModel)
{
    if (m_services.writeText)
        m_services.writeText(text);
    // Comes after the write, so that the mark refers to the change just made.
    if (viewModel.markOwnChange)
        viewModel.markOwnChange();
}

void SmartActionRunner::showToast(const QString &text)
{
    if (m_services.showToast)
        m_services.showToast(text);
}

void SmartActionRunner::openLink(const QString &text)
{
    // The action's toast has announced the opening already; a failure takes its place.
    const std::optional<QUrl> url = LinkOpener::target(text);
    if (url && m_services.openLink && !m_services.openLink(*url))
        showToast(u"Couldn't open link"_s);
}

void SmartActionRunner::reveal(const QString &path)
{
    if (m_services.revealFile) {
        m_services.revealFile(path);
        return;
    }
    // One revealer serves all later calls; as a child it is deleted with the runner.
    if (!m_revealer)
        m_revealer = new FileRevealer(this);
    m_revealer->reveal(path);
}

void SmartActionRunner::copyToDesktop(const QString &path)
{
    // The action's toast has announced the save already; a failure takes its place. The source is
    // read as every reader of a stored picture reads it, a regular file directly inside the images
    // folder: a record may name a pipe, whose reading would never end, or any file elsewhere.
    const QString folder = m_services.desktopFolder ? m_services.desktopFolder() : QString();
    runThen(
        this,
        [path, folder] {
            QFile source;
            return ImageBlobs::openStored(source, path)
                && DesktopCopier::copy(source, QFileInfo(path).fileName(), folder).has_value();
        },
        [this](bool saved) {
            if (!saved)
                showToast(u"Couldn't save to Desktop"_s);
        });
}

void SmartActionRunner::recognizeText(const QString &path, HistoryViewModel &viewModel)
{
    // Only the header is read here; the decode runs with the recognition. Both open a stored
    // picture file only: a record may name a pipe or device, whose reading would never end.
    QFile header;
    if (!ImageBlobs::openStored(header, path) || !QImageReader(&header).canRead()) {
        showToast(u"Couldn't load image"_s);
        return;
    }
    const auto recognize = m_services.recognizeLines;
    const QPointer<HistoryViewModel> target(&viewModel);
    runThen(
        this,
        [path, recognize]() -> Recognition {
            QFile file;
            if (!ImageBlobs::openStored(file, path))
                return std::nullopt;
            QImageReader reader(&file);
            reader.setAutoTransform(true);
            const QImage picture = reader.read();
            if (picture.isNull())
                return std::nullopt;
            return recognize ? recognize(picture) : QStringList();
        },
        [this, target](const Recognition &lines) {
            if (!target)
                return;
            if (!lines) {
                showToast(u"Couldn't load image"_s);
                return;
            }
            if (lines->isEmpty()) {
                showToast(u"No text found"_s);
                return;
            }
            const QString text = lines->join(u'\n');
            writeText(text, *target);
            showToast(u"Copied "_s + QString::number(TextUnits::characterCount(text)) + u" chars of text"_s);
        });
}

void SmartActionRunner::copyQRCode(const QString &text, HistoryViewModel &viewModel)
{
    const QImage picture = m_services.makeQrCode ? m_services.makeQrCode(text.toUtf8()) : QImage();
    // A null picture (no bytes, or too many for a code) and a failed PNG encoding both end as
    // empty data, so one test covers them and the clipboard stays as it was.
    const QByteArray png = picture.isNull() ? QByteArray() : QrMaker::png(picture);
    if (png.isEmpty()) {
        showToast(u"Couldn't make QR code"_s);
        return;
    }
    if (m_services.writePng)
        m_services.writePng(png);
    if (viewModel.markOwnChange)
        viewModel.markOwnChange();
    // The preview gets the same picture that was encoded for the clipboard.
    viewModel.setQrPreview(picture);
    showToast(u"QR code copied · scan from preview"_s);
}

void SmartActionRunner::copyMarkdownLink(const QString &text, HistoryViewModel &viewModel)
{
    const std::optional<QUrl> url = LinkUrl::parsed(text);
    if (!url)
        return;
    const QString link = text.trimmed();
    const QString fallback = markdownLink(LinkHost::asWritten(link), link);
    const auto finish
        = [this, link, fallback](HistoryViewModel &target, const std::optional<QString> &title) {
              // Downloaded text headed for a terminal or a document: one line, no control characters.
              writeText(title ? markdownLink(PageTitle::cleaned(*title), link) : fallback, target);
              showToast(u"Copied Markdown link"_s);
          };
    if (!TitleFetcher::isWebUrl(*url)) {
        finish(viewModel, std::nullopt);
        return;
    }
    const QPointer<HistoryViewModel> target(&viewModel);
    const QPointer<SmartActionRunner> self(this);
    TitleFetcher::Done done = [self, target, finish](const std::optional<QString> &title) {
        if (self && target)
            finish(*target, title);
    };
    if (m_services.fetchTitle) {
        m_services.fetchTitle(*url, std::move(done));
        return;
    }
    if (!m_titles)
        m_titles = new TitleFetcher(TitleFetcher::defaultDeadline, this);
    m_titles->fetch(*url, std::move(done));
}
