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
    QTRY_VERIFY(item(u"previewImage"_s));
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

}
