// The real program's annotation editor on a private X session with a window manager, used as a
// person would: a picture copied in another program, the panel, Ctrl+E, strokes with the mouse and
// a typed text, then Save, Paste into the application in front, and a discarded session.

#include "KeyTargetWindow.h"
#include "PasteXTestSupport.h"
#include "QtPrinters.h"
#include "QuillboxE2E.h"
#include "X11Windows.h"
#include "XStack.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

using E2E::key;
using E2E::xdotool;

// The editor's window when it is on screen: the program's managed window titled "Annotate".
quint32 editorWindow()
{
    const QString found
        = session().run(u"xdotool"_s, { u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^Annotate$"_s });
    return found.split(u'\n', Qt::SkipEmptyParts).value(0).toUInt();
}

bool isPanelVisible()
{
    return E2E::visiblePanel() != 0;
}

// A property's values as xprop prints them ("NAME(TYPE) = a, b" or "NAME(WINDOW): window id # a, b").
QStringList property(const QStringList &target, const QString &name)
{
    const QString line = session().run(u"xprop"_s, target + QStringList { name }).trimmed();
    const qsizetype at = std::max(line.indexOf(u" = "_s), line.indexOf(u" # "_s));
    return at < 0 ? QStringList() : line.mid(at + 3).split(u", "_s);
}
QStringList windowProperty(quint32 window, const QString &name)
{
    return property({ u"-id"_s, QString::number(window) }, name);
}

// The window manager's work area of the current workspace.
QRect workArea()
{
    const QStringList values = property({ u"-root"_s }, u"_NET_WORKAREA"_s);
    return values.size() < 4
        ? QRect()
        : QRect(values[0].toInt(), values[1].toInt(), values[2].toInt(), values[3].toInt());
}

// The window's position in the window manager's stacking order, bottom first; -1 when not listed.
qsizetype stackingIndex(quint32 window)
{
    const QStringList stack = property({ u"-root"_s }, u"_NET_CLIENT_LIST_STACKING"_s);
    for (qsizetype i = 0; i < stack.size(); ++i) {
        if (stack[i].toUInt(nullptr, 0) == window)
            return i;
    }
    return -1;
}

// The program's managed window that is active now, other than `other`; 0 when there is none.
quint32 activeWindowBesides(quint32 other)
{
    const auto active = X11Windows().activeWindow();
    return active && *active != other && E2E::wmClassName(*active) == "Quillbox" ? *active : 0;
}

// The root window's children as the window manager creates, maps and configures them, recorded on
// a connection of the test's own from its creation on: the geometries a frame had from its map.
class FrameWatch
{
public:
    FrameWatch()
        : m_connection(xcb_connect(session().display().toLocal8Bit().constData(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        std::free(xcb_request_check(m_connection,
            xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask)));
    }
    ~FrameWatch() { xcb_disconnect(m_connection); }
    FrameWatch(const FrameWatch &) = delete;
    FrameWatch &operator=(const FrameWatch &) = delete;

    // The child of the root that holds `window`.
    quint32 frameOf(quint32 window) const
    {
        while (true) {
            xcb_query_tree_reply_t *tree
                = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
            if (!tree)
                return 0;
            const quint32 parent = tree->parent;
            std::free(tree);
            if (parent == m_root || parent == XCB_WINDOW_NONE)
                return window;
            window = parent;
        }
    }

    // The geometry `frame` was mapped with, then each one it was given after; empty when it was
    // not mapped while watched.
    QList<QRect> geometriesFromMap(quint32 frame)
    {
        QRect geometry;
        QList<QRect> geometries;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            switch (event->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: {
                const auto *create = reinterpret_cast<xcb_create_notify_event_t *>(event);
                if (create->window == frame)
                    geometry = QRect(create->x, create->y, create->width, create->height);
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                const auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(event);
                if (configure->window == frame) {
                    geometry = QRect(configure->x, configure->y, configure->width, configure->height);
                    if (!geometries.isEmpty())
                        geometries << geometry;
                }
                break;
            }
            case XCB_MAP_NOTIFY:
                if (reinterpret_cast<xcb_map_notify_event_t *>(event)->window == frame && geometries.isEmpty())
                    geometries << geometry;
                break;
            }
            std::free(event);
        }
        return geometries;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
};

class EditorE2ETest : public QuillboxE2ETest
{
protected:
    // The picture clips of history.json, newest first, once it holds `count` of them.
    QStringList pictures(int count)
    {
        QStringList paths;
        processUntil(
            [&] {
                paths.clear();
                for (const QJsonValue &value : history()) {
                    if (value[u"type"_s].toString() == u"image"_s)
                        paths << value[u"content"_s].toString();
                }
                return paths.size() == count;
            },
            5000);
        return paths;
    }

    // Opens the panel from the application in front and the selected picture in the editor;
    // the editor's client area on the screen.
    QRect openEditor()
    {
        key(u"shift+super+v"_s);
        EXPECT_TRUE(processUntil(isPanelVisible, 3000)) << m_log.toStdString();
        key(u"ctrl+e"_s);
        quint32 editor = 0;
        EXPECT_TRUE(processUntil([&] { return (editor = editorWindow()) != 0; }, 3000))
            << m_log.toStdString();
        EXPECT_FALSE(isPanelVisible()) << "the panel closes for the editor";
        EXPECT_TRUE(processUntil([&] { return X11Windows().activeWindow() == editor; }, 3000));
        return editor ? XProbe::rootGeometry(editor) : QRect();
    }

    // A drag in picture pixels: the picture is centred below the 40-point toolbar, above the hint bar.
    void drag(const QRect &editor, QPoint from, QPoint to)
    {
        const QPoint origin = pictureOrigin(editor);
        const auto at = [&](QPoint p) {
            return QStringList { QString::number(origin.x() + p.x()), QString::number(origin.y() + p.y()) };
        };
        xdotool(QStringList { u"mousemove"_s } + at(from) + QStringList { u"mousedown"_s, u"1"_s });
        xdotool(QStringList { u"mousemove"_s } + at((from + to) / 2));
        xdotool(QStringList { u"mousemove"_s } + at(to) + QStringList { u"mouseup"_s, u"1"_s });
    }
    void click(const QRect &editor, QPoint at)
    {
        const QPoint p = pictureOrigin(editor) + at;
        xdotool({ u"mousemove"_s, QString::number(p.x()), QString::number(p.y()), u"click"_s, u"1"_s });
    }
    // Another program's picture on the clipboard, once it is captured.
    void copyPicture(QSize size, QColor color)
    {
        m_picture = QImage(size, QImage::Format_RGB32);
        m_picture.fill(color);
        const QString original = m_dir.filePath(u"original.png"_s);
        ASSERT_TRUE(m_picture.save(original));
        ASSERT_TRUE(session().start(u"xclip"_s,
            { u"-selection"_s, u"clipboard"_s, u"-t"_s, u"image/png"_s, u"-quiet"_s, u"-i"_s, original }));
        ASSERT_TRUE(waitForLog("quillbox.capture: captured")) << m_log.toStdString();
    }
    QPoint pictureOrigin(const QRect &editor) const
    {
        const int canvasHeight = editor.height() - 40 - 28;
        return editor.topLeft()
            + QPoint((editor.width() - m_picture.width()) / 2, 40 + (canvasHeight - m_picture.height()) / 2);
    }

    QImage m_picture;
};

TEST_F(EditorE2ETest, AnnotateSavePasteAndDiscard)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(copyPicture({ 640, 400 }, QColor(90, 120, 150)));
    ASSERT_EQ(pictures(1).size(), 1);

    KeyTargetWindow target("target", "Target", QRect(60, 60, 300, 200));
    ASSERT_TRUE(target.isValid());
    ASSERT_TRUE(makeActive(target));

    // An arrow, a rectangle and a text, then Ctrl+S.
    QRect editor = openEditor();
    ASSERT_FALSE(editor.isEmpty());
    EXPECT_EQ(editor.size(), QSize(720, 400 + 28 + 40));
    drag(editor, { 100, 100 }, { 250, 200 });
    key(u"r"_s);
    drag(editor, { 300, 80 }, { 450, 250 });
    key(u"t"_s);
    click(editor, { 120, 300 });
    xdotool({ u"type"_s, u"Hi"_s });
    key(u"Escape"_s);
    key(u"ctrl+s"_s);
    const QStringList saved = pictures(2);
    ASSERT_EQ(saved.size(), 2) << m_log.toStdString();
    EXPECT_TRUE(processUntil(isPanelVisible, 3000)) << "the panel reopens";
    EXPECT_EQ(editorWindow(), 0u);

    const QImage result(saved.first());
    ASSERT_EQ(result.size(), m_picture.size());
    const QColor plain = m_picture.pixelColor(0, 0);
    EXPECT_NE(result.pixelColor(175, 150), plain) << "the arrow";
    EXPECT_NE(result.pixelColor(300, 165), plain) << "the rectangle's left edge";
    EXPECT_NE(result.pixelColor(125, 305), plain) << "the text's box";
    EXPECT_EQ(result.pixelColor(600, 380), plain) << "untouched";

    // The panel reopened on the new clip, and Return pastes it into the application in front,
    // not into the editor that was the active window a moment ago.
    target.clear();
    key(u"Return"_s);
    ASSERT_TRUE(processUntil(
        [&] {
            target.pump();
            return target.receivedV(XCB_MOD_MASK_CONTROL);
        },
        3000));
    QFile savedFile(saved.first());
    ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(runServing(u"xclip"_s, { u"-selection"_s, u"clipboard"_s, u"-t"_s, u"image/png"_s, u"-o"_s }),
        savedFile.readAll());

    // Again, with Ctrl+Return: the editor pastes its picture into the application in front.
    ASSERT_TRUE(makeActive(target));
    target.clear();
    editor = openEditor();
    key(u"r"_s);
    drag(editor, { 50, 50 }, { 150, 120 });
    key(u"ctrl+Return"_s);
    ASSERT_TRUE(processUntil(
        [&] {
            target.pump();
            return target.receivedV(XCB_MOD_MASK_CONTROL);
        },
        3000))
        << m_log.toStdString();
    EXPECT_EQ(editorWindow(), 0u);
    EXPECT_FALSE(isPanelVisible()) << "the panel stays closed after Paste";
    const QStringList pasted = pictures(3);
    ASSERT_EQ(pasted.size(), 3);
    QFile pastedFile(pasted.first());
    ASSERT_TRUE(pastedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(runServing(u"xclip"_s, { u"-selection"_s, u"clipboard"_s, u"-t"_s, u"image/png"_s, u"-o"_s }),
        pastedFile.readAll());

    // The window manager's close key with changes asks, and Escape keeps editing; then Escape
    // asks again and Return on the prompt discards, and the panel comes back.
    ASSERT_TRUE(makeActive(target));
    editor = openEditor();
    drag(editor, { 400, 300 }, { 500, 350 });
    key(u"alt+F4"_s);
    QTest::qWait(300);
    EXPECT_NE(editorWindow(), 0u) << "the prompt keeps the window";
    key(u"Escape"_s);
    QTest::qWait(200);
    EXPECT_NE(editorWindow(), 0u);
    key(u"Escape"_s);
    QTest::qWait(300);
    EXPECT_NE(editorWindow(), 0u) << "the prompt keeps the window";
    key(u"Return"_s);
    EXPECT_TRUE(processUntil([] { return editorWindow() == 0; }, 3000));
    EXPECT_TRUE(processUntil(isPanelVisible, 3000));
    EXPECT_EQ(pictures(3).size(), 3) << "nothing was added";
    key(u"Escape"_s);
}

// The status menu's alert and the About box open above the editor, which stays above other
// windows, and take the keyboard: Escape answers the alert with "Cancel".
TEST_F(EditorE2ETest, AlertsOfTheStatusMenuOpenAboveTheEditorWithTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(copyPicture(QSize(640, 400), QColor(90, 120, 150)));
    ASSERT_EQ(pictures(1).size(), 1);
    quint32 icon = 0;
    ASSERT_TRUE(processUntil([&] { return (icon = E2E::trayIcon()) != 0; }, 5000));
    ASSERT_FALSE(openEditor().isEmpty());
    const quint32 editor = editorWindow();
    EXPECT_TRUE(windowProperty(editor, u"_NET_WM_STATE"_s).contains(u"_NET_WM_STATE_ABOVE"_s));

    // The menu's items by keyboard: "Clear History…", "Launch at Login", "About Quillbox".
    for (const int downs : { 1, 3 }) {
        SCOPED_TRACE(downs == 1 ? "Clear History…" : "About Quillbox");
        const QPoint centre = XProbe::rootGeometry(icon).center();
        xdotool({ u"mousemove"_s, QString::number(centre.x()), QString::number(centre.y()), u"click"_s, u"3"_s });
        ASSERT_TRUE(processUntil([] { return E2E::openMenu() != 0; }, 3000));
        for (int i = 0; i < downs; ++i)
            key(u"Down"_s);
        key(u"Return"_s);
        quint32 dialog = 0;
        ASSERT_TRUE(processUntil([&] { return (dialog = activeWindowBesides(editor)) != 0; }, 3000))
            << m_log.toStdString();
        EXPECT_TRUE(processUntil([&] { return XProbe::inputFocus() == dialog; }, 2000));
        EXPECT_TRUE(XProbe::isViewable(dialog));
        EXPECT_GT(stackingIndex(dialog), stackingIndex(editor)) << "above the editor";
        key(u"Escape"_s);
        EXPECT_TRUE(processUntil([&] { return !XProbe::isViewable(dialog); }, 3000));
        // A second right click within the double-click time would be a double click.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    }
    EXPECT_EQ(pictures(1).size(), 1) << "Cancel clears nothing";
    EXPECT_EQ(editorWindow(), editor);
}

// The editor is on every workspace, above other windows, also when it opens again.
TEST_F(EditorE2ETest, TheEditorIsOnEveryWorkspace)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(copyPicture(QSize(640, 400), QColor(90, 120, 150)));
    ASSERT_EQ(pictures(1).size(), 1);
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_FALSE(openEditor().isEmpty());
        const quint32 editor = editorWindow();
        const QStringList state = windowProperty(editor, u"_NET_WM_STATE"_s);
        EXPECT_TRUE(state.contains(u"_NET_WM_STATE_STICKY"_s)
            || windowProperty(editor, u"_NET_WM_DESKTOP"_s) == QStringList { u"4294967295"_s })
            << state.join(u' ').toStdString();
        EXPECT_TRUE(state.contains(u"_NET_WM_STATE_ABOVE"_s));

        xdotool({ u"set_desktop"_s, u"1"_s });
        EXPECT_TRUE(processUntil([] { return property({ u"-root"_s }, u"_NET_CURRENT_DESKTOP"_s)
                                                 == QStringList { u"1"_s }; }, 2000));
        QTest::qWait(100);
        EXPECT_TRUE(XProbe::isViewable(editor)) << "it follows to the other workspace";
        xdotool({ u"set_desktop"_s, u"0"_s });
        EXPECT_TRUE(processUntil([] { return property({ u"-root"_s }, u"_NET_CURRENT_DESKTOP"_s)
                                                 == QStringList { u"0"_s }; }, 2000));

        // An unchanged session closes on Escape, and the panel comes back.
        key(u"Escape"_s);
        ASSERT_TRUE(processUntil([] { return editorWindow() == 0 && isPanelVisible(); }, 3000));
        key(u"Escape"_s);
        ASSERT_TRUE(processUntil([] { return !isPanelVisible(); }, 3000));
    }
}

// The first opening of a picture larger than the screen is sized and centred with the window
// manager's real frame before the window maps: it does not move or change size afterwards.
TEST_F(EditorE2ETest, TheFirstOpeningOfALargePictureIsPlacedBeforeItMaps)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(copyPicture(QSize(2400, 1600), QColor(90, 120, 150)));
    ASSERT_EQ(pictures(1).size(), 1);
    FrameWatch watch;
    ASSERT_FALSE(openEditor().isEmpty());
    const quint32 editor = editorWindow();
    QTest::qWait(500);

    const QList<QRect> geometries = watch.geometriesFromMap(watch.frameOf(editor));
    ASSERT_FALSE(geometries.isEmpty());
    const QRect mapped = geometries.first();
    EXPECT_EQ(geometries.count(mapped), geometries.size()) << "moved or resized after its map";

    // Height-bound: the frame leaves 40 of the work area free above and below it.
    const QRect area = workArea();
    ASSERT_FALSE(area.isEmpty());
    const QRect frame = XProbe::rootGeometry(watch.frameOf(editor));
    EXPECT_EQ(frame, mapped);
    EXPECT_NEAR(frame.height(), area.height() - 80, 1);
    EXPECT_NEAR(frame.center().x(), area.center().x(), 1);
    EXPECT_NEAR(frame.center().y(), area.center().y(), 1);
}

// Ctrl+C while a text is being typed copies its selection, a copy like any other copy: it becomes a
// clip, while the picture that the editor's Copy then puts on the clipboard does not.
TEST_F(EditorE2ETest, CopyingTheTypedTextMakesAClip)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(copyPicture({ 400, 300 }, QColor(150, 120, 90)));

    const QRect editor = openEditor();
    ASSERT_FALSE(editor.isEmpty());
    key(u"t"_s);
    click(editor, { 60, 100 });
    xdotool({ u"type"_s, u"typed in the editor"_s });
    key(u"shift+Home"_s);
    key(u"ctrl+c"_s);
    ASSERT_TRUE(waitForLog("quillbox.capture: captured", 2)) << m_log.toStdString();
    ASSERT_TRUE(processUntil(
        [&] {
            const QJsonArray records = history();
            return !records.isEmpty() && records.at(0)[u"content"_s].toString() == u"typed in the editor"_s;
        },
        5000));

    // The text ends, and the editor's Copy adds the picture as its result, not as a capture.
    key(u"Escape"_s);
    key(u"ctrl+c"_s);
    ASSERT_EQ(pictures(2).size(), 2) << m_log.toStdString();
    QTest::qWait(700);
    m_log += m_quillbox->readAllStandardError();
    EXPECT_EQ(m_log.count("quillbox.capture: captured"), 2) << m_log.toStdString();
}

}
