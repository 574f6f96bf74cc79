// The history panel's root view on a real store in a temporary folder: its layout, texts, counts
// and empty states, plain text for clip data, clicks and the typing focus, the focus frames, the
// entrance, and a picture of the open panel for the eye.
#include "ClipItem.h"
#include "FocusKeyCodec.h"
#include "HistoryStore.h"
#include "HistoryViewModel.h"
#include "PanelDisplay.h"
#include "QmlTheme.h"
#include "QtPrinters.h"
#include "SoonChecks.h"
#include "QuillboxQml.h"
#include "Theme.h"
#include "TypeDisplay.h"

#include <QAccessible>
#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqml.h>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Walks the visual tree depth first and adds an item before its children, so a caption comes out
// ahead of the count beside it. The checks that compare whole text lists rely on that order. The
// item must not be null; itemsBelow() makes sure of that.
void collectItems(QQuickItem *item, QList<QQuickItem *> &out)
{
    out.append(item);
    // These are the visual children, not the QObject children, so items that a view or repeater
    // made and merely placed here are reached too.
    for (QQuickItem *child : item->childItems())
        collectItems(child, out);
}

// The result starts with the item itself. A null item gives an empty list, so a lookup below
// something that does not exist finds nothing instead of crashing.
QList<QQuickItem *> itemsBelow(QQuickItem *item)
{
    QList<QQuickItem *> out;
    if (item)
        collectItems(item, out);
    return out;
}

// The Text items below `item` (a text field's placeholder aside), in tree order.
QList<QQuickItem *> textsBelow(QQuickItem *item)
{
    QList<QQuickItem *> texts;
    for (QQuickItem *candidate : itemsBelow(item)) {
        // The types are matched by class name because Qt Quick's own item classes are private.
        // isVisible() is the effective visibility, so a text below a hidden parent is left out
        // even when its own flag is set.
        if (candidate->inherits("QQuickText") && candidate->isVisible()
            && !(candidate->parentItem() && candidate->parentItem()->inherits("QQuickTextInput")))
            texts.append(candidate);
    }
    return texts;
}

QStringList textsOf(const QList<QQuickItem *> &texts)
{
    QStringList list;
    for (QQuickItem *text : texts)
        list.append(text->property("text").toString());
    return list;
}

// Each test fills the store with add(), loads the panel with open(), then drives it through the
// view model or with window events and reads the item tree back. What the view model asks of the
// outside world ends up in `log`, so nothing reaches a real clipboard.
class PanelViewTest : public ::testing::Test
{
protected:
    // The store exists before open() so that a test can add clips first and the panel comes up
    // with them already there.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        imagesFolder = m_dir.filePath(u"images"_s);
        QDir().mkpath(imagesFolder);
        store = std::make_unique<JSONHistoryStore>(
            m_dir.filePath(u"history.json"_s), 500, std::chrono::milliseconds(1000));
    }

    void TearDown() override
    {
        // The order matters. The root has only a visual parent in the window, so it is deleted by
        // hand, and before the engine that runs its bindings. The view model goes after the QML
        // that reads it, and the store last, since the view model was built on a reference to it.
        // Deleting a null root is harmless when open() never ran.
        delete root;
        root = nullptr;
        window.reset();
        engine.reset();
        vm.reset();
        store.reset();
    }

    // A clip copied `age` seconds ago.
    ClipItem add(ClipType type, const QString &content, double age, std::optional<QString> sourceApp = {},
        std::optional<QString> bundleID = {}, bool pinned = false)
    {
        // Ages count back from the moment of the call, so a larger age is an older clip. With ages
        // 100 and 99 the second clip is the newer one and is listed first.
        const double now = referenceSeconds(QDateTime::currentDateTimeUtc());
        const ClipItem clip { QUuid::createUuid(), type, content, sourceApp, bundleID, now - age, false };
        store->add(clip);
        // Pinning goes through the store by id. The clip returned is the value built above, so its
        // own isPinned flag stays false even when `pinned` is true.
        if (pinned)
            store->togglePin(clip.id);
        return clip;
    }

    // Draws a sky, a disc and hills in proportion to the size and returns the path of the saved
    // PNG. At 1600 by 1000 the disc is centred on (1120, 450) with a radius of 160.
    QString writePicture(const QString &name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, size.height());
        sky.setColorAt(0, QColor(0x2b, 0x5f, 0xa8));
        sky.setColorAt(1, QColor(0xf3, 0xa8, 0x6b));
        // The fill covers the whole image, which it must, because a QImage made from a size starts
        // with undefined pixels.
        painter.fillRect(image.rect(), sky);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xff, 0xe0, 0x8a));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(
            QPointF(size.width() * 0.7, size.height() * 0.45), size.height() * 0.16, size.height() * 0.16);
        painter.setBrush(QColor(0x1d, 0x3b, 0x3a));
        painter.drawPolygon(
            QPolygonF({ QPointF(0, size.height()), QPointF(size.width() * 0.35, size.height() * 0.5),
                QPointF(size.width() * 0.6, size.height() * 0.8),
                QPointF(size.width() * 0.8, size.height() * 0.6), QPointF(size.width(), size.height() * 0.85),
                QPointF(size.width(), size.height()) }));
        // Painting ends before the image is saved, so the file holds the finished drawing.
        painter.end();
        const QString path = QDir(imagesFolder).filePath(name);
        image.save(path, "PNG");
        return path;
    }

    // Replaces the panel's outward actions with entries in `log`, prefixed by kind, such as
    // "toast:" or "paste:", in the order they are called. Smart action effects and picture
    // releases are accepted and leave no entry. The callbacks hold `this`, so the view model must
    // not outlive the fixture.
    PanelServices services()
    {
        PanelServices services;
        services.writeText = [this](const QString &text) { log.append(u"text:"_s + text); };
        services.writeFile = [this](const QString &path) { log.append(u"file:"_s + path); };
        services.writePng = [this](const QByteArray &) { log.append(u"png"_s); };
        services.showToast = [this](const QString &text) { log.append(u"toast:"_s + text); };
        services.pasteAfterClose = [this](const QString &snippet) { log.append(u"paste:"_s + snippet); };
        services.performEffect = [](const SmartActionEffect &, HistoryViewModel &) {};
        services.releasePictures = [](const QList<ClipItem> &) {};
        return services;
    }

    // Loads the panel as the composition root does, in a window of `size`, and opens it.
    void open(QSize size = QSize(620, 540), bool reduceMotion = false)
    {
        vm = std::make_unique<HistoryViewModel>(*store, services());
        // A request to close is recorded and the window stays up, so a test can still look at the
        // panel after a paste.
        vm->onRequestClose = [this] { log.append(u"close"_s); };
        engine = std::make_unique<QQmlEngine>();
        QuillboxQml::prepareEngine(*engine);
        window = std::make_unique<QQuickWindow>();
        window->setColor(Qt::transparent);
        window->resize(size);

        QQmlComponent component(engine.get(), QUrl(u"qrc:/Quillbox/qml/PanelView.qml"_s));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The view model goes in as an initial property so that it is set before the bindings
        // first run; setting it after creation would let them evaluate against nothing.
        QObject *object
            = component.createWithInitialProperties({ { u"viewModel"_s, QVariant::fromValue(vm.get()) } });
        // The cast gives null both when creation failed and when the root is not an item, and the
        // next check then prints the component's error.
        root = qobject_cast<QQuickItem *>(object);
        ASSERT_NE(root, nullptr) << component.errorString().toStdString();
        ASSERT_NE(theme(), nullptr);
        // Motion is set before panelWillShow(), because that call starts the entrance and takes
        // the setting into account.
        theme()->setReduceMotion(reduceMotion);
        // This puts the panel in the window's scene but does not hand over ownership, so the
        // fixture still has to delete it.
        root->setParentItem(window->contentItem());
        // Nothing else sizes the root, so it gets the window's size by hand. It sits at the
        // window's origin, which makes panel coordinates and window coordinates the same.
        root->setSize(size);
        root->setFocus(true);
        vm->panelWillShow(std::nullopt);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->requestActivate();
        // An item has active focus only in an active window, so the focus and typing checks need
        // this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
    }

    // Opens the panel on `count` texts, "clip 00" the oldest to "clip NN" the newest; its list.
    QQuickItem *openOnNumberedTexts(int count)
    {
        // Text i is 1000 - i seconds old, so with 30 texts "clip 00" has age 1000 and "clip 29"
        // age 971 and comes first. The number is padded with a zero to two digits: 7 becomes "07".
        for (int i = 0; i < count; ++i)
            add(ClipType::Text, u"clip %1"_s.arg(i, 2, 10, QLatin1Char('0')), 1000 - i);
        open();
        return item(u"historyList"_s);
    }

    // Lets the entrance and any pending layout finish.
    void settle()
    {
        // Scale and opacity are what the entrance animates, from 0.96 and 0 up to 1. The short
        // wait after them gives the scene time for a layout pass that is still queued.
        EXPECT_SOON_EQ(card()->scale(), 1.0);
        EXPECT_SOON_EQ(card()->opacity(), 1.0);
        QTest::qWait(20);
    }

    // Asks the engine for its own instance of the singleton, so a change of the motion setting
    // acts on the panel that this engine loaded. It needs an engine, so it is of use only once
    // open() has made one.
    QmlTheme *theme() const
    {
        const int id = qmlTypeId("Quillbox", 1, 0, "Theme");
        return engine->singletonInstance<QmlTheme *>(id);
    }

    // Returns the first item in tree order with this objectName, or null. The tree is searched
    // afresh at each call, so the answer stays right when the list makes or drops row items
    // between two calls.
    QQuickItem *item(const QString &name) const
    {
        for (QQuickItem *candidate : itemsBelow(root)) {
            if (candidate->objectName() == name)
                return candidate;
        }
        return nullptr;
    }
    QQuickItem *card() const { return item(u"card"_s); }
    QQuickItem *searchInput() const { return item(u"searchInput"_s); }

    // The item's frame in the panel's coordinates.
    QRectF frame(QQuickItem *of) const
    {
        // The mapping includes scaling. At the entrance's 0.96 a card 620 wide would measure
        // 595.2, which is why open() settles before anything is measured. A null item gives a null
        // rectangle.
        return of ? of->mapRectToItem(root, QRectF(0, 0, of->width(), of->height())) : QRectF();
    }

    // The shown rows, top to bottom.
    QList<QQuickItem *> rows() const
    {
        QList<QQuickItem *> list;
        for (QQuickItem *candidate : itemsBelow(item(u"historyList"_s))) {
            // A row is told by having both a clipId and a rowTitle property, whatever its type is
            // called. Row items that the list keeps but hides are skipped.
            if (candidate->property("clipId").isValid() && candidate->property("rowTitle").isValid()
                && candidate->isVisible())
                list.append(candidate);
        }
        // Child order follows how the list made its items, not where they stand, so the rows are
        // sorted by their y in the list's content.
        std::sort(list.begin(), list.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return list;
    }
    QStringList rowTitles() const
    {
        QStringList titles;
        for (QQuickItem *row : rows())
            titles.append(row->property("rowTitle").toString());
        return titles;
    }
    QQuickItem *rowWithTitle(const QString &title) const
    {
        // Gives the topmost match when titles repeat, and null when no row item has the title. In
        // a long list a clip far outside the viewport may have no item, so callers wait for it
        // after scrolling.
        for (QQuickItem *row : rows()) {
            if (row->property("rowTitle").toString() == title)
                return row;
        }
        return nullptr;
    }

    // The chips' captions and counts, as shown, e.g. "Links 2".
    QStringList chipTexts() const
    {
        QStringList chips;
        for (QQuickItem *chip : item(u"chips"_s)->childItems()) {
            // A child of the chip strip without a focusKey is not a chip and is passed over.
            if (!chip->property("focusKey").isValid())
                continue;
            // Joins the chip's visible texts in tree order, so the caption "Links" and the count
            // "2" read as "Links 2".
            chips.append(textsOf(textsBelow(chip)).join(u' '));
        }
        return chips;
    }
    // Keys are "chip:" followed by the type's name, such as "chip:link"; the bare "chip:" is the
    // one that shows all types.
    QQuickItem *chip(const QString &key) const
    {
        for (QQuickItem *candidate : item(u"chips"_s)->childItems()) {
            if (candidate->property("focusKey").toString() == key)
                return candidate;
        }
        return nullptr;
    }

    // A missing item and an empty text both come back as an empty string.
    QString text(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }

    void click(QQuickItem *target)
    {
        ASSERT_NE(target, nullptr);
        // Clicks the middle of the target as it is placed at this moment. The point is in panel
        // coordinates, which the window shares because the root fills it.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, frame(target).center().toPoint());
    }

    QString imagesFolder;
    std::unique_ptr<JSONHistoryStore> store;
    std::unique_ptr<HistoryViewModel> vm;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    // Owned by the fixture. It must be deleted before the window, engine and view model it uses
    // are replaced or released.
    QQuickItem *root = nullptr;
    QStringList log;

private:
    // The folder and its files are removed with the fixture, after TearDown() has let go of the
    // store that lives in it.
    QTemporaryDir m_dir;
};

// Pins both sides of each boundary. Units are rounded down, so 3599 seconds is 59 minutes and 40
// days and 5 seconds is "40d ago". "yesterday" means 24 to 48 hours elapsed, not the calendar day,
// and a clip dated in the future counts as "just now".
TEST(PanelDisplay, AgeLabels)
{
    const struct
    {
        double elapsed;
        const char *label;
    } rows[] = {
        { -30, "just now" },
        { 0, "just now" },
        { 59, "just now" },
        { 60, "1m ago" },
        { 3599, "59m ago" },
        { 3600, "1h ago" },
        { 86399, "23h ago" },
        { 86400, "yesterday" },
        { 172799, "yesterday" },
        { 172800, "2d ago" },
        { 86400 * 40 + 5, "40d ago" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.elapsed);
        // The first argument is when the clip was copied and the second is the present, so the
        // elapsed time is their difference.
        EXPECT_EQ(PanelDisplay::ageLabel(1000, 1000 + row.elapsed), QString::fromUtf8(row.label));
    }
}

TEST(PanelDisplay, CountsAndSpokenChipLabels)
{
    // A default-constructed QLocale takes on the current default. It is kept to be put back at the
    // end, since the default is shared by the whole process and would leak into later tests.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(PanelDisplay::itemCount(0), u"0 items"_s);
    EXPECT_EQ(PanelDisplay::itemCount(1), u"1 item"_s);
    EXPECT_EQ(PanelDisplay::itemCount(2), u"2 items"_s);
    // Plain decimal integers: no digit grouping, whatever the locale groups by.
    EXPECT_EQ(PanelDisplay::itemCount(1234), u"1234 items"_s);
    EXPECT_EQ(PanelDisplay::count(1234), u"1234"_s);
    // The spoken chip label keeps the plural even for one, unlike itemCount(), which says "1
    // item".
    EXPECT_EQ(PanelDisplay::chipAccessibilityLabel(u"Links"_s, 1), u"Links, 1 items"_s);
    EXPECT_EQ(PanelDisplay::chipAccessibilityLabel(u"Text"_s, 1234), u"Text, 1234 items"_s);
    // German groups digits with a dot where US English uses a comma, so a count that went through
    // the locale would show up as "12.345" here.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(PanelDisplay::count(1234), u"1234"_s);
    EXPECT_EQ(PanelDisplay::itemCount(12345), u"12345 items"_s);
    QLocale::setDefault(before);
}

// Covers the three reasons for an empty list: no history, a query without matches, and a type
// without clips. A query decides the state even with a filter set, and is quoted with its spaces.
// The type states take their colour from that type's tint, the other two from the brand colour.
TEST(PanelDisplay, EmptyStates)
{
    const struct
    {
        const char *name;
        QString query;
        std::optional<ClipType> filter;
        const char *symbol;
        QColor fill;
        const char *title;
        QString message;
    } rows[] = {
        { "empty history", {}, {}, "doc.on.clipboard", Theme::brand(), "Nothing Copied Yet",
            u"Copy something \u2014 it will show up here."_s },
        { "query wins over filter, kept as typed", u" a "_s, ClipType::Link, "magnifyingglass",
            Theme::brand(), "No Results", u"Nothing matches \u201C a \u201D."_s },
        { "text filter", {}, ClipType::Text, "text.alignleft", TypeDisplay::meta(ClipType::Text).tint,
            "No Text", u"Nothing of this type has been copied yet."_s },
        { "link filter", {}, ClipType::Link, "link", TypeDisplay::meta(ClipType::Link).tint, "No Links",
            u"Nothing of this type has been copied yet."_s },
        { "image filter", {}, ClipType::Image, "photo", TypeDisplay::meta(ClipType::Image).tint, "No Images",
            u"Nothing of this type has been copied yet."_s },
        { "color filter", {}, ClipType::Color, "paintpalette", TypeDisplay::meta(ClipType::Color).tint,
            "No Colors", u"Nothing of this type has been copied yet."_s },
        { "code filter", {}, ClipType::Code, "chevron.left.forwardslash.chevron.right",
            TypeDisplay::meta(ClipType::Code).tint, "No Code",
            u"Nothing of this type has been copied yet."_s },
        { "file filter", {}, ClipType::File, "doc", TypeDisplay::meta(ClipType::File).tint, "No Files",
            u"Nothing of this type has been copied yet."_s },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const PanelDisplay::EmptyState state = PanelDisplay::emptyState(row.query, row.filter);
        EXPECT_EQ(state.symbol, QString::fromUtf8(row.symbol));
        EXPECT_EQ(state.fill, row.fill);
        EXPECT_EQ(state.title, QString::fromUtf8(row.title));
        EXPECT_EQ(state.message, row.message);
    }
}

TEST(PanelDisplay, Swatches)
{
    EXPECT_EQ(PanelDisplay::swatchColor(u"#FF8800"_s), QColor(255, 136, 0));
    // In the short form each digit is doubled, so 0f0 stands for 00ff00.
    EXPECT_EQ(PanelDisplay::swatchColor(u"#0f0"_s), QColor(0, 255, 0));
    // With eight digits the first three pairs are red, green and blue and the last pair is
    // dropped, leaving an opaque colour. QColor's own parser puts alpha first and would read this
    // text as 22, 33, 80.
    EXPECT_EQ(PanelDisplay::swatchColor(u"#11223380"_s), QColor(0x11, 0x22, 0x33));
    // Colour names and odd lengths are not swatches and fall back to a neutral grey.
    EXPECT_EQ(PanelDisplay::swatchColor(u"orange"_s), QColor(0x8e, 0x8e, 0x93));
    EXPECT_EQ(PanelDisplay::swatchColor(u"#12345"_s), QColor(0x8e, 0x8e, 0x93));
}

// Checks the default 620 by 540 panel against fixed coordinates. The bands add up from the top, so
// a change in one height moves the expected values of those below it.
TEST_F(PanelViewTest, LaysOutTheCardAsItsBands)
{
    for (int i = 0; i < 3; ++i)
        add(ClipType::Text, u"note %1"_s.arg(i), 100 + i);
    open();

    EXPECT_EQ(frame(card()), QRectF(0, 0, 620, 540));
    // Header: 12 above, the 34-point search field, 10, the 24-point chips, 10 below.
    EXPECT_EQ(frame(item(u"searchField"_s)), QRectF(12, 12, 596, 34));
    // 12 above, 34 of search field and a gap of 10 put the chips at 56.
    EXPECT_EQ(frame(chip(u"chip:"_s)).topLeft(), QPointF(12, 56));
    EXPECT_EQ(frame(chip(u"chip:"_s)).height(), 24);
    // The header item ends with the chips at 80; its lower margin takes the band to 90, and the
    // one-point seam puts the list at 91.
    EXPECT_EQ(frame(item(u"header"_s)).bottom() + 10, 90);
    // Seam, then the list (250), a hair line and the preview's place (369); seam and footer below.
    const QRectF list = frame(item(u"list"_s));
    const QRectF preview = frame(item(u"previewArea"_s));
    EXPECT_EQ(list.left(), 0);
    EXPECT_EQ(list.top(), 91);
    EXPECT_EQ(list.width(), 250);
    EXPECT_EQ(preview.left(), 251);
    // What is left of the width after the list and the line: 620 - 250 - 1 = 369.
    EXPECT_EQ(preview.width(), 369);
    EXPECT_EQ(preview.top(), list.top());
    EXPECT_EQ(preview.height(), list.height());
    const QRectF footer = frame(item(u"footer"_s));
    // One point of seam and 8 of margin separate the list from the footer's content, which ends 8
    // above the card's lower edge, at 532.
    EXPECT_EQ(footer.top(), list.bottom() + 1 + 8);
    EXPECT_EQ(footer.bottom() + 8, 540);
    EXPECT_EQ(footer.left(), 14);
    EXPECT_EQ(footer.right(), 606);
    // The count ends at the footer's trailing margin; the hints begin at its leading one.
    EXPECT_EQ(frame(item(u"itemCount"_s)).right(), 606);
    // Texts come in tree order, so each key cap is followed by its caption and the count closes
    // the list.
    EXPECT_EQ(textsOf(textsBelow(item(u"footer"_s))),
        QStringList({ u"↑↓"_s, u"Navigate"_s, u"⏎"_s, u"Paste"_s, u"Ctrl K"_s, u"Actions"_s, u"Ctrl P"_s,
            u"Pin"_s, u"Ctrl ⌫"_s, u"Delete"_s, u"3 items"_s }));

    // Rows: 6 inside the list, 2 apart, 238 wide.
    const QList<QQuickItem *> shown = rows();
    ASSERT_EQ(shown.size(), 3);
    // The list starts at 91 and its inset is 6, which gives 97.
    EXPECT_EQ(frame(shown[0]).topLeft(), QPointF(6, 97));
    EXPECT_EQ(frame(shown[0]).width(), 238);
    EXPECT_EQ(frame(shown[1]).top(), frame(shown[0]).bottom() + 2);
    EXPECT_GE(frame(shown[0]).height(), 16 + 28);
}

TEST_F(PanelViewTest, ShowsTheHistoryWithCountsPerType)
{
    add(ClipType::Text, u"Meeting moved to 3 pm"_s, 30, u"Slack"_s);
    add(ClipType::Link, u"https://example.org/a"_s, 400, u"Firefox"_s);
    add(ClipType::Link, u"https://example.org/b"_s, 4000, u"Firefox"_s);
    add(ClipType::Color, u"#ff8800"_s, 90000);
    add(ClipType::Code, u"const x = 1;\nconst y = 2;"_s, 200000, u"Code"_s);
    add(ClipType::File, u"/home/me/Documents/report.pdf"_s, 7200, u"Files"_s, {}, true);
    open();

    // Types without clips keep their chip and show 0.
    EXPECT_EQ(chipTexts(),
        QStringList({ u"All 6"_s, u"Text 1"_s, u"Links 2"_s, u"Images 0"_s, u"Colors 1"_s, u"Code 1"_s,
            u"Files 1"_s }));
    // The pinned file comes first although it is two hours old; the others follow from newest to
    // oldest. A file shows its name without the folder, a colour is put in capitals, and code
    // shows its first line.
    EXPECT_EQ(rowTitles(),
        QStringList({ u"report.pdf"_s, u"Meeting moved to 3 pm"_s, u"https://example.org/a"_s,
            u"https://example.org/b"_s, u"#FF8800"_s, u"const x = 1;"_s }));
    EXPECT_EQ(text(u"itemCount"_s), u"6 items"_s);
    EXPECT_FALSE(item(u"emptyState"_s)->isVisible());

    // Subtitles: the source application, else the type's title; then the age.
    const auto subtitle = [this](const QString &title) {
        // A missing row gives an empty string, so the comparison fails with a message instead of
        // dereferencing null.
        QQuickItem *row = rowWithTitle(title);
        if (!row)
            return QString();
        QString source;
        QString age;
        for (QQuickItem *text : textsBelow(row)) {
            if (text->objectName() == u"rowSource")
                source = text->property("text").toString();
            if (text->objectName() == u"rowAge")
                age = text->property("text").toString();
        }
        return source + u" · "_s + age;
    };
    EXPECT_EQ(subtitle(u"Meeting moved to 3 pm"_s), u"Slack · just now"_s);
    // 400 seconds is 6 whole minutes. Below, 4000 seconds is 1 whole hour, 90000 falls between 24
    // and 48 hours, and 200000 is 2 whole days.
    EXPECT_EQ(subtitle(u"https://example.org/a"_s), u"Firefox · 6m ago"_s);
    EXPECT_EQ(subtitle(u"https://example.org/b"_s), u"Firefox · 1h ago"_s);
    EXPECT_EQ(subtitle(u"#FF8800"_s), u"Colors · yesterday"_s);
    EXPECT_EQ(subtitle(u"const x = 1;"_s), u"Code · 2d ago"_s);

    // The code title is monospaced at medium weight; the others use the title font.
    const auto titleFont = [this](const QString &title) {
        for (QQuickItem *text : textsBelow(rowWithTitle(title))) {
            if (text->objectName() == u"rowTitle")
                return text->property("font").value<QFont>();
        }
        return QFont();
    };
    const QFontMetricsF code(titleFont(u"const x = 1;"_s));
    // Four narrow and four wide letters take the same width only in a fixed-pitch font, so this
    // holds whichever monospaced family the system picks.
    EXPECT_EQ(code.horizontalAdvance(u"iiii"_s), code.horizontalAdvance(u"WWWW"_s));
    EXPECT_EQ(titleFont(u"const x = 1;"_s).weight(), QFont::Medium);
    EXPECT_EQ(titleFont(u"report.pdf"_s).weight(), QFont::DemiBold);
    EXPECT_EQ(titleFont(u"report.pdf"_s).pixelSize(), 13);

    // A filter narrows the rows and the footer's count, never the chips' counts.
    vm->setFilter(ClipType::Link);
    EXPECT_SOON_EQ(rowTitles(), QStringList({ u"https://example.org/a"_s, u"https://example.org/b"_s }));
    EXPECT_EQ(text(u"itemCount"_s), u"2 items"_s);
    // The query works on top of the filter: of the two links only the one ending in "/b" is left,
    // and the footer turns to the singular.
    vm->setQuery(u"/b"_s);
    EXPECT_SOON_EQ(rowTitles(), QStringList({ u"https://example.org/b"_s }));
    EXPECT_EQ(text(u"itemCount"_s), u"1 item"_s);
    EXPECT_EQ(chipTexts().at(2), u"Links 2"_s);
    EXPECT_EQ(chipTexts().at(0), u"All 6"_s);
}

TEST_F(PanelViewTest, EmptyStatesSayWhyTheListIsEmpty)
{
    open();
    EXPECT_EQ(chipTexts(),
        QStringList({ u"All 0"_s, u"Text 0"_s, u"Links 0"_s, u"Images 0"_s, u"Colors 0"_s, u"Code 0"_s,
            u"Files 0"_s }));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(item(u"emptyState"_s)->isVisible());
    EXPECT_EQ(text(u"emptyTitle"_s), u"Nothing Copied Yet"_s);
    EXPECT_EQ(text(u"emptyMessage"_s), u"Copy something \u2014 it will show up here."_s);
    EXPECT_EQ(text(u"itemCount"_s), u"0 items"_s);
    // 28 below the list's 6-point inset; 20 in from each side.
    EXPECT_EQ(frame(item(u"emptyState"_s)).top(), 91 + 6 + 28);
    // The list's inset of 6 and the state's own margin of 20 put the title at 26; taking both off
    // each side leaves 250 - 12 - 40 = 198 for its width.
    EXPECT_EQ(frame(item(u"emptyTitle"_s)).left(), 6 + 20);
    EXPECT_EQ(frame(item(u"emptyTitle"_s)).width(), 250 - 12 - 40);

    add(ClipType::Text, u"alpha"_s, 10);
    // The clip went straight into the store after the panel was opened, so the view model is told
    // to read the history again.
    vm->refresh();
    vm->setFilter(ClipType::Code);
    EXPECT_SOON_EQ(text(u"emptyTitle"_s), u"No Code"_s);
    EXPECT_EQ(text(u"emptyMessage"_s), u"Nothing of this type has been copied yet."_s);

    // With the Code filter still set, the query takes over the message, and its two leading spaces
    // are quoted as typed.
    vm->setQuery(u"  zz"_s);
    EXPECT_SOON_EQ(text(u"emptyTitle"_s), u"No Results"_s);
    EXPECT_EQ(text(u"emptyMessage"_s), u"Nothing matches \u201C  zz\u201D."_s);

    vm->setFilter(std::nullopt);
    vm->setQuery(u"alp"_s);
    EXPECT_SOON_EQ(rowTitles(), QStringList({ u"alpha"_s }));
    EXPECT_FALSE(item(u"emptyState"_s)->isVisible());
}

TEST_F(PanelViewTest, ClipDataIsShownAsPlainText)
{
    const QString markup = u"<b>x</b><img src=\"http://127.0.0.1:1/x\">"_s;
    add(ClipType::Text, markup, 10, u"<i>App</i>"_s);
    add(ClipType::Code, u"<h1>big</h1>\nmore"_s, 20, u"<font color=red>Editor</font>"_s);
    open();

    // The text property holds the source string even when an item renders it as rich text, so this
    // proves only that the clip data arrives unaltered. The format and width checks further down
    // prove how it is drawn.
    QStringList shown = textsOf(textsBelow(item(u"list"_s)));
    EXPECT_TRUE(shown.contains(markup)) << shown.join(u" | "_s).toStdString();
    EXPECT_TRUE(shown.contains(u"<i>App</i>"_s));
    EXPECT_TRUE(shown.contains(u"<h1>big</h1>"_s));
    EXPECT_TRUE(shown.contains(u"<font color=red>Editor</font>"_s));

    // What the user types is also echoed, in the empty state's message, so it gets the same check
    // as clip data.
    vm->setQuery(u"<b>nothing</b>"_s);
    EXPECT_SOON_EQ(text(u"emptyTitle"_s), u"No Results"_s);
    EXPECT_EQ(text(u"emptyMessage"_s), u"Nothing matches \u201C<b>nothing</b>\u201D."_s);
    vm->setQuery(QString());
    EXPECT_SOON_EQ(rows().size(), 2);

    // Every text of the panel is plain, whatever it shows.
    for (QQuickItem *text : textsBelow(root)) {
        SCOPED_TRACE(text->property("text").toString().toStdString());
        // The default format of a Text item guesses from the content whether it is markup, so each
        // visible text has to ask for plain text itself.
        EXPECT_EQ(text->property("textFormat").toInt(), int(Qt::PlainText));
    }
    // And so drawn: the markup's characters take the width of their plain text.
    for (QQuickItem *text : textsBelow(item(u"list"_s))) {
        if (text->property("text").toString() == u"<i>App</i>"_s) {
            const QFontMetricsF metrics(text->property("font").value<QFont>());
            // Drawn as rich text the tags would vanish and only "App" would take up width. The
            // implicit width is used because it does not depend on the room the row gives the
            // text.
            EXPECT_NEAR(text->implicitWidth(), metrics.horizontalAdvance(u"<i>App</i>"_s), 1.0);
        }
    }
}

TEST_F(PanelViewTest, ClicksActThroughTheViewModelAndLeaveTheTypingFocusInTheSearchField)
{
    add(ClipType::Link, u"https://example.org"_s, 30, u"Firefox"_s);
    add(ClipType::Text, u"first"_s, 20);
    add(ClipType::Text, u"second"_s, 10);
    open();
    ASSERT_TRUE(searchInput()->hasActiveFocus());

    // Typing edits the query.
    QTest::keyClick(window.get(), 'e');
    QTest::keyClick(window.get(), 'x');
    EXPECT_EQ(vm->query(), u"ex"_s);
    // "ex" occurs in the link but in neither "first" nor "second".
    EXPECT_SOON_EQ(rowTitles(), QStringList({ u"https://example.org"_s }));
    QQuickItem *clear = item(u"clearSearch"_s);
    ASSERT_TRUE(clear->isVisible());
    click(clear);
    EXPECT_EQ(vm->query(), QString());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_TRUE(searchInput()->hasActiveFocus());

    click(chip(u"chip:link"_s));
    EXPECT_EQ(vm->filterName(), u"link"_s);
    // A second click on the active chip keeps the filter; it does not switch it off. Going back to
    // all types takes the "chip:" chip.
    click(chip(u"chip:link"_s));
    EXPECT_EQ(vm->filterName(), u"link"_s);
    EXPECT_TRUE(searchInput()->hasActiveFocus());
    click(chip(u"chip:"_s));
    EXPECT_EQ(vm->filterName(), QString());
    EXPECT_SOON_EQ(rows().size(), 3);

    // A click selects; a double click on another row pastes that row's clip.
    ASSERT_EQ(rowTitles().first(), u"second"_s);
    click(rowWithTitle(u"first"_s));
    EXPECT_EQ(vm->selectedItem()->content, u"first"_s);
    EXPECT_TRUE(searchInput()->hasActiveFocus());
    // Selecting a row must not write to the clipboard, paste or close the panel, so no service has
    // been called yet.
    EXPECT_TRUE(log.isEmpty()) << log.join(u", "_s).toStdString();
    EXPECT_SOON(rowWithTitle(u"https://example.org"_s));
    QTest::mouseDClick(
        window.get(), Qt::LeftButton, {}, frame(rowWithTitle(u"https://example.org"_s)).center().toPoint());
    EXPECT_TRUE(log.contains(u"close"_s)) << log.join(u", "_s).toStdString();
    // The text handed to the paste step names the link by its host in curly quotes, without the
    // scheme.
    EXPECT_TRUE(log.contains(u"paste:\u201Cexample.org\u201D"_s)) << log.join(u", "_s).toStdString();
    EXPECT_TRUE(searchInput()->hasActiveFocus());
}

// A screen reader reads a row or a chip once, by its spoken label: each is one element, and its
// texts are not elements of their own.
TEST_F(PanelViewTest, RowsAndChipsAreOneAccessibilityElementEach)
{
    ClipItem clip = add(ClipType::Link, u"https://example.org/a"_s, 300, u"Firefox"_s, {}, true);
    // add() returns the clip as it was before pinning, so the flag is set by hand to make the
    // expected spoken label match the pinned row.
    clip.isPinned = true;
    open();
    ASSERT_EQ(rows().size(), 1);
    QQuickItem *row = rows().constFirst();
    // The row must contain several texts, or finding no child elements later would prove nothing.
    ASSERT_GE(textsBelow(row).size(), 3);

    // With accessibility on, every Text is an element (a static text) unless it is ignored; the
    // offscreen platform has no screen reader, so give each Text what one would.
    QObject *rowAttached = nullptr;
    // The attached accessibility type is private to Qt Quick, so an existing instance is found on
    // the row by class name and lends its meta-object for attaching the same type to the texts.
    for (QObject *child : row->children()) {
        if (child->inherits("QQuickAccessibleAttached"))
            rowAttached = child;
    }
    ASSERT_NE(rowAttached, nullptr);
    const auto accessible = [&](QQuickItem *control) {
        // Passing true creates the attached object where a text has none. This has to happen
        // before the control's interface is queried and its children are counted.
        for (QQuickItem *text : textsBelow(control))
            qmlAttachedPropertiesObject(
                text, qmlAttachedPropertiesFunction(text, rowAttached->metaObject()), true);
        return QAccessible::queryAccessibleInterface(control);
    };

    const struct
    {
        QQuickItem *control;
        QString name;
    } elements[] = {
        { row, TypeDisplay::accessibilityLabel(clip, root->property("now").toDouble()) },
        { chip(u"chip:"_s), u"All, 1 items"_s },
        { chip(u"chip:link"_s), u"Links, 1 items"_s },
    };
    for (const auto &expected : elements) {
        SCOPED_TRACE(expected.name.toStdString());
        QAccessibleInterface *element = accessible(expected.control);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->role(), QAccessible::Button);
        EXPECT_EQ(element->text(QAccessible::Name), expected.name);
        // No children means the texts are ignored as elements and are read only as part of the
        // control's name.
        EXPECT_EQ(element->childCount(), 0);
    }
}

TEST_F(PanelViewTest, ReportsChipAndRowFramesInPanelCoordinates)
{
    QList<ClipItem> clips;
    for (int i = 0; i < 3; ++i)
        clips.append(add(ClipType::Text, u"clip %1"_s.arg(i), 100 - i));
    open();

    const auto frameOf = [this](const QString &key) -> std::optional<QRectF> {
        // The key text is parsed into a FocusKey before comparing. Text that does not parse gives
        // an empty optional, which equals no reported key, so the lookup comes back empty.
        const std::optional<FocusKey> wanted = FocusKeyCodec::fromString(key);
        for (const auto &[frameKey, rect] : vm->frames()) {
            if (frameKey == wanted)
                return rect;
        }
        return std::nullopt;
    };
    // Frames are reported once the layout has run, so the test waits for the last chip in the
    // strip before it checks them all.
    EXPECT_SOON(frameOf(u"chip:file"_s).has_value());
    for (const char *key :
        { "chip:", "chip:text", "chip:link", "chip:image", "chip:color", "chip:code", "chip:file" }) {
        SCOPED_TRACE(key);
        const std::optional<QRectF> rect = frameOf(QString::fromLatin1(key));
        ASSERT_TRUE(rect);
        EXPECT_EQ(*rect, frame(chip(QString::fromLatin1(key))));
        EXPECT_EQ(rect->top(), 56);
    }
    for (const ClipItem &clip : clips) {
        const QString key = u"row:"_s + clip.id.toString(QUuid::WithoutBraces);
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(frameOf(key));
        EXPECT_EQ(frameOf(key)->left(), 6);
        EXPECT_EQ(frameOf(key)->width(), 238);
    }
    // The chips and rows of the list's side; the preview reports its own controls.
    const auto listSide = [this] {
        return std::count_if(vm->frames().cbegin(), vm->frames().cend(), [](const auto &entry) {
            return entry.first.kind() == FocusKey::Kind::Chip || entry.first.kind() == FocusKey::Kind::Row;
        });
    };
    // Seven chips, one for all types and one for each of the six, and three rows.
    EXPECT_EQ(listSide(), 7 + 3);

    // Rows that leave the list leave the table.
    vm->setQuery(u"clip 1"_s);
    // "clip 1" matches one of the three clips. Frames of rows that are gone must be dropped, or
    // the arrow keys could move to a place where nothing is shown.
    EXPECT_SOON_EQ(listSide(), 7 + 1);

    // The arrow keys navigate by them: Up from the first row reaches the chip above its middle.
    vm->setQuery(QString());
    EXPECT_SOON_EQ(listSide(), 7 + 3);
    vm->selectFirst();
    PanelKey up;
    up.code = PanelKey::Code::Up;
    EXPECT_TRUE(vm->handleKey(up));
    EXPECT_EQ(vm->focusKeyText(), u"chip:link"_s);
    const QRectF links = frame(chip(u"chip:link"_s));
    // The row spans 6 to 244, so its middle is at 6 + 119 = 125, and the chip reached has to lie
    // across that point.
    EXPECT_LE(links.left(), 125);
    EXPECT_GE(links.right(), 125);
    // The focused chip shows its ring.
    QQuickItem *ring = nullptr;
    for (QQuickItem *candidate : chip(u"chip:link"_s)->childItems()) {
        // The ring is recognised among the chip's children by its cornerRadius property.
        if (candidate->property("cornerRadius").isValid())
            ring = candidate;
    }
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->opacity(), 1.0);
    // An empty key text clears the keyboard focus, and the ring must be gone at once, without a
    // fade.
    vm->setFocusKeyText(QString());
    EXPECT_EQ(ring->opacity(), 0.0);
}

TEST_F(PanelViewTest, KeepsTheSelectedRowInView)
{
    QQuickItem *list = openOnNumberedTexts(30);
    const QRectF viewport = frame(list);
    // The 6-point inset above the first row is a margin outside the content, so a list scrolled to
    // its top stands at -6.
    EXPECT_EQ(list->property("contentY").toReal(), -6);

    vm->selectLast();
    // The row's item may not exist until the list has scrolled near it, so its existence is
    // awaited before its place.
    EXPECT_SOON(rowWithTitle(u"clip 00"_s));
    EXPECT_SOON(viewport.contains(frame(rowWithTitle(u"clip 00"_s))));
    const qreal scrolled = list->property("contentY").toReal();

    // A row already in view does not move the list.
    const QList<QQuickItem *> shown = rows();
    QQuickItem *visibleRow = nullptr;
    for (QQuickItem *row : shown) {
        // Takes the lowest row wholly in view apart from the one already selected, so that
        // selecting it is a real change of selection that needs no scroll.
        if (viewport.contains(frame(row)) && row->property("rowTitle").toString() != u"clip 00"_s)
            visibleRow = row;
    }
    ASSERT_NE(visibleRow, nullptr);
    vm->setSelectedIdText(visibleRow->property("clipId").toString());
    // Leaves time for a scroll to happen; without the wait the next check would pass before the
    // list had a chance to move.
    QTest::qWait(50);
    EXPECT_EQ(list->property("contentY").toReal(), scrolled);

    // Opening the panel again brings the selection (the first row) back into view.
    vm->panelWillShow(std::nullopt);
    settle();
    EXPECT_SOON(rowWithTitle(u"clip 29"_s) && viewport.contains(frame(rowWithTitle(u"clip 29"_s))));
}

// Pinning, unpinning or a capture above the selected row moves it in the list; the list follows
// it by the least scroll, at once.
TEST_F(PanelViewTest, KeepsTheSelectedRowInViewWhenItsPlaceChanges)
{
    QQuickItem *list = openOnNumberedTexts(16);
    const QRectF viewport = frame(list);
    // The row is looked up anew at each call because a move in the list may give the clip a
    // different item. No item counts as not in view.
    const auto selectedInView = [&] {
        QQuickItem *row = rowWithTitle(vm->selectedItem()->content);
        return row && viewport.contains(frame(row));
    };

    // The last of 16 goes to the top when pinned, and back to the bottom when unpinned.
    vm->selectLast();
    ASSERT_SOON(selectedInView());
    ASSERT_EQ(vm->selectedItem()->content, u"clip 00"_s);
    vm->togglePin(*vm->selectedItem());
    // The model has its new order as soon as the pin is toggled, while the row items follow later,
    // hence the wait before looking at frames.
    ASSERT_EQ(vm->rows()->rows().value(0).content, u"clip 00"_s);
    // The list lays the move out in its next polish.
    QTest::qWait(50);
    EXPECT_SOON(selectedInView());
    vm->togglePin(*vm->selectedItem());
    QTest::qWait(50);
    EXPECT_SOON(selectedInView());

    // The lowest row that is wholly in view at the list's top, pushed down by a new clip.
    vm->selectFirst();
    ASSERT_SOON(selectedInView());
    QQuickItem *lowest = nullptr;
    for (QQuickItem *row : rows()) {
        // rows() runs from top to bottom, so the last one that fits is the lowest.
        if (viewport.contains(frame(row)))
            lowest = row;
    }
    ASSERT_NE(lowest, nullptr);
    vm->setSelectedIdText(lowest->property("clipId").toString());
    QTest::qWait(50);
    const qreal before = list->property("contentY").toReal();
    // With age 0 and nothing pinned, the new clip takes the top place and pushes the selected row
    // down by one, out of the viewport. The list therefore has to scroll further down, which the
    // comparison with `before` shows.
    add(ClipType::Text, u"new clip"_s, 0);
    vm->refresh();
    QTest::qWait(50);
    EXPECT_SOON(selectedInView());
    EXPECT_GT(list->property("contentY").toReal(), before);
}

TEST_F(PanelViewTest, EntranceReplaysAtEveryOpeningUnlessMotionIsReduced)
{
    add(ClipType::Text, u"alpha"_s, 10);
    open();
    EXPECT_EQ(root->property("entered").toBool(), true);

    vm->panelWillShow(std::nullopt);
    // Read right after the call, with no event handled in between: the panel has to be back at the
    // entrance's start before its first frame, or it would flash at full size.
    EXPECT_EQ(root->property("entered").toBool(), false);
    EXPECT_EQ(card()->scale(), 0.96);
    EXPECT_EQ(card()->opacity(), 0.0);
    EXPECT_TRUE(searchInput()->hasActiveFocus());
    // Two openings in a row still end at full size.
    vm->panelWillShow(std::nullopt);
    EXPECT_SOON_EQ(root->property("entered").toBool(), true);
    QTest::qWait(30);
    // Any value above the start shows that the animation is running; settle() then waits for its
    // end.
    EXPECT_GT(card()->scale(), 0.96);
    settle();

    theme()->setReduceMotion(true);
    vm->panelWillShow(std::nullopt);
    // With reduced motion the end state is there at once, so these checks do not wait.
    EXPECT_EQ(root->property("entered").toBool(), true);
    EXPECT_EQ(card()->scale(), 1.0);
    EXPECT_EQ(card()->opacity(), 1.0);
    EXPECT_TRUE(searchInput()->hasActiveFocus());
}

TEST_F(PanelViewTest, SelectionFillSlidesToTheNewRowUnlessMotionIsReduced)
{
    for (int i = 0; i < 4; ++i)
        add(ClipType::Text, u"clip %1"_s.arg(i), 100 - i);
    // Each pass opens a new panel on the same four clips, since the setting is applied while the
    // panel opens.
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "motion");
        open(QSize(620, 540), reduced);
        const auto slideOf = [this](const QString &title) {
            QObject *slide = rowWithTitle(title)->findChild<QObject *>(u"selectionSlide"_s);
            // NaN equals nothing, so a missing slide object fails each comparison instead of
            // passing as an offset of 0.
            return slide ? slide->property("y").toReal() : qQNaN();
        };
        ASSERT_EQ(rowTitles().first(), u"clip 3"_s);
        // "clip 1" stands two rows below "clip 3", so the distance is positive and covers two row
        // steps.
        const qreal distance
            = frame(rowWithTitle(u"clip 1"_s)).top() - frame(rowWithTitle(u"clip 3"_s)).top();
        vm->setSelectedIdText(rowWithTitle(u"clip 1"_s)->property("clipId").toString());
        if (reduced) {
            EXPECT_EQ(slideOf(u"clip 1"_s), 0.0);
        } else {
            // Starts at the old row, above, and springs down into place.
            EXPECT_NEAR(slideOf(u"clip 1"_s), -distance, 0.5);
            EXPECT_SOON_EQ(slideOf(u"clip 1"_s), 0.0);
        }
        // open() replaces the view model, engine and window, so the old root has to go first; the
        // null keeps TearDown() from deleting it twice.
        delete root;
        root = nullptr;
    }
}

TEST_F(PanelViewTest, PictureOfTheOpenPanel)
{
    const QString picture = writePicture(u"3f9a.png"_s, QSize(1600, 1000));
    // The ages give minutes, hours, yesterday and days, so the picture shows the different forms
    // of the age label. The pinned link leads the list although it is three days old.
    add(ClipType::Code, u"SELECT id, title FROM notes\nWHERE archived = 0;"_s, 4 * 86400, u"DBeaver"_s);
    add(ClipType::Text, u"Remember to send the signed contract to Anna before Friday."_s, 2 * 86400 + 600,
        u"Thunderbird"_s);
    add(ClipType::File, u"/home/sam/Documents/Quarterly report 2024.pdf"_s, 90000, u"Files"_s,
        u"org.gnome.Nautilus"_s);
    add(ClipType::Color, u"#FF9F43"_s, 3 * 3600 + 100, u"Inkscape"_s);
    add(ClipType::Image, picture, 2 * 3600, u"Screenshot"_s);
    add(ClipType::Code, u"git rebase -i --autosquash origin/main"_s, 25 * 60, u"Terminal"_s);
    add(ClipType::Link, u"https://en.wikipedia.org/wiki/Clipboard_(computing)"_s, 12 * 60, u"Firefox"_s);
    add(ClipType::Text, u"Flight LH 2034 departs 07:45 from gate B12"_s, 20);
    add(ClipType::Link, u"https://docs.qt.io/qt-6/qtquick-index.html"_s, 3 * 86400, u"Chromium"_s, {}, true);
    open();
    // The selection on a row in the middle, the thumbnail loaded.
    for (const ClipItem &clip : vm->visible()) {
        // There is a single colour among the clips, so its type is enough to find it.
        if (clip.type == ClipType::Color)
            vm->setSelectedID(clip.id);
    }
    QQuickItem *thumbnail = nullptr;
    for (QQuickItem *candidate : itemsBelow(root)) {
        if (candidate->inherits("ThumbImage"))
            thumbnail = candidate;
    }
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_SOON_EQ(thumbnail->property("phase").toInt(), 0);
    // Gives fades and the moving selection time to end, so that the picture shows the panel at
    // rest.
    QTest::qWait(400);

    // Drawn in the pinned family.
    EXPECT_EQ(QFontInfo(Theme::title()).family(), u"DejaVu Sans"_s);
    const QImage shot = window->grabWindow();
    // Equal sizes also mean one pixel per point, so panel coordinates can be used directly to read
    // pixels below.
    ASSERT_EQ(shot.size(), QSize(620, 540));
    const QString folder = QStringLiteral(QUILLBOX_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    ASSERT_TRUE(shot.save(QDir(folder).filePath(u"panel.png"_s)));

    // The selected row is brand-filled; the backdrop is the dark backdrop colour.
    const QRectF selected = frame(rowWithTitle(u"#FF9F43"_s));
    // The sample lies close to the row's upper edge and in from its corner, to hit the fill and
    // not an icon or a letter.
    const QColor fill = shot.pixelColor(QPoint(int(selected.left()) + 40, int(selected.top()) + 3));
    EXPECT_LT(
        std::abs(fill.red() - Theme::brand().red()) + std::abs(fill.blue() - Theme::brand().blue()), 12);
    // This point is right of x = 251, in the preview's area and clear of the list.
    const QColor backdrop = shot.pixelColor(QPoint(400, 300));
    EXPECT_LT(backdrop.red(), 30);
    EXPECT_LT(backdrop.blue(), 50);

    // A second picture with the keyboard focus on a chip and the pointer over a row.
    vm->setFocusKeyText(u"chip:link"_s);
    const QRectF hovered = frame(rowWithTitle(u"git rebase -i --autosquash origin/main"_s));
    // The hover state follows pointer events, so the window is sent a move to the row's middle,
    // and the wait lets the fill appear before the second picture.
    QTest::mouseMove(window.get(), hovered.center().toPoint());
    QTest::qWait(100);
    const QImage focused = window->grabWindow();
    ASSERT_TRUE(focused.save(QDir(folder).filePath(u"panel-focus.png"_s)));
    // The hover fill is a faint white over the backdrop.
    const QPoint inside(int(hovered.left()) + 60, int(hovered.top()) + 3);
    // The same pixel is compared in both pictures, so the check needs no fixed colour, only that
    // the hover makes it brighter.
    EXPECT_GT(qGray(focused.pixel(inside)), qGray(shot.pixel(inside)));
}

}
