// The panel's right half on a real store: the preview pane's looks per clip type, its item
// buttons, caption, smart-action chips and QR card, its scrolling, and pictures of it for the eye.
#include "PreviewFixture.h"

#include "Theme.h"

#include <QClipboard>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QFontMetricsF>

using namespace Qt::StringLiterals;

namespace {

using PreviewPane = PreviewFixture;

TEST_F(PreviewPane, PicturesPerType)
{
    const QString picture = writePicture(u"sky.png"_s, QSize(1600, 1000));
    const ClipItem image = add(ClipType::Image, picture, 7200);
    const ClipItem colour = add(ClipType::Color, u"#FF9F43"_s, 3600);
    const ClipItem link = add(ClipType::Link, u"https://en.wikipedia.org/wiki/Clipboard_(computing)"_s, 600);
    const ClipItem code = add(ClipType::Code,
        u"SELECT id, title, archived_at FROM notes WHERE archived = 0 ORDER BY title;\n-- every open note\n"_s,
        300);
    const ClipItem text = add(ClipType::Text,
        u"Remember to send the signed contract to Anna before Friday.\n\nThe courier comes at 10 and needs "
        u"the "
        "building code, which is 4711."_s,
        20);
    open();
    EXPECT_EQ(QFontInfo(Theme::title()).family(), u"DejaVu Sans"_s);
    saveShot(u"preview-text.png"_s);
    select(code);
    saveShot(u"preview-code.png"_s);
    select(image);
    ASSERT_SOON(item(u"previewImage"_s));
    QTest::qWait(50);
    saveShot(u"preview-image.png"_s);
    select(colour);
    saveShot(u"preview-color.png"_s);
    select(link);
    saveShot(u"preview-link.png"_s);
    select(text);
    ASSERT_TRUE(key(PanelKey::Code::K, true));
    QTest::qWait(50);
    saveShot(u"sheet.png"_s);
}

TEST_F(PreviewPane, PlaceholderWithoutASelectionAndNoButtons)
{
    open();
    QQuickItem *placeholder = item(u"placeholder"_s);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(texts(placeholder).contains(u"No Selection"_s));
    EXPECT_EQ(item(u"itemButtons"_s), nullptr);
    QTest::qWait(30);
    EXPECT_TRUE(reportedKeys(FocusKey::Kind::Button).isEmpty());
    EXPECT_TRUE(reportedKeys(FocusKey::Kind::Action).isEmpty());
}

TEST_F(PreviewPane, ItemButtonsPerTypeAndPinState)
{
    const ClipItem picture = add(ClipType::Image, writePicture(u"p.png"_s, QSize(40, 30)), 50);
    const ClipItem note = add(ClipType::Text, u"note"_s, 40, true);
    open();
    // The shown buttons' spoken names and reported keys, left to right.
    const auto buttons = [this] {
        QList<QQuickItem *> shown;
        for (QQuickItem *candidate : itemsBelow(item(u"itemButtons"_s))) {
            if (candidate->property("focusKey").toString().startsWith(u"button:"_s) && candidate->isVisible())
                shown.append(candidate);
        }
        std::sort(shown.begin(), shown.end(), [](QQuickItem *a, QQuickItem *b) { return a->x() < b->x(); });
        return shown;
    };
    const auto buttonNames = [&] {
        QStringList names;
        for (QQuickItem *button : buttons())
            names.append(button->property("spokenName").toString());
        return names;
    };
    const auto buttonKeys = [&] {
        QStringList keys;
        for (QQuickItem *button : buttons()) {
            if (frameOf(button->property("focusKey").toString()) == frame(button))
                keys.append(button->property("focusKey").toString());
        }
        return keys;
    };
    EXPECT_SOON_EQ(buttonKeys(),
        QStringList({ u"button:paste"_s, u"button:copy"_s, u"button:pin"_s, u"button:delete"_s }));
    EXPECT_EQ(reportedKeys(FocusKey::Kind::Button).size(), 4);
    EXPECT_EQ(buttonNames(), QStringList({ u"Paste"_s, u"Copy"_s, u"Unpin"_s, u"Delete"_s }));

    // One row, 10 inside the pane, 8 apart: Paste takes what the square buttons and Copy leave.
    const QRectF paste = *frameOf(u"button:paste"_s);
    const QRectF copy = *frameOf(u"button:copy"_s);
    const QRectF pin = *frameOf(u"button:pin"_s);
    const QRectF bin = *frameOf(u"button:delete"_s);
    const QRectF area = frame(pane());
    EXPECT_EQ(paste.left(), area.left() + 10);
    EXPECT_EQ(bin.right(), area.right() - 10);
    EXPECT_EQ(paste.bottom(), area.bottom() - 10);
    EXPECT_EQ(copy.left(), paste.right() + 8);
    EXPECT_EQ(pin.size(), QSizeF(34, 34));
    EXPECT_EQ(bin.left(), pin.right() + 8);

    // The pinned clip's pin is filled in the accent colour; a click unpins it without moving the
    // keyboard focus or the caret.
    QQuickItem *pinButton = nullptr;
    for (QQuickItem *candidate : itemsBelow(item(u"itemButtons"_s))) {
        if (candidate->property("focusKey").toString() == u"button:pin"_s)
            pinButton = candidate;
    }
    ASSERT_NE(pinButton, nullptr);
    EXPECT_EQ(pinButton->property("symbol").toString(), u"pin.fill"_s);
    EXPECT_EQ(pinButton->property("symbolColor").value<QColor>(), QmlTheme::accent());
    click(pin.center());
    EXPECT_SOON_EQ(pinButton->property("symbol").toString(), u"pin"_s);
    EXPECT_EQ(pinButton->property("symbolColor").value<QColor>(), QmlTheme::text1());
    EXPECT_EQ(pinButton->property("spokenName").toString(), u"Pin"_s);
    EXPECT_FALSE(vm->selectedItem()->isPinned);
    EXPECT_TRUE(vm->focus().isList());
    EXPECT_TRUE(searchInput()->hasActiveFocus());

    // Copy acts on the selected clip whatever holds the keyboard focus, and leaves it there.
    vm->setFocusKeyText(u"chip:text"_s);
    log.clear();
    click(copy.center());
    EXPECT_EQ(log, QStringList({ u"text:note"_s, u"toast:Copied \u201Cnote\u201D"_s }));
    EXPECT_EQ(vm->focusKeyText(), u"chip:text"_s);

    // A picture has five, Annotate between Copy and Pin.
    select(picture);
    EXPECT_SOON_EQ(buttonKeys(),
        QStringList({ u"button:paste"_s, u"button:copy"_s, u"button:annotate"_s, u"button:pin"_s,
            u"button:delete"_s }));
    EXPECT_EQ(reportedKeys(FocusKey::Kind::Button).size(), 5);
    EXPECT_EQ(buttonNames(), QStringList({ u"Paste"_s, u"Copy"_s, u"Annotate"_s, u"Pin"_s, u"Delete"_s }));

    // The ring follows the view model's focus, not the pointer.
    vm->setFocusKeyText(u"button:delete"_s);
    QQuickItem *ring = nullptr;
    for (QQuickItem *candidate : itemsBelow(item(u"itemButtons"_s))) {
        if (candidate->property("cornerRadius").toReal() == 12 && candidate->opacity() == 1)
            ring = candidate;
    }
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(frame(ring).adjusted(4, 4, -4, -4), *frameOf(u"button:delete"_s));
}

TEST_F(PreviewPane, TextIsCutAtTwentyThousandCharacters)
{
    const QString whole = QString(19999, u'a') + u"e\u0301"_s;
    const ClipItem exact = add(ClipType::Text, whole, 30);
    const ClipItem longer = add(ClipType::Text, whole + u"z"_s, 20);
    const ClipItem huge = add(ClipType::Text, QString(5 * 1024 * 1024, u'q'), 10);
    open();
    // The view model hands the views the cut, never the clip; the edit shows the start at once and
    // the rest once the selection has rested.
    select(exact);
    vm->setSelectedID(huge.id);
    EXPECT_EQ(vm->selectedItemMap().value(u"content"_s).toString().size(), 20000);
    EXPECT_LT(text(u"previewText"_s).size(), 20000);
    EXPECT_SOON_EQ(text(u"previewText"_s).size(), 20000);
    EXPECT_TRUE(item(u"truncationNote"_s));

    select(longer);
    EXPECT_SOON_EQ(text(u"previewText"_s) == whole, true);
    QQuickItem *note = item(u"truncationNote"_s);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->property("text").toString(),
        u"Preview shows the first 20,000 characters \u2014 Paste inserts the full text."_s);
    EXPECT_GE(frame(note).top(), frame(item(u"previewText"_s)).bottom() + 8);

    select(exact);
    EXPECT_SOON_EQ(text(u"previewText"_s) == whole, true);
    EXPECT_EQ(item(u"truncationNote"_s), nullptr);
    // The caption counts the whole clip.
    EXPECT_SOON_EQ(texts(item(u"metaCaption"_s)).last(), u"20,000 characters"_s);
}

TEST_F(PreviewPane, CodeKeepsItsLinesAndScrollsSidewaysInItsWell)
{
    add(ClipType::Code, u"let x = 1;\n"_s + QString(400, u'y') + u";"_s, 10);
    open();
    QQuickItem *code = item(u"previewCode"_s);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->property("wrapMode").toInt(), 0);
    QQuickItem *scroll = item(u"codeScroll"_s);
    EXPECT_GT(scroll->property("contentWidth").toReal(), scroll->width() * 3);
    EXPECT_EQ(frame(code).left() - frame(item(u"codeWell"_s)).left(), 12);
    EXPECT_EQ(texts(item(u"metaCaption"_s)).last(), u"2 lines"_s);
    // 4 points between the lines.
    QRectF first;
    QRectF second;
    QMetaObject::invokeMethod(code, "positionToRectangle", Q_RETURN_ARG(QRectF, first), Q_ARG(int, 0));
    QMetaObject::invokeMethod(code, "positionToRectangle", Q_RETURN_ARG(QRectF, second), Q_ARG(int, 11));
    EXPECT_NEAR(second.top() - first.top(), QFontMetricsF(Theme::mono()).height() + 4, 1.0);
}

TEST_F(PreviewPane, ColourRowsAndGreySwatch)
{
    add(ClipType::Color, u"#abc"_s, 20);
    open();
    EXPECT_EQ(item(u"swatch"_s)->property("color").value<QColor>(), QColor(170, 187, 204));
    EXPECT_EQ(texts(item(u"colorRows"_s)),
        QStringList(
            { u"HEX"_s, u"#ABC"_s, u"RGB"_s, u"170, 187, 204"_s, u"HSL"_s, u"210\u00B0, 25%, 73%"_s }));
    // Link and colour captions hold the source and the age alone.
    EXPECT_EQ(texts(item(u"metaCaption"_s)), QStringList({ u"Kate"_s, u"\u00B7"_s, u"just now"_s }));

    add(ClipType::Color, u"#abcd"_s, 10);
    vm->selectFirst();
    EXPECT_SOON_EQ(item(u"swatch"_s)->property("color").value<QColor>(), QColor(0x8e, 0x8e, 0x93));
    EXPECT_EQ(item(u"colorRows"_s), nullptr);
}

// The preview's texts take no keyboard focus: Ctrl+C in the search field copies the preview's
// selection while the field has none of its own, and typing still goes to the search field.
TEST_F(PreviewPane, CtrlCCopiesThePreviewSelection)
{
    add(ClipType::Color, u"#abc"_s, 30);
    add(ClipType::Text, u"alpha beta gamma"_s, 20);
    open();
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(u"before"_s);
    QQuickItem *preview = item(u"previewText"_s);
    ASSERT_NE(preview, nullptr);
    // As a drag over "alpha" selects it.
    QMetaObject::invokeMethod(preview, "select", Q_ARG(int, 0), Q_ARG(int, 5));
    ASSERT_EQ(preview->property("selectedText").toString(), u"alpha"_s);
    ASSERT_TRUE(searchInput()->hasActiveFocus());

    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), u"alpha"_s);
    EXPECT_EQ(clipboard->mimeData()->formats(), QStringList({ u"text/plain"_s }));
    type(u"ga"_s);
    EXPECT_EQ(vm->query(), u"ga"_s);

    // The search field's own selection wins.
    QMetaObject::invokeMethod(searchInput(), "selectAll");
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), u"ga"_s);

    // One selection at a time among the colour rows: the last one made is copied.
    vm->setQuery(QString());
    vm->setSelectedIdText(vm->rows()->rows().value(1).id.toString(QUuid::WithoutBraces));
    ASSERT_SOON(item(u"colorRows"_s));
    QList<QQuickItem *> values;
    for (QQuickItem *candidate : itemsBelow(item(u"colorRows"_s))) {
        if (candidate->inherits("QQuickTextEdit"))
            values.append(candidate);
    }
    ASSERT_EQ(values.size(), 3);
    QMetaObject::invokeMethod(values[0], "selectAll");
    QMetaObject::invokeMethod(values[1], "selectAll");
    EXPECT_EQ(values[0]->property("selectedText").toString(), QString());
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), u"170, 187, 204"_s);
    EXPECT_TRUE(log.isEmpty()) << log.join(u", "_s).toStdString();
}

TEST_F(PreviewPane, LinksWithAndWithoutAScheme)
{
    const ClipItem plain = add(ClipType::Link, u"www.Example.org/docs"_s, 20);
    add(ClipType::Link, u"https://Example.org"_s, 10);
    open();
    EXPECT_EQ(texts(item(u"linkBadge"_s)), QStringList({ u"E"_s }));
    EXPECT_EQ(text(u"linkHost"_s), u"Example.org"_s);
    EXPECT_EQ(text(u"linkPath"_s), u"\u2014"_s);
    EXPECT_EQ(text(u"linkText"_s), u"https://Example.org"_s);

    select(plain);
    EXPECT_EQ(texts(item(u"linkBadge"_s)), QStringList({ u"W"_s }));
    EXPECT_EQ(text(u"linkHost"_s), u"www.Example.org/docs"_s);
    EXPECT_EQ(text(u"linkPath"_s), u"www.Example.org/docs"_s);
}

TEST_F(PreviewPane, MissingPictureAndFilesKeepTheirLooks)
{
    const ClipItem gonePicture = add(ClipType::Image, path(u"gone.png"_s), 40);
    const QString report = path(u"report.pdf"_s);
    {
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2500, 'x'));
    }
    const ClipItem file = add(ClipType::File, report, 30);
    QDir().mkpath(path(u"Photos"_s));
    const ClipItem folder = add(ClipType::File, path(u"Photos"_s), 20);
    add(ClipType::File, path(u"deleted.txt"_s), 10);
    open();

    // A deleted file keeps its name and path under the program's own glyph; the caption then has
    // the source and the age only.
    EXPECT_EQ(text(u"fileName"_s), u"deleted.txt"_s);
    EXPECT_EQ(text(u"filePath"_s), path(u"deleted.txt"_s));
    ASSERT_NE(item(u"fileGlyph"_s), nullptr);
    EXPECT_EQ(item(u"fileGlyph"_s)->property("name").toString(), u"doc"_s);
    QTest::qWait(100);
    EXPECT_EQ(texts(item(u"metaCaption"_s)), QStringList({ u"Kate"_s, u"\u00B7"_s, u"just now"_s }));

    // An existing file adds its size once read off the GUI thread; a folder its kind alone.
    select(file);
    EXPECT_SOON_EQ(texts(item(u"metaCaption"_s)).last(), u"2.5 kB"_s);
    select(folder);
    EXPECT_SOON_EQ(item(u"fileGlyph"_s)->property("name").toString(), u"folder"_s);
    EXPECT_FALSE(texts(item(u"metaCaption"_s)).join(u' ').contains(u"kB"_s));
    EXPECT_EQ(text(u"fileName"_s), u"Photos"_s);

    // A picture whose file is gone: the placeholder, then the note.
    select(gonePicture);
    ASSERT_SOON(item(u"imageUnavailable"_s));
    EXPECT_EQ(text(u"imageUnavailable"_s), u"Image unavailable"_s);
    EXPECT_EQ(item(u"imageLoading"_s), nullptr);
    EXPECT_EQ(texts(item(u"metaCaption"_s)), QStringList({ u"Kate"_s, u"\u00B7"_s, u"just now"_s }));
}

TEST_F(PreviewPane, ChipsWrapAtThePaneWidthAndActThroughTheViewModel)
{
    actionLabels = { u"Pretty-print JSON"_s, u"Minify JSON"_s, u"Decode Base64"_s, u"URL-decode"_s,
        u"Convert to date"_s, u"Clean whitespace"_s, u"Slugify"_s, u"QR code"_s, u"Unheard of"_s };
    add(ClipType::Code, u"{}"_s, 10);
    open();
    QList<QQuickItem *> chips;
    for (QQuickItem *candidate : itemsBelow(item(u"chipFlow"_s))) {
        if (candidate->property("focusKey").toString().startsWith(u"action:"_s))
            chips.append(candidate);
    }
    ASSERT_EQ(chips.size(), 9);
    // Left-aligned rows 6 apart; a chip opens a new row exactly when it would pass the width.
    const qreal width = item(u"chipFlow"_s)->width();
    EXPECT_EQ(width, 369 - 32);
    int rowCount = 1;
    for (qsizetype i = 0; i < chips.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chips[i]->height(), 26);
        if (i == 0) {
            EXPECT_EQ(chips[i]->position(), QPointF(0, 0));
            continue;
        }
        const QQuickItem *previous = chips[i - 1];
        const bool fits = previous->x() + previous->width() + 6 + chips[i]->width() <= width;
        if (fits) {
            EXPECT_EQ(chips[i]->position(), QPointF(previous->x() + previous->width() + 6, previous->y()));
        } else {
            ++rowCount;
            EXPECT_EQ(chips[i]->position(), QPointF(0, previous->y() + 26 + 6));
        }
    }
    EXPECT_GE(rowCount, 3);
    EXPECT_EQ(item(u"chipFlow"_s)->height(), rowCount * 26 + (rowCount - 1) * 6);

    // Each chip: the action's symbol in the type's tint, its label; the catalogue's symbol or the
    // generic one.
    EXPECT_EQ(chips[0]->property("symbol").toString(), u"curlybraces"_s);
    EXPECT_EQ(chips[8]->property("symbol").toString(), u"doc.on.doc"_s);
    EXPECT_EQ(chips[0]->property("tint").value<QColor>(), QmlTheme::tint(ClipType::Code));

    // A click runs that chip's action and leaves the keyboard focus and the caret where they were.
    click(chips[3]);
    EXPECT_EQ(log, QStringList({ u"toast:Ran URL-decode"_s, u"effect:URL-decode:{}"_s }));
    EXPECT_TRUE(vm->focus().isList());
    EXPECT_TRUE(searchInput()->hasActiveFocus());
    // The pointer over a chip makes it fainter; the ring shows the view model's focus only.
    QTest::mouseMove(window.get(), frame(chips[5]).center().toPoint());
    EXPECT_SOON_EQ(chips[5]->property("hovering").toBool(), true);
    EXPECT_FALSE(chips[5]->property("focused").toBool());
    vm->setFocusKeyText(u"action:5"_s);
    EXPECT_TRUE(chips[5]->property("focused").toBool());
    EXPECT_FALSE(chips[4]->property("focused").toBool());

    // The key cap opens the sheet.
    click(item(u"openSheet"_s));
    EXPECT_TRUE(vm->cmdkOpen());
}

TEST_F(PreviewPane, KeyboardFocusOnAChipScrollsTheActionsIntoView)
{
    QStringList lines;
    for (int i = 0; i < 80; ++i)
        lines.append(u"line %1 of a long note"_s.arg(i));
    add(ClipType::Text, u"short"_s, 20);
    add(ClipType::Text, lines.join(u'\n'), 10);
    open();
    QQuickItem *scroll = item(u"previewScroll"_s);
    QQuickItem *actions = item(u"smartActions"_s);
    const auto actionsShown = [&] {
        const QRectF viewport = frame(scroll);
        const QRectF section = frame(actions);
        return section.top() >= viewport.top() - 0.5 && section.bottom() <= viewport.bottom() + 0.5;
    };
    ASSERT_EQ(scroll->property("contentY").toReal(), 0);
    ASSERT_FALSE(actionsShown());

    // Right from the list goes to the first chip, which is below the fold: the pane scrolls to it.
    EXPECT_TRUE(key(PanelKey::Code::Right));
    EXPECT_EQ(vm->focusKeyText(), u"action:0"_s);
    EXPECT_TRUE(actionsShown());
    const qreal scrolled = scroll->property("contentY").toReal();
    EXPECT_GT(scrolled, 0);
    // A button or the list takes the focus without scrolling; a chip scrolls back again.
    scroll->setProperty("contentY", 0);
    vm->setFocusKeyText(u"button:copy"_s);
    EXPECT_EQ(scroll->property("contentY").toReal(), 0);
    vm->setFocusKeyText(u"action:1"_s);
    EXPECT_EQ(scroll->property("contentY").toReal(), scrolled);

    // A shorter clip is not left scrolled past its end.
    vm->selectLast();
    EXPECT_SOON_EQ(scroll->property("contentY").toReal(), 0.0);
    EXPECT_EQ(texts(item(u"previewBody"_s)).first(), u"short"_s);
}

TEST_F(PreviewPane, QrCardWithWholePixelModulesUntilTheSelectionChanges)
{
    const ClipItem other = add(ClipType::Text, u"other"_s, 20);
    add(ClipType::Text, u"hello"_s, 10);
    open();
    EXPECT_EQ(item(u"qrCard"_s), nullptr);
    // A code of 29 modules (quiet zone included), 10 pixels each.
    QImage code(290, 290, QImage::Format_RGB32);
    code.fill(Qt::white);
    for (int y = 0; y < 29; ++y) {
        for (int x = 0; x < 29; ++x) {
            if (x >= 4 && x < 25 && y >= 4 && y < 25 && (x * 7 + y * 3) % 5 < 2)
                code.setPixelColor(QRect(x * 10, y * 10, 10, 10).topLeft(), Qt::black);
        }
    }
    for (int y = 0; y < 290; ++y) {
        for (int x = 0; x < 290; ++x)
            code.setPixel(x, y, code.pixel(x / 10 * 10, y / 10 * 10));
    }
    vm->setQrPreview(code);
    ASSERT_SOON(item(u"qrCard"_s));
    QTest::qWait(30);
    QQuickItem *picture = item(u"qrImage"_s);
    EXPECT_EQ(frame(picture).size(), QSizeF(164, 164));
    // 5 pixels a module: 145 square, centred on whole pixels.
    EXPECT_EQ(picture->property("drawnRect").toRectF(), QRectF(9, 9, 145, 145));
    const QRectF card = frame(picture).adjusted(-10, -10, 10, 10);
    EXPECT_EQ(card.size(), QSizeF(184, 184));
    EXPECT_NEAR(card.center().x(), frame(item(u"chipFlow"_s)).center().x(), 0.5);

    select(other);
    EXPECT_EQ(item(u"qrCard"_s), nullptr);
}

}
