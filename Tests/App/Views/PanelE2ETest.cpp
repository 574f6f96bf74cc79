// The real program's panel views used with a real pointer and keyboard on a private X session:
// the command sheet opened under a resting pointer, and a copy of text selected in the preview.

#include "PasteXTestSupport.h"
#include "QtPrinters.h"
#include "QuillboxE2E.h"
#include "XStack.h"

#include <gtest/gtest.h>

namespace {

using namespace E2E;
using PanelE2ETest = QuillboxE2ETest;

void pointerTo(const QPoint &at)
{
    xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) });
}

void pause(int ms)
{
    processUntil([] { return false; }, ms);
}

// A click on a history row, the pointer left where it is, then Ctrl+K: the sheet's rows come on
// screen under the pointer, and Return still runs the first action ("Copy RGB" of a colour).
// A move of the pointer made after that highlights the row under it ("Copy HSL").
TEST_F(PanelE2ETest, TheSheetOpensWithItsFirstRowHighlightedUnderARestingPointer)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QStringList colours = { QStringLiteral("#ff8000"), QStringLiteral("#00ff00"),
        QStringLiteral("#0000ff"), QStringLiteral("#123456"), QStringLiteral("#abcdef") };
    for (int i = 0; i < colours.size(); ++i) {
        copy(colours.at(i));
        ASSERT_TRUE(waitForLog("quillbox.capture: captured", i + 1)) << m_log.toStdString();
    }
    key(QStringLiteral("shift+super+v"));
    quint32 panel = 0;
    ASSERT_TRUE(processUntil([&] { return (panel = visiblePanel()) != 0; }, 3000)) << m_log.toStdString();
    // Over the fourth history row, where the sheet's second row ("Copy HSL") comes.
    const QPoint rest = XProbe::rootGeometry(panel).topLeft() + QPoint(140, 250);
    pointerTo(rest - QPoint(0, 6));
    pointerTo(rest);
    pause(100);
    xdotool({ QStringLiteral("click"), QStringLiteral("1") });
    pause(300);

    key(QStringLiteral("ctrl+k"));
    // The sheet fades in under the still pointer.
    pause(600);
    key(QStringLiteral("Return"));
    EXPECT_TRUE(processUntil([&] { return clipboardText().startsWith(QStringLiteral("rgb(")); }, 3000))
        << clipboardText().toStdString();

    key(QStringLiteral("ctrl+k"));
    pause(600);
    xdotool({ QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("4"),
        QStringLiteral("2") });
    pause(200);
    key(QStringLiteral("Return"));
    EXPECT_TRUE(processUntil([&] { return clipboardText().startsWith(QStringLiteral("hsl(")); }, 3000))
        << clipboardText().toStdString();
    EXPECT_NE(visiblePanel(), 0U);
}

// Text selected with the mouse in the preview goes on the clipboard with Ctrl+C, as another
// program reads it; typing still goes to the search field.
TEST_F(PanelE2ETest, CtrlCCopiesTheTextSelectedInThePreview)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString words = QStringLiteral("preview words selected with the mouse");
    copy(words);
    ASSERT_TRUE(waitForLog("quillbox.capture: captured")) << m_log.toStdString();
    key(QStringLiteral("shift+super+v"));
    quint32 panel = 0;
    ASSERT_TRUE(processUntil([&] { return (panel = visiblePanel()) != 0; }, 3000)) << m_log.toStdString();
    ASSERT_EQ(clipboardText(), words);

    // Once the panel has settled, a drag from the start of the preview's first line to its middle.
    pause(700);
    const QPoint start = XProbe::rootGeometry(panel).topLeft() + QPoint(267, 115);
    pointerTo(start);
    pause(100);
    xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
    for (int x = 20; x <= 100; x += 20) {
        pause(30);
        pointerTo(start + QPoint(x, 0));
    }
    pause(50);
    xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
    pause(100);

    key(QStringLiteral("ctrl+c"));
    QString copied;
    EXPECT_TRUE(processUntil(
        [&] {
            copied = clipboardText();
            return copied != words;
        },
        3000));
    EXPECT_FALSE(copied.isEmpty());
    EXPECT_TRUE(words.startsWith(copied)) << copied.toStdString();

    // The search field still takes the typing, and its own selection is what Ctrl+C copies then.
    xdotool({ QStringLiteral("type"), QStringLiteral("words") });
    key(QStringLiteral("ctrl+a"));
    key(QStringLiteral("ctrl+c"));
    EXPECT_TRUE(processUntil([&] { return clipboardText() == QStringLiteral("words"); }, 3000))
        << clipboardText().toStdString();
}

} // namespace
