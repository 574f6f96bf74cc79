// The editor controller carrying out the lifecycle's outcomes in order, with a recording window
// and recording services: Save, Copy and Paste with their history, clipboard and paste steps, the
// failures that keep the window open, the discard prompt, keys, and late results.
#include "EditorController.h"
#include "EditorModel.h"
#include "EditorTestSupport.h"
#include "EditorWindowHost.h"
#include "EventWait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Event = EditorLifecycle::Event;

namespace {

// Every call the controller makes, in one list, so that the order across window, services and
// callbacks shows.
class RecordingHost final : public EditorWindowHost
{
public:
    // Keeps a reference to the caller's list, which has to outlive the host.
    explicit RecordingHost(QStringList &log)
        : m_log(log)
    { }

    void showSession(const QSize &picture, QScreen *) override
    {
        m_shown = true;
        m_log << u"show %1x%2"_s.arg(picture.width()).arg(picture.height());
    }
    // True from the first showSession() on and still true after hideWindow(): a hidden window is
    // kept, not gone.
    bool hasWindow() const override { return m_shown; }
    void hideWindow() override { m_log << u"hide"_s; }
    void activateWindow() override { m_log << u"activate"_s; }
    void showPrompt() override { m_log << u"prompt"_s; }
    void hidePrompt() override { m_log << u"prompt gone"_s; }
    bool isMenuOpen() const override { return false; }
    QWindow *window() const override { return nullptr; }

private:
    QStringList &m_log;
    bool m_shown = false;
};

// The services and callbacks write into the same `log` as the host, so a test can compare one list
// for both what happened and in which order.
class EditorControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::white);
        m_original = EditorTest::pictureClip('a');
        m_original.content = m_dir.filePath(u"original.png"_s);
        // A real file is needed: an unchanged picture is handed to the history by this path and
        // read from there.
        ASSERT_TRUE(picture.save(m_original.content));

        EditorServices services;
        services.showToast = [this](const QString &text) { log << u"toast "_s + text; };
        services.pasteAfterClose = [this](const QString &snippet) { log << u"paste "_s + snippet; };
        services.clipboardText = [this] { return clipboardText; };
        services.readFile = [this](const QString &path) -> std::optional<QByteArray> {
            // Stands for a file that cannot be read back; otherwise the real reader runs, so the
            // bytes a test sees come from the disk.
            if (unreadable)
                return std::nullopt;
            return EditorServices::defaultReadFile(path);
        };
        controller = std::make_unique<EditorController>(imagesDir(), model, host, services);
        // Logs the folder of the added file and the original's name: "add images from
        // original.png" means a newly stored render, another folder the original itself. An empty
        // addAnswer plays a history that refuses the picture.
        controller->addResult
            = [this](const QString &path, const ClipItem &original) -> std::optional<QUuid> {
            log << u"add "_s + QFileInfo(path).dir().dirName() + u" from "_s
                    + original.content.section(u'/', -1);
            addedPath = path;
            return addAnswer;
        };
        controller->writePNG = [this](const QByteArray &png) {
            log << u"write png"_s;
            written.append(png);
        };
        // Shortens the id to its first eight digits, which is why addAnswer appears as 11111111 in
        // the logs.
        controller->onClose = [this](std::optional<QUuid> id) {
            log << u"reopen panel on "_s + (id ? id->toString(QUuid::WithoutBraces).left(8) : u"none"_s);
        };
    }

    QString imagesDir() const { return m_dir.filePath(u"images"_s); }

    // Opens the original picture; with `changed`, draws an arrow on it.
    void open(bool changed = true)
    {
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::white);
        const AnnotationSession session(picture, AnnotationColors::red(), AnnotationSize::Medium);
        controller->send(Event::open(m_original, session));
        // This edit is what makes the session changed: finishing it then needs a render, and
        // closing it asks first.
        if (changed)
            model.lifecycle().edit([](AnnotationSession &s) { s.place(QPointF(10, 10), QPointF(90, 60)); });
        // Drops the entry of showing the window, so the tests' expected lists start with their own
        // steps.
        log.clear();
    }

    // Until the background render has answered and nothing is in flight.
    bool waitForFinish()
    {
        // The result is delivered through the event loop, so it has to run here. True at once if
        // nothing is in flight.
        return processUntil([this] { return !model.isFinishing(); }, 5000);
    }

    // Also empty when the folder does not exist yet, as before the first render.
    QStringList storedFiles() const { return QDir(imagesDir()).entryList({ u"*.png"_s }, QDir::Files); }

    QTemporaryDir m_dir;
    ClipItem m_original;
    QStringList log;
    EditorModel model;
    // Declared below `log`, whose reference it takes.
    RecordingHost host { log };
    std::unique_ptr<EditorController> controller;
    std::optional<QUuid> addAnswer = QUuid(u"{11111111-2222-3333-4444-555555555555}"_s);
    QString addedPath;
    QList<QByteArray> written;
    bool unreadable = false;
    QString clipboardText;
};

TEST_F(EditorControllerTest, OpeningShowsTheWindowForThePicture)
{
    // open() clears the log, so the one entry expected below is from the second opening; its size,
    // 300x200 against 120x80, tells the two apart.
    open(false);
    controller->send(Event::open(m_original,
        AnnotationSession(
            QImage(300, 200, QImage::Format_RGB32), AnnotationColors::red(), AnnotationSize::Small)));
    EXPECT_EQ(log, QStringList { u"show 300x200"_s })
        << "an unchanged session is replaced in the same window";
}

TEST_F(EditorControllerTest, SaveAddsTheRenderedPictureAndReopensThePanelOnIt)
{
    open();
    controller->finish(EditorExit::Save);
    EXPECT_TRUE(model.isFinishing()) << "the render runs in the background";
    ASSERT_TRUE(waitForFinish());
    // The history comes first, because the panel reopens on the id that it returns.
    EXPECT_EQ(log,
        (QStringList { u"add images from original.png"_s, u"toast Saved image"_s, u"hide"_s,
            u"reopen panel on 11111111"_s }));
    ASSERT_EQ(storedFiles().size(), 1);
    EXPECT_EQ(QFileInfo(addedPath).fileName(), storedFiles().first());
    const QImage stored(addedPath);
    EXPECT_EQ(stored.size(), QSize(120, 80));
    // The arrow runs from (10, 10) to (90, 60), so its middle lies at (50, 35).
    EXPECT_NE(stored.pixelColor(50, 35), QColor(Qt::white)) << "the arrow is burnt in";
    EXPECT_TRUE(written.isEmpty());
    EXPECT_FALSE(model.hasSession());
}

TEST_F(EditorControllerTest, CopyWritesTheStoredBytesOnceAndLeavesThePanelClosed)
{
    open();
    controller->finish(EditorExit::Copy);
    ASSERT_TRUE(waitForFinish());
    // No panel entry follows, and the toast comes after the window is hidden, whereas Save shows
    // its toast before.
    EXPECT_EQ(log,
        (QStringList {
            u"add images from original.png"_s, u"write png"_s, u"hide"_s, u"toast Copied “image”"_s }));
    ASSERT_EQ(written.size(), 1);
    QFile stored(addedPath);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The clipboard gets exactly the bytes of the file in the history.
    EXPECT_EQ(written.first(), stored.readAll());
}

TEST_F(EditorControllerTest, PasteWritesThenPastesOnceTheWindowIsHidden)
{
    open();
    controller->finish(EditorExit::Paste);
    ASSERT_TRUE(waitForFinish());
    // The picture is on the clipboard before the paste, which would otherwise insert whatever was
    // there earlier.
    EXPECT_EQ(log,
        (QStringList { u"add images from original.png"_s, u"write png"_s, u"hide"_s, u"paste “image”"_s }));
}

TEST_F(EditorControllerTest, AnUnchangedPictureIsCommittedAsItIsWithoutRendering)
{
    open(false);
    controller->finish(EditorExit::Save);
    // Checked without a wait, so the commit must happen within finish(). value(0) gives an empty
    // string for an empty log, which fails the comparison instead of stopping the program.
    EXPECT_EQ(log.value(0), u"add "_s + m_dir.path().section(u'/', -1) + u" from original.png"_s)
        << "committed at once";
    // The original's own path is handed on, and no second file is stored.
    EXPECT_EQ(addedPath, m_original.content);
    EXPECT_TRUE(storedFiles().isEmpty());
}

TEST_F(EditorControllerTest, FailuresKeepTheWindowWithTheSessionAndAToast)
{
    open();
    addAnswer.reset();
    controller->finish(EditorExit::Save);
    ASSERT_TRUE(waitForFinish());
    // No "hide" follows the refusal, so the drawing is still on screen and in the model.
    EXPECT_EQ(log, (QStringList { u"add images from original.png"_s, u"toast Couldn't save image"_s }));
    EXPECT_TRUE(model.hasSession());
    EXPECT_TRUE(model.lifecycle().areExitsAllowed()) << "the user can try again";

    // The stored file cannot be read back: neither the history nor the clipboard is touched.
    log.clear();
    // The history would accept again, so what fails next can only be the reading.
    addAnswer = QUuid::createUuid();
    unreadable = true;
    controller->finish(EditorExit::Copy);
    ASSERT_TRUE(waitForFinish());
    // Without an "add" entry: the file is read back before the history is told, so a failed Copy
    // leaves no clip behind.
    EXPECT_EQ(log, QStringList { u"toast Couldn't copy image"_s });
    EXPECT_TRUE(written.isEmpty());
    EXPECT_TRUE(model.hasSession());
}

TEST_F(EditorControllerTest, KeysAndTheCloseRequestGoThroughThePrompt)
{
    open();
    // Returns whether the controller used the key up; false lets it go on to other handlers.
    const auto press = [this](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return controller->handleKey(QKeyEvent(QEvent::KeyPress, key, modifiers));
    };
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_EQ(log, (QStringList { u"activate"_s, u"prompt"_s }));
    EXPECT_FALSE(press(Qt::Key_X)) << "a key the editor has no use for goes on";
    // With the prompt open, Escape answers it instead of asking again.
    EXPECT_TRUE(press(Qt::Key_Escape)) << "keeps editing";
    // Skips the two entries of the first Escape.
    EXPECT_EQ(log.mid(2), (QStringList { u"prompt gone"_s, u"activate"_s }));

    log.clear();
    // A close request leads to the same prompt as Escape, since the session is changed.
    controller->send(Event::close());
    EXPECT_TRUE(press(Qt::Key_Return)) << "discards";
    EXPECT_EQ(log,
        (QStringList {
            u"activate"_s, u"prompt"_s, u"prompt gone"_s, u"hide"_s, u"reopen panel on 00000000"_s }))
        << "the prompt is gone before the window hides";
}

// The text field's own paste would wait for the clipboard's owner: the paste shortcuts never reach
// it, and the controller hands it the clipboard's text as the program last read it.
TEST_F(EditorControllerTest, PasteKeysHandTheReadTextToTheTextBeingTyped)
{
    open(false);
    QStringList pasted;
    QObject::connect(
        &model, &EditorModel::textFieldPasteRequested, [&pasted](const QString &text) { pasted << text; });
    const auto press = [this](int key, Qt::KeyboardModifiers modifiers) {
        return controller->handleKey(QKeyEvent(QEvent::KeyPress, key, modifiers));
    };
    clipboardText = u"words"_s;
    EXPECT_TRUE(press(Qt::Key_V, Qt::ControlModifier)) << "no text is typed: the key goes nowhere";
    EXPECT_TRUE(pasted.isEmpty());

    // Placing with the text tool starts a text, and from then on the paste keys have a target.
    model.lifecycle().edit([](AnnotationSession &session) {
        session.chooseTool(AnnotationTool::Text);
        session.place(QPointF(20, 20));
    });
    ASSERT_TRUE(model.lifecycle().session()->editing());
    EXPECT_TRUE(press(Qt::Key_V, Qt::ControlModifier));
    EXPECT_TRUE(press(Qt::Key_Insert, Qt::ShiftModifier));
    EXPECT_EQ(pasted, (QStringList { u"words"_s, u"words"_s }));
    clipboardText.clear();
    // With nothing to paste the key is still used up, but no request goes out: the count stays at
    // 2.
    EXPECT_TRUE(press(Qt::Key_V, Qt::ControlModifier));
    EXPECT_EQ(pasted.size(), 2);
    EXPECT_FALSE(press(Qt::Key_V, Qt::NoModifier)) << "typing goes on to the field";
    EXPECT_EQ(log, QStringList()) << "nothing else happened";
}

TEST_F(EditorControllerTest, AResultForADiscardedSessionReopensNothing)
{
    open();
    controller->finish(EditorExit::Save);
    // Both events are sent before the event loop runs again, so the render's result finds its
    // session already discarded.
    controller->send(Event::close());
    controller->send(Event::confirmDiscard());
    log.clear();
    // The background work stores its file even so, which shows that the render did finish.
    ASSERT_TRUE(processUntil([this] { return !storedFiles().isEmpty(); }, 5000));
    // The file exists before the result is delivered; this gives the late result time to arrive
    // and be dropped.
    QTest::qWait(50);
    EXPECT_TRUE(log.isEmpty()) << log.join(u", "_s).toStdString();
    EXPECT_TRUE(addedPath.isEmpty());
}

TEST_F(EditorControllerTest, ColourAndSizeAreRememberedAlsoWhenTheEditIsRefused)
{
    open();
    // Opens the prompt, during which the session takes no edits.
    controller->send(Event::close());
    model.chooseColor(3);
    model.chooseSize(2);
    EXPECT_EQ(model.lifecycle().session()->color().id, u"red"_s) << "refused during the prompt";
    // QSettings objects with the same names share their values within a process, so the model's
    // writes are visible here without a sync.
    const QSettings settings(u"Quillbox"_s, u"Quillbox"_s);
    EXPECT_EQ(settings.value(u"editorColor"_s).toString(), u"blue"_s);
    EXPECT_EQ(settings.value(u"editorSize"_s).toString(), u"large"_s);
}

// The render works on the session as it was when Save was asked for, and its result closes the
// editor: an edit made meanwhile would be shown and then lost.
TEST_F(EditorControllerTest, EditsWaitUntilAFinishIsDone)
{
    open();
    // Selects the arrow at its starting point, so that Delete would have something to remove if it
    // got through.
    model.lifecycle().edit([](AnnotationSession &session) { session.select(QPointF(10, 10), 4); });
    ASSERT_TRUE(model.lifecycle().session()->selection());
    controller->finish(EditorExit::Save);
    ASSERT_TRUE(model.isFinishing());
    const auto press = [this](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return controller->handleKey(QKeyEvent(QEvent::KeyPress, key, modifiers));
    };
    // The keys count as used although they do nothing, so they do not reach another handler
    // either.
    EXPECT_TRUE(press(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_TRUE(press(Qt::Key_Delete));
    EXPECT_TRUE(press(Qt::Key_R));
    model.chooseTool(6);
    model.chooseColor(3);
    model.chooseSize(2);
    // Refers to the session inside the model, so it is used only before the finish closes the
    // editor.
    const AnnotationSession &session = *model.lifecycle().session();
    // Still the one arrow: neither undo nor delete took it away.
    EXPECT_EQ(session.annotations().size(), 1);
    // Neither the R key nor chooseTool(6) changed the tool.
    EXPECT_EQ(session.tool(), AnnotationTool::Arrow);
    EXPECT_EQ(session.color().id, u"red"_s);
    EXPECT_EQ(session.size(), AnnotationSize::Medium);
    const QSettings settings(u"Quillbox"_s, u"Quillbox"_s);
    EXPECT_EQ(settings.value(u"editorColor"_s).toString(), u"blue"_s) << "remembered all the same";
    EXPECT_EQ(settings.value(u"editorSize"_s).toString(), u"large"_s);

    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(log.last(), u"reopen panel on 11111111"_s);
}

// A key as the keyboard reports it: scanCode is its position and qtKey what the layout types
// there. The rows let the two disagree, so it shows which one decides.
struct TextKeyRow
{
    const char *name;
    quint32 scanCode;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    // What reached the field ("" for nothing), and whether the key was used up.
    const char *reached;
    bool used;
};

// On AZERTY the US Z key types W, the US W key Z, the US A key Q and the US Q key A: the text's
// editing shortcuts stay on the keys of the editor's own.
TEST_F(EditorControllerTest, TextShortcutsFollowKeyPositions)
{
    open(false);
    model.lifecycle().edit([](AnnotationSession &session) {
        session.chooseTool(AnnotationTool::Text);
        session.place(QPointF(20, 20));
    });
    ASSERT_TRUE(model.lifecycle().session()->editing());
    QStringList reached;
    // Commands and pastes go into one list, so a key that caused both, or the wrong one, would
    // fail its row.
    QObject::connect(
        &model, &EditorModel::textFieldCommandRequested, [&reached](EditorModel::TextCommand command) {
            // Turns the command into its enumerator's name, so that it can be compared with the
            // row's text.
            reached << QString::fromLatin1(
                QMetaEnum::fromType<EditorModel::TextCommand>().valueToKey(int(command)));
        });
    QObject::connect(&model, &EditorModel::textFieldPasteRequested,
        [&reached](const QString &text) { reached << u"Paste "_s + text; });
    clipboardText = u"words"_s;
    constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Position 52 types W on this layout yet undoes with Ctrl. Position 25 types Z, and Ctrl there
    // reaches nothing but is used up, so the field cannot run an undo of its own. With Alt added,
    // or without Ctrl, the key is left to the field.
    const TextKeyRow rows[] = {
        { "undo on the Z key", 52, Qt::Key_W, ctrl, "Undo", true },
        { "redo on the Z key", 52, Qt::Key_W, ctrl | Qt::ShiftModifier, "Redo", true },
        { "select all on the A key", 38, Qt::Key_Q, ctrl, "SelectAll", true },
        { "cut on the X key", 53, Qt::Key_X, ctrl, "Cut", true },
        { "copy on the C key", 54, Qt::Key_C, ctrl, "Copy", true },
        { "paste on the V key", 55, Qt::Key_V, ctrl, "Paste words", true },
        { "a typed Z elsewhere", 25, Qt::Key_Z, ctrl, "", true },
        { "a typed A elsewhere", 24, Qt::Key_A, ctrl, "", true },
        { "Alt with Ctrl is the field's", 52, Qt::Key_W, ctrl | Qt::AltModifier, "", false },
        { "a letter is typed", 52, Qt::Key_W, Qt::NoModifier, "", false },
    };
    for (const TextKeyRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Starts each row with an empty list, so a row's text is what its own key caused.
        reached.clear();
        // This constructor carries the native scan code; the native virtual key and modifiers stay
        // 0, so they cannot decide.
        const QKeyEvent event(QEvent::KeyPress, row.qtKey, row.modifiers, row.scanCode, 0, 0);
        EXPECT_EQ(controller->handleKey(event), row.used);
        EXPECT_EQ(reached.join(u", "_s), QString::fromLatin1(row.reached));
    }
    // The commands go out as requests to the field, so even the undo leaves the text open for
    // editing.
    EXPECT_TRUE(model.lifecycle().session()->editing()) << "the session itself is untouched";
    EXPECT_EQ(log, QStringList());
}

}
