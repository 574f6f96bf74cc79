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
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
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
