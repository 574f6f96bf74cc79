/*
 * Runs the view model against a real JSON store in a temporary folder, while its desktop services
 * are lambdas that append to one log, so a test can check what happened and in which order. SetUp
 * creates only the store: a test adds its clips and then calls makeViewModel, or builds a view
 * model itself from recordingServices. The lambdas reach the log, the clock, the action labels and
 * the hooks through the fixture at call time, so a test may change these after the view model
 * exists. TearDown drops the view model before the store it was built on.
 */
#pragma once

#include "ClipListModel.h"
#include "FocusKeyCodec.h"
#include "HistoryStore.h"
#include "HistoryViewModel.h"
#include "QtPrinters.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// GoogleTest finds this overload by the argument's type and prints the key in its text form
// instead of raw bytes when an expectation fails.
inline void PrintTo(const FocusKey &key, std::ostream *os)
{
    *os << FocusKeyCodec::toString(key).toStdString();
}
// A target without a control key stands for the list itself.
inline void PrintTo(const PanelFocusTarget &target, std::ostream *os)
{
    *os << (target.controlKey() ? FocusKeyCodec::toString(*target.controlKey()).toStdString() : "list");
}

// A view model on a real store in a temporary folder, with every desktop service recorded into
// one event log ("text:…", "png:…", "file:…", "own", "toast:…", "paste:…", "close", "effect:…",
// "annotate:…", "release:…") and a fake smart-action catalogue: text and code clips offer three
// actions, other clips none.
class ViewModelFixture : public ::testing::Test
{
public:
    // A derived fixture that overrides this must call it before it adds clips, because `store` is
    // null until then.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        imagesFolder = m_dir.filePath(QStringLiteral("images"));
        QDir().mkpath(imagesFolder);
        store = std::make_unique<JSONHistoryStore>(
            m_dir.filePath(QStringLiteral("history.json")), 500, std::chrono::milliseconds(1000));
    }

    void TearDown() override
    {
        // The view model was built on a reference to the store, so it goes first. Both must be
        // gone before the fixture's members are destroyed, because m_dir is declared last and its
        // folder is therefore removed first.
        vm.reset();
        store.reset();
    }

    // Adds a clip to the store `clock` seconds after the previous one, so later clips list first.
    ClipItem add(ClipType type, const QString &content, std::optional<QString> sourceApp = std::nullopt,
        bool pinned = false)
    {
        // The `now` service reads the same clock, so the clip added last has age zero and the one
        // before it is ten seconds old.
        clock += 10;
        const ClipItem clip { QUuid::createUuid(), type, content, sourceApp, std::nullopt, clock, false };
        store->add(clip);
        if (pinned)
            store->togglePin(clip.id);
        // Returns the store's own record rather than the local clip, because togglePin changes
        // only the stored one and `clip` would still say unpinned.
        for (const ClipItem &stored : store->items()) {
            if (stored.id == clip.id)
                return stored;
        }
        return clip;
    }
    ClipItem addText(const QString &content, bool pinned = false)
    {
        return add(ClipType::Text, content, std::nullopt, pinned);
    }

    // A PNG file of `size` in the images folder.
    QString writePicture(const QString &name, QSize size = QSize(4, 3))
    {
        QImage image(size, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels; filling it gives the file defined content.
        image.fill(Qt::red);
        const QString path = QDir(imagesFolder).filePath(name);
        image.save(path, "PNG");
        return path;
    }

    // Writes to the temporary folder itself, not the images folder. The local QFile closes on
    // return, so the caller finds the bytes on disk.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

    // The lambdas capture the fixture, so the returned services must not be used after it is
    // destroyed. A test can still replace single members before it passes them to a view model.
    PanelServices recordingServices()
    {
        PanelServices services;
        services.writeText = [this](const QString &text) { log.append(QStringLiteral("text:") + text); };
        services.writeFile = [this](const QString &path) { log.append(QStringLiteral("file:") + path); };
        // The log takes only the byte count; a test that needs the image decodes lastPng.
        services.writePng = [this](const QByteArray &png) {
            lastPng = png;
            log.append(QStringLiteral("png:%1").arg(png.size()));
        };
        services.showToast = [this](const QString &text) { log.append(QStringLiteral("toast:") + text); };
        services.pasteAfterClose
            = [this](const QString &snippet) { log.append(QStringLiteral("paste:") + snippet); };
        // The effect is logged, not carried out. The hook runs after the entry is written, so it
        // can act in the middle of a sequence.
        services.performEffect = [this](const SmartActionEffect &effect, HistoryViewModel &) {
            log.append(QStringLiteral("effect:") + effect.payload);
            if (onEffect)
                onEffect(effect);
        };
        services.smartActions = [this](const ClipItem &clip) {
            // Counted before the type check, so a request for a clip without actions counts as
            // well.
            ++catalogueCalls;
            QList<SmartAction> actions;
            if (clip.type != ClipType::Text && clip.type != ClipType::Code)
                return actions;
            for (const QString &label : actionLabels) {
                // For the clip "first" the label "Minify JSON" gives the payload "Minify
                // JSON:first". Label and payload are captured by value because the action runs
                // after this loop has ended.
                const QString payload = label + QLatin1Char(':') + clip.content;
                actions.append({ label, [label, payload] {
                                    return SmartActionResult { { SmartActionEffect::Kind::Copy, payload },
                                        QStringLiteral("Ran ") + label };
                                } });
            }
            return actions;
        };
        services.now = [this] { return dateTimeFromReference(clock); };
        services.releasePictures = [this](const QList<ClipItem> &clips) {
            // File names only, since the temporary folder's path differs on each run.
            QStringList names;
            for (const ClipItem &clip : clips)
                names.append(QFileInfo(clip.content).fileName());
            log.append(QStringLiteral("release:") + names.join(QLatin1Char(',')));
            // Runs before the default release, so the hook sees the state the files were in until
            // then.
            if (onRelease)
                onRelease(clips);
            PanelServices::defaultReleasePictures(clips);
        };
        return services;
    }

    // Replaces any earlier view model, so a reference returned before is no longer valid. The
    // three callbacks are members of the view model and not part of the services: a test that
    // constructs its own has to set them itself if it wants "own", "close" or "annotate" entries.
    HistoryViewModel &makeViewModel()
    {
        vm = std::make_unique<HistoryViewModel>(*store, recordingServices());
        vm->markOwnChange = [this] { log.append(QStringLiteral("own")); };
        vm->onRequestClose = [this] { log.append(QStringLiteral("close")); };
        vm->onAnnotate = [this](const ClipItem &clip, const QImage &picture) {
            // Reads as annotate:p.png:4x3 for a picture p.png of the default size.
            log.append(QStringLiteral("annotate:%1:%2x%3")
                           .arg(QFileInfo(clip.content).fileName())
                           .arg(picture.width())
                           .arg(picture.height()));
        };
        return *vm;
    }

    // The clips left after filter and query, in list order.
    QStringList visibleContents() const
    {
        QStringList list;
        for (const ClipItem &clip : vm->visible())
            list.append(clip.content);
        return list;
    }
    // The clips regardless of the query, so a deletion can be told from a clip that is merely
    // filtered out.
    QStringList itemContents() const
    {
        QStringList list;
        for (const ClipItem &clip : vm->items())
            list.append(clip.content);
        return list;
    }
    // An empty string means no selection, but a selected clip with empty content reads the same.
    QString selectedContent() const
    {
        const std::optional<ClipItem> clip = vm->selectedItem();
        return clip ? clip->content : QString();
    }
    // Asks the store directly, so a test can check what was recorded and not only what the view
    // model reports.
    std::optional<ClipItem> stored(const QUuid &id) const
    {
        for (const ClipItem &clip : store->items()) {
            if (clip.id == id)
                return clip;
        }
        return std::nullopt;
    }
    // Any non-null picture, to see the QR preview cleared.
    static QImage somePicture()
    {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::black);
        return image;
    }

    // The position in this list is the action's index in the catalogue. Changing it affects the
    // next catalogue call, not actions already handed out.
    QStringList actionLabels { QStringLiteral("Pretty-print JSON"), QStringLiteral("Minify JSON"),
        QStringLiteral("Copy as QR code") };
    // Both hooks are empty by default and are tested before each call, so a test sets only the one
    // it needs.
    std::function<void(const SmartActionEffect &)> onEffect;
    std::function<void(const QList<ClipItem> &)> onRelease;
    QString imagesFolder;
    std::unique_ptr<JSONHistoryStore> store;
    std::unique_ptr<HistoryViewModel> vm;
    QStringList log;
    QByteArray lastPng;
    int catalogueCalls = 0;
    // Seconds since the reference date, in the same unit as a clip's date; add() moves it forward.
    double clock = 700000000;

private:
    QTemporaryDir m_dir;
};

inline const QString q1 = QString(QChar(0x201C));
inline const QString q2 = QString(QChar(0x201D));
// Wraps a text in the typographic double quotes U+201C and U+201D, not the ASCII ones.
inline QString quoted(const QString &text)
{
    return q1 + text + q2;
}
