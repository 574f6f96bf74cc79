#pragma once

// The whole panel view on a real store in a temporary folder, for the tests of its right half:
// desktop services recorded into `log` ("text:…", "toast:…", "effect:…", "paste:…", "close") and,
// when `actionLabels` is set, a catalogue of those actions for every clip.

#include "ClipItem.h"
#include "FocusKeyCodec.h"
#include "HistoryStore.h"
#include "HistoryViewModel.h"
#include "QmlTheme.h"
#include "QtPrinters.h"
#include "QuillboxQml.h"
#include "SoonChecks.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class PreviewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Tests compare formatted text such as "20,000 characters" and "2.5 kB", so the separators
        // must not depend on the machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        store = std::make_unique<JSONHistoryStore>(
            m_dir.filePath(QStringLiteral("history.json")), 500, std::chrono::milliseconds(1000));
    }

    void TearDown() override
    {
        // The item goes first because its bindings use the engine and the view model, and the view
        // model was built on the store. Without open() these are all null and nothing happens
        // here.
        delete root;
        window.reset();
        engine.reset();
        vm.reset();
        store.reset();
        QLocale::setDefault(QLocale::system());
    }

    // A clip copied `age` seconds ago.
    ClipItem add(ClipType type, const QString &content, double age = 60, bool pinned = false,
        std::optional<QString> sourceApp = QStringLiteral("Kate"))
    {
        // Ages count back from the present: the default 60 gives a clip one minute old, and a
        // smaller age makes a newer clip.
        const double now = referenceSeconds(QDateTime::currentDateTimeUtc());
        const ClipItem clip { QUuid::createUuid(), type, content, sourceApp, std::nullopt, now - age, false };
        store->add(clip);
        // The pin is set in the store by id, so the returned clip is still the copy made before
        // pinning.
        if (pinned)
            store->togglePin(clip.id);
        // Before open() there is no view model to refresh.
        if (vm)
            vm->refresh();
        return clip;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A picture with a sky, a sun and hills, for the eye.
    QString writePicture(const QString &name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, size.height());
        sky.setColorAt(0, QColor(0x2b, 0x5f, 0xa8));
        sky.setColorAt(1, QColor(0xf3, 0xa8, 0x6b));
        painter.fillRect(image.rect(), sky);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xff, 0xe0, 0x8a));
        // For 1600 x 1000 the sun is centred at (1120, 400) with a radius of 150.
        painter.drawEllipse(
            QPointF(size.width() * 0.7, size.height() * 0.4), size.height() * 0.15, size.height() * 0.15);
        painter.setBrush(QColor(0x1d, 0x3b, 0x3a));
        painter.drawPolygon(
            QPolygonF({ QPointF(0, size.height()), QPointF(size.width() * 0.4, size.height() * 0.55),
                QPointF(size.width(), size.height() * 0.8), QPointF(size.width(), size.height()) }));
        // The painter must let go of the image before it is saved.
        painter.end();
        const QString file = path(name);
        image.save(file, "PNG");
        return file;
    }

    // Entries land in `log` in call order, so a test can compare the whole list: clicking the
    // "URL-decode" chip on the clip "{}" gives "toast:Ran URL-decode", then
    // "effect:URL-decode:{}".
    PanelServices services()
    {
        PanelServices services;
        services.writeText = [this](const QString &text) { log.append(QStringLiteral("text:") + text); };
        services.writeFile = [this](const QString &file) { log.append(QStringLiteral("file:") + file); };
        services.writePng = [this](const QByteArray &) { log.append(QStringLiteral("png")); };
        services.showToast = [this](const QString &text) { log.append(QStringLiteral("toast:") + text); };
        services.pasteAfterClose
            = [this](const QString &snippet) { log.append(QStringLiteral("paste:") + snippet); };
        services.performEffect = [this](const SmartActionEffect &effect, HistoryViewModel &) {
            log.append(QStringLiteral("effect:") + effect.payload);
        };
        services.releasePictures = [](const QList<ClipItem> &) {};
        // Decided once, when open() calls this: labels must be set before then for a catalogue to
        // exist.
        if (!actionLabels.isEmpty()) {
            services.smartActions = [this](const ClipItem &clip) {
                QList<SmartAction> actions;
                for (const QString &label : actionLabels) {
                    const QString payload = label + QLatin1Char(':') + clip.content;
                    // The inner function captures label and payload by value, as it runs after
                    // this loop has ended.
                    actions.append({ label, [label, payload] {
                                        return SmartActionResult { { SmartActionEffect::Kind::Copy, payload },
                                            QStringLiteral("Ran ") + label };
                                    } });
                }
                return actions;
            };
        }
        return services;
    }

    // Loads the panel in a window as the composition root does, and opens it.
    void open(QSize size = QSize(620, 540))
    {
        // Created before the component, which receives it as an initial property and so has it
        // when its bindings are first evaluated.
        vm = std::make_unique<HistoryViewModel>(*store, services());
        vm->onRequestClose = [this] { log.append(QStringLiteral("close")); };
        engine = std::make_unique<QQmlEngine>();
        QuillboxQml::prepareEngine(*engine);
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc:/Quillbox/qml/PanelView.qml")));
        // ASSERT_* leaves by a plain return, so this method has to stay void.
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        root = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { QStringLiteral("viewModel"), QVariant::fromValue(vm.get()) } }));
        ASSERT_NE(root, nullptr) << component.errorString().toStdString();
        engine->singletonInstance<QmlTheme *>(qmlTypeId("Quillbox", 1, 0, "Theme"))->setReduceMotion(true);
        // This sets the visual parent only; the window does not own the item, hence the delete in
        // TearDown().
        root->setParentItem(window->contentItem());
        root->setSize(size);
        root->setFocus(true);
        vm->panelWillShow(std::nullopt);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Gives the event loop time for queued work before the test looks at the panel.
        QTest::qWait(30);
    }

    // Waits briefly after selecting; a test that needs the state before delayed updates calls
    // setSelectedID() itself.
    void select(const ClipItem &clip)
    {
        vm->setSelectedID(clip.id);
        QTest::qWait(20);
    }

    static void collect(QQuickItem *item, QList<QQuickItem *> &out)
    {
        // Parent before children, depth first: this is the tree order that item() and texts() rely
        // on.
        out.append(item);
        for (QQuickItem *child : item->childItems())
            collect(child, out);
    }
    QList<QQuickItem *> itemsBelow(QQuickItem *item) const
    {
        QList<QQuickItem *> out;
        if (item)
            collect(item, out);
        return out;
    }
    // The first visible item of that name below `under` (the whole panel by default).
    QQuickItem *item(const QString &name, QQuickItem *under = nullptr) const
    {
        for (QQuickItem *candidate : itemsBelow(under ? under : root)) {
            // isVisible() is also false when an ancestor is hidden, but true for an item merely
            // scrolled out of view.
            if (candidate->objectName() == name && candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }
    QString text(const QString &name) const
    {
        QQuickItem *found = item(name);
        // A missing item and an empty text look the same here; use item() to tell them apart.
        return found ? found->property("text").toString() : QString();
    }
    // The visible texts below `under`, in tree order.
    QStringList texts(QQuickItem *under) const
    {
        QStringList list;
        for (QQuickItem *candidate : itemsBelow(under)) {
            // Matching by class name avoids Qt's private headers.
            if ((candidate->inherits("QQuickText") || candidate->inherits("QQuickTextEdit"))
                && candidate->isVisible())
                list.append(candidate->property("text").toString());
        }
        return list;
    }
    QRectF frame(QQuickItem *of) const
    {
        // The root fills the window from its origin, so these coordinates also serve as click
        // positions.
        return of ? of->mapRectToItem(root, QRectF(0, 0, of->width(), of->height())) : QRectF();
    }
    QQuickItem *pane() const { return item(QStringLiteral("previewArea")); }

    // The reported frame of a focus key, none while it reports none.
    std::optional<QRectF> frameOf(const QString &key) const
    {
        const std::optional<FocusKey> wanted = FocusKeyCodec::fromString(key);
        for (const auto &[frameKey, rect] : vm->frames()) {
            // A key that does not parse leaves `wanted` empty, which equals no frame's key.
            if (frameKey == wanted)
                return rect;
        }
        return std::nullopt;
    }
    QStringList reportedKeys(FocusKey::Kind kind) const
    {
        QStringList keys;
        for (const auto &[key, rect] : vm->frames()) {
            if (key.kind() == kind)
                keys.append(FocusKeyCodec::toString(key));
        }
        return keys;
    }

    // The press goes to the window, so whichever item lies at that point receives it.
    void click(const QPointF &at) { QTest::mouseClick(window.get(), Qt::LeftButton, {}, at.toPoint()); }
    void click(QQuickItem *target)
    {
        ASSERT_NE(target, nullptr);
        click(frame(target).center());
    }
    QQuickItem *searchInput() const { return item(QStringLiteral("searchInput")); }

    // Hands the key straight to the view model, past the window and QML, and returns its answer;
    // type() takes the route through the window.
    bool key(PanelKey::Code code, bool command = false, const QString &characters = {})
    {
        PanelKey key;
        key.code = code;
        key.command = command;
        key.characters = characters;
        return vm->handleKey(key);
    }

    // Types ASCII text as key presses into the window's focused item.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(window.get(), c.toLatin1());
    }

    void saveShot(const QString &name)
    {
        const QString folder = QStringLiteral(QUILLBOX_ARTIFACTS_DIR);
        QDir().mkpath(folder);
        // EXPECT rather than ASSERT: a failed save fails the test but lets it run on.
        EXPECT_TRUE(window->grabWindow().save(QDir(folder).filePath(name)));
    }

    QStringList actionLabels;
    std::unique_ptr<JSONHistoryStore> store;
    std::unique_ptr<HistoryViewModel> vm;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    // Owned here and null until open(), so searches before that find nothing.
    QQuickItem *root = nullptr;
    QStringList log;

private:
    // Declared last, so destroyed first among the members; TearDown() has already closed the store
    // by then.
    QTemporaryDir m_dir;
};
