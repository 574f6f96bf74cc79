// The panel's right half on a real store: the preview pane's looks per clip type, its item
// buttons, caption, smart-action chips and QR card, its scrolling, and pictures of it for the eye.
#include "PreviewFixture.h"

#include "Theme.h"

#include <QFontInfo>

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
        u"SELECT id, title, archived_at FROM notes WHERE archived = 0 ORDER BY title;\n-- every open note\n"_s, 300);
    const ClipItem text = add(ClipType::Text,
        u"Remember to send the signed contract to Anna before Friday.\n\nThe courier comes at 10 and needs the "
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
    EXPECT_SOON_EQ(buttonKeys(), QStringList({ u"button:paste"_s, u"button:copy"_s, u"button:pin"_s, u"button:delete"_s }));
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
        QStringList({ u"button:paste"_s, u"button:copy"_s, u"button:annotate"_s, u"button:pin"_s, u"button:delete"_s }));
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
    ASSERT_EQ(vm->selectedItem()->id, huge.id);
    EXPECT_EQ(text(u"previewText"_s).size(), 20000);
    EXPECT_TRUE(item(u"truncationNote"_s));

    select(longer);
    EXPECT_EQ(text(u"previewText"_s), whole);
    QQuickItem *note = item(u"truncationNote"_s);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->property("text").toString(),
        u"Preview shows the first 20,000 characters \u2014 Paste inserts the full text."_s);
    EXPECT_GE(frame(note).top(), frame(item(u"previewText"_s)).bottom() + 8);

    select(exact);
    EXPECT_EQ(text(u"previewText"_s), whole);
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
}

TEST_F(PreviewPane, ColourRowsAndGreySwatch)
{
    add(ClipType::Color, u"#abc"_s, 20);
    open();
    EXPECT_EQ(item(u"swatch"_s)->property("color").value<QColor>(), QColor(170, 187, 204));
    EXPECT_EQ(texts(item(u"colorRows"_s)),
        QStringList({ u"HEX"_s, u"#ABC"_s, u"RGB"_s, u"170, 187, 204"_s, u"HSL"_s, u"210\u00B0, 25%, 73%"_s }));
    // Link and colour captions hold the source and the age alone.
    EXPECT_EQ(texts(item(u"metaCaption"_s)), QStringList({ u"Kate"_s, u"\u00B7"_s, u"just now"_s }));

    add(ClipType::Color, u"#abcd"_s, 10);
    vm->selectFirst();
    EXPECT_SOON_EQ(item(u"swatch"_s)->property("color").value<QColor>(), QColor(0x8e, 0x8e, 0x93));
    EXPECT_EQ(item(u"colorRows"_s), nullptr);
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

}
