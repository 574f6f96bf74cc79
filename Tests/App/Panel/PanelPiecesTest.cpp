// The view model's small companions: type display, the focus-key codec, the key adapter and the
// diffing list model.
#include "ClipListModel.h"
#include "FocusKeyCodec.h"
#include "PanelKeyAdapter.h"
#include "QtPrinters.h"
#include "TypeDisplay.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QImage>
#include <QKeySequence>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each call makes a new random id, so a test that needs the same clip twice has to keep the item.
// Creation time is fixed at 1000, which the age texts below are counted from.
ClipItem clip(
    ClipType type, const QString &content, std::optional<QString> source = std::nullopt, bool pinned = false)
{
    return ClipItem { QUuid::createUuid(), type, content, source, std::nullopt, 1000, pinned };
}

TEST(TypeDisplay, MetaPerType)
{
    const struct
    {
        ClipType type;
        const char *title;
        // Channels from 0 to 1. QColor stores them as 16-bit integers, hence the small tolerance
        // in the comparison.
        float r, g, b;
    } rows[] = {
        { ClipType::Text, "Text", 0.557f, 0.608f, 0.710f },
        { ClipType::Link, "Links", 0.239f, 0.545f, 1.0f },
        { ClipType::Image, "Images", 0.690f, 0.424f, 1.0f },
        { ClipType::Color, "Colors", 1.0f, 0.624f, 0.263f },
        { ClipType::Code, "Code", 0.204f, 0.827f, 0.600f },
        { ClipType::File, "Files", 0.176f, 0.831f, 0.749f },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.title);
        const TypeDisplay::TypeMeta meta = TypeDisplay::meta(row.type);
        EXPECT_EQ(meta.title, QString::fromLatin1(row.title));
        EXPECT_NEAR(meta.tint.redF(), row.r, 0.0001);
        EXPECT_NEAR(meta.tint.greenF(), row.g, 0.0001);
        EXPECT_NEAR(meta.tint.blueF(), row.b, 0.0001);
        EXPECT_EQ(meta.tint.alphaF(), 1.0f);
    }
}

TEST(TypeDisplay, RowTitles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("p.png"));
    // Only the dimensions matter for the title; a height of 2 keeps the file tiny while 1920 is
    // long enough to be written with the locale's digit grouping.
    QImage(1920, 2, QImage::Format_RGB32).save(picture, "PNG");

    QString lines;
    // Each line has 10 characters with its line feed, so 30 of them make 300 and the cut at 200
    // falls right after the twentieth line.
    for (int i = 0; i < 30; ++i)
        lines += QStringLiteral("line %1 ab\n").arg(i % 10);
    // The first line alone exceeds the limit, so both rules apply: stop at the line feed and cut
    // at 200.
    const QString longCode = QString(250, QLatin1Char('c')) + QStringLiteral("\nsecond");
    // 30 lines of 8 characters each (the CR LF pair being one): the title is the first 25 lines.
    QString crlfCode;
    // 25 lines of 8 characters make the 200 allowed, although they take 250 UTF-16 units.
    QString crlfTitle;
    for (int i = 0; i < 30; ++i) {
        const QString line = QStringLiteral("int x%1;\r\n").arg(i % 10);
        crlfCode += line;
        if (i < 25)
            crlfTitle += line;
    }
    // The fill constructor repeats a single unit only, so the precomposed letter is replaced by
    // its two-unit form afterwards. That gives 210 graphemes in 420 units, and a title of 200
    // graphemes is 400 units long.
    const QString accented = QString(210, QChar(0x00E9)).replace(QChar(0x00E9), QStringLiteral("e\u0301"));

    // Text is cut first and flattened after, code ends at its first line feed and may therefore
    // have an empty title, and a file shows the last part of its path even when a slash follows
    // it. A picture that cannot be read falls back to a plain word.
    const struct
    {
        const char *name;
        ClipItem item;
        QString expected;
    } rows[] = {
        // 300 characters with line breaks: the first 200, each line feed a space.
        { "TextCutThenFlattened", clip(ClipType::Text, lines),
            lines.first(200).replace(QLatin1Char('\n'), QLatin1Char(' ')) },
        { "TextCrLfIsOneSpace", clip(ClipType::Text, QStringLiteral("a\r\nb\nc")), QStringLiteral("a b c") },
        { "TextCountsGraphemes", clip(ClipType::Text, accented), accented.first(400) },
        { "LinkAsIs", clip(ClipType::Link, QStringLiteral("https://example.com/a b")),
            QStringLiteral("https://example.com/a b") },
        { "PictureSize", clip(ClipType::Image, picture),
            QLocale().toString(1920) + QStringLiteral(" \u00d7 2") },
        { "PictureGone", clip(ClipType::Image, dir.filePath(QStringLiteral("gone.png"))),
            QStringLiteral("Image") },
        { "ColorUpper", clip(ClipType::Color, QStringLiteral("#a1b2c3")), QStringLiteral("#A1B2C3") },
        { "CodeFirstLine", clip(ClipType::Code, QStringLiteral("let a = 1\nlet b = 2")),
            QStringLiteral("let a = 1") },
        { "CodeLongFirstLine", clip(ClipType::Code, longCode), QString(200, QLatin1Char('c')) },
        // A CR LF pair is one character that is not a line feed.
        { "CodeCrLf", clip(ClipType::Code, crlfCode), crlfTitle },
        { "CodeStartsWithLineFeed", clip(ClipType::Code, QStringLiteral("\nbody")), QString() },
        { "FileName", clip(ClipType::File, QStringLiteral("/home/u/Report 2024.pdf")),
            QStringLiteral("Report 2024.pdf") },
        { "FolderName", clip(ClipType::File, QStringLiteral("/home/u/Music/")), QStringLiteral("Music") },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TypeDisplay::rowTitle(row.item), row.expected);
    }
}

TEST(TypeDisplay, AccessibilityLabel)
{
    // The parts come in a fixed order: type, title, source, age, pinned. This clip has neither
    // source nor pin, and both are left out without a trace; the line feed has become a space as
    // in the row's title.
    ClipItem text = clip(ClipType::Text, QStringLiteral("hello\nworld"));
    EXPECT_EQ(TypeDisplay::accessibilityLabel(text, text.createdAt + 300),
        QStringLiteral("Text, hello world, copied 5m"));
    ClipItem link
        = clip(ClipType::Link, QStringLiteral("https://a.example"), QStringLiteral("Firefox"), true);
    // Ten seconds still count as now, while the 300 seconds above read as 5m.
    EXPECT_EQ(TypeDisplay::accessibilityLabel(link, link.createdAt + 10),
        QStringLiteral("Links, https://a.example, from Firefox, copied now, pinned"));
}

TEST(FocusKeyCodec, RoundTripsAndRejects)
{
    const QUuid id = QUuid::createUuid();
    // Covers each kind of key, among them the chip without a type, and action numbers of one and
    // two digits.
    const FocusKey keys[] = {
        FocusKey::chip(std::nullopt),
        FocusKey::chip(ClipType::Text),
        FocusKey::chip(ClipType::File),
        FocusKey::row(id),
        FocusKey::button(ItemAction::Paste),
        FocusKey::button(ItemAction::Delete),
        FocusKey::action(0),
        FocusKey::action(12),
    };
    for (const FocusKey &key : keys) {
        const QString text = FocusKeyCodec::toString(key);
        SCOPED_TRACE(text.toStdString());
        // Comparing the decoded key with the original catches a mistake on either side; the exact
        // texts are pinned separately below.
        EXPECT_EQ(FocusKeyCodec::fromString(text), key);
    }
    // The colon stays even without a type; a bare "chip" is rejected further down.
    EXPECT_EQ(FocusKeyCodec::toString(FocusKey::chip(std::nullopt)), QStringLiteral("chip:"));
    EXPECT_EQ(FocusKeyCodec::toString(FocusKey::row(id)),
        QStringLiteral("row:") + id.toString(QUuid::WithoutBraces));
    // Ids are written in lower case without braces, but upper case is accepted when reading.
    EXPECT_EQ(FocusKeyCodec::fromString(QStringLiteral("row:") + id.toString(QUuid::WithoutBraces).toUpper()),
        FocusKey::row(id));
    // Close misses, each with one thing wrong: capitals in a type, braces around an id, an unknown
    // action or kind. A lenient number parser would let the space and the plus sign through, so
    // action numbers need a stricter check.
    for (const char *bad : { "", "chip", "chip:Text", "row:", "row:{00000000-0000-4000-8000-000000000001}",
             "button:", "button:cut", "action:", "action: 1", "action:+1", "action:1x", "pane:1" }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(FocusKeyCodec::fromString(QString::fromLatin1(bad)), std::nullopt);
    }
}

// The code says which key was pressed and the characters say what it types, and the two may
// disagree. With position 41 and Qt's U the code is F while the characters are "u".
TEST(PanelKeyAdapter, KeysByPositionAndModifiers)
{
    using Code = PanelKey::Code;
    // Default-constructed flags are empty, which means no modifier.
    const Qt::KeyboardModifiers none;
    const struct
    {
        const char *name;
        quint32 scanCode;
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        Code code;
        // Follows the Qt key and shift, so the letter is lower case without shift. Empty for keys
        // such as arrows, Return and Space.
        QString characters;
    } rows[] = {
        { "CtrlFByPosition", 41, Qt::Key_F, Qt::ControlModifier, Code::F, QStringLiteral("f") },
        // Dvorak types U on the US F position.
        { "PositionBeatsLayout", 41, Qt::Key_U, Qt::ControlModifier, Code::F, QStringLiteral("u") },
        { "SynthesizedFallsBackToKey", 0, Qt::Key_K, Qt::ControlModifier, Code::K, QStringLiteral("k") },
        { "E", 26, Qt::Key_E, none, Code::E, QStringLiteral("e") },
        { "P", 33, Qt::Key_P, none, Code::P, QStringLiteral("p") },
        { "ShiftedLetter", 38, Qt::Key_A, Qt::ShiftModifier, Code::A, QStringLiteral("A") },
        { "Digit", 10, Qt::Key_1, Qt::ControlModifier, Code::Digit1, QStringLiteral("1") },
        { "ShiftedDigit", 10, Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, Code::Digit1,
            QStringLiteral("!") },
        { "AzertyDigitRow", 10, Qt::Key_Ampersand, Qt::ControlModifier, Code::Digit1, QStringLiteral("&") },
        { "KeypadDigit", 89, Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier, Code::Digit3,
            QStringLiteral("3") },
        { "Up", 111, Qt::Key_Up, none, Code::Up, QString() },
        { "Return", 36, Qt::Key_Return, none, Code::Return, QString() },
        { "KeypadEnter", 104, Qt::Key_Enter, Qt::KeypadModifier, Code::KeypadEnter, QString() },
        { "Backspace", 22, Qt::Key_Backspace, Qt::ControlModifier, Code::Delete, QString() },
        { "ForwardDelete", 119, Qt::Key_Delete, none, Code::ForwardDelete, QString() },
        { "Escape", 9, Qt::Key_Escape, none, Code::Escape, QString() },
        { "PageDown", 117, Qt::Key_PageDown, none, Code::PageDown, QString() },
        { "Space", 65, Qt::Key_Space, none, Code::Space, QString() },
        { "Unknown", 67, Qt::Key_F1, none, Code::Other, QString() },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const PanelKey key = PanelKeyAdapter::key(row.scanCode, row.qtKey, row.modifiers);
        EXPECT_EQ(key.code, row.code);
        EXPECT_EQ(key.characters, row.characters);
        // Qt's Control flag is what the panel calls command, whatever other flags are set.
        EXPECT_EQ(key.command, row.modifiers.testFlag(Qt::ControlModifier));
        EXPECT_EQ(key.shift, row.modifiers.testFlag(Qt::ShiftModifier));
    }
    // Alt becomes option and Meta becomes control; neither may be taken for command.
    const PanelKey altMeta = PanelKeyAdapter::key(111, Qt::Key_Up, Qt::AltModifier | Qt::MetaModifier);
    EXPECT_TRUE(altMeta.option);
    EXPECT_TRUE(altMeta.control);
    EXPECT_FALSE(altMeta.command);
}

TEST(PanelKeyAdapter, PasteShortcuts)
{
    // Control with V and Shift with Insert both paste, and the keypad flag does not get in the
    // way. An extra Alt does, and so does the wrong modifier for the key.
    const struct
    {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        bool paste;
    } rows[] = {
        { Qt::Key_V, Qt::ControlModifier, true },
        { Qt::Key_Insert, Qt::ShiftModifier, true },
        { Qt::Key_Insert, Qt::ShiftModifier | Qt::KeypadModifier, true },
        { Qt::Key_V, Qt::NoModifier, false },
        { Qt::Key_V, Qt::ControlModifier | Qt::AltModifier, false },
        { Qt::Key_Insert, Qt::ControlModifier, false },
    };
    for (const auto &row : rows) {
        // These rows have no names, so the shortcut's own text labels a failure.
        SCOPED_TRACE(
            QKeySequence(QKeyCombination(row.modifiers, Qt::Key(row.qtKey))).toString().toStdString());
        // Scan code 0 makes the adapter rely on the Qt key alone.
        EXPECT_EQ(PanelKeyAdapter::key(0, row.qtKey, row.modifiers).paste, row.paste);
    }
}

TEST(PanelKeyAdapter, CaretOfTextInput)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nTextInput { text: \"abc\" }", QUrl());
    // The caller owns a component's root object. Declared after the engine, it is destroyed before
    // it.
    std::unique_ptr<QObject> input(component.create());
    ASSERT_TRUE(input) << component.errorString().toStdString();
    // Selects backwards, from 3 to 1, to show that start and end come out in order whichever way
    // the selection was made.
    QMetaObject::invokeMethod(input.get(), "select", Q_ARG(int, 3), Q_ARG(int, 1));
    const std::optional<SearchCaret> caret = PanelKeyAdapter::caretOf(input.get());
    ASSERT_TRUE(caret.has_value());
    EXPECT_EQ(caret->selectionStart, 1);
    EXPECT_EQ(caret->selectionEnd, 3);
    EXPECT_EQ(caret->textLength, 3);

    // Has none of a text input's properties; that and a null pointer both mean that there is no
    // caret.
    QObject plain;
    EXPECT_EQ(PanelKeyAdapter::caretOf(&plain), std::nullopt);
    EXPECT_EQ(PanelKeyAdapter::caretOf(nullptr), std::nullopt);
}

// Replays the model's signals onto a list of ids, as a view would.
class ShadowView
{
public:
    // The connections have no context object and the slots capture this view, so it has to stay
    // alive for as long as the model emits.
    explicit ShadowView(ClipListModel &model)
        : m_model(model)
    {
        // Reads the id back from the model while a signal is handled, so the model's rows must
        // already agree with each signal when it is emitted, not just at the end of the update.
        auto idAt
            = [this](int row) { return m_model.data(m_model.index(row), ClipListModel::IdRole).toString(); };
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
            [this, idAt](const QModelIndex &, int first, int last) {
                // Ascending order, so each id lands at its final row.
                for (int row = first; row <= last; ++row)
                    ids.insert(row, idAt(row));
            });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
            [this](const QModelIndex &, int first, int last) { ids.remove(first, last - first + 1); });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved,
            [this](const QModelIndex &, int start, int end, const QModelIndex &, int destination) {
                // The block is copied out first, as the removal would lose it.
                const QStringList moved = ids.mid(start, end - start + 1);
                ids.remove(start, moved.size());
                // The destination counts rows as they were before the move. Moving row 2 down to
                // destination 5 takes one row out above it, so the id goes in at 4; a move up
                // needs no correction.
                const int at = destination > start ? destination - int(moved.size()) : destination;
                for (int i = 0; i < moved.size(); ++i)
                    ids.insert(at + i, moved.at(i));
                ++moves;
            });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this, idAt] {
            ids.clear();
            for (int row = 0; row < m_model.rowCount(); ++row)
                ids.append(idAt(row));
            ++resets;
        });
        // Records only the first row of a changed range.
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
            [this](const QModelIndex &from, const QModelIndex &) { changedRows.append(from.row()); });
    }

    QStringList ids;
    QList<int> changedRows;
    int moves = 0;
    // Lets a test prove that an update went through row signals and not through a full rebuild,
    // which would leave the same ids.
    int resets = 0;

private:
    ClipListModel &m_model;
};

// The same form without braces that the model's id role gives, so both lists can be compared as
// strings.
QStringList idsOf(const QList<ClipItem> &clips)
{
    QStringList ids;
    for (const ClipItem &clip : clips)
        ids.append(clip.id.toString(QUuid::WithoutBraces));
    return ids;
}

TEST(ClipListModel, DiffsByIdWithoutResetting)
{
    // The function is the model's clock; a constant keeps ages from changing during the test.
    ClipListModel model([] { return 0.0; });
    // Checks the model's signals and indexes against Qt's rules throughout and reports a violation
    // as a warning.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    ShadowView view(model);
    QList<ClipItem> pool;
    for (int i = 0; i < 40; ++i)
        pool.append(clip(ClipType::Text, QStringLiteral("clip %1").arg(i)));

    ASSERT_TRUE(model.setRows(pool));
    EXPECT_EQ(view.ids, idsOf(pool));
    // The result says whether anything changed; the same rows again must count as no change.
    EXPECT_FALSE(model.setRows(pool));

    // A used clip moves to the top and is re-dated: one move and one changed row, no reset.
    QList<ClipItem> bumped = pool;
    // Taken out and put in front with its id kept, which is what lets the model see a move instead
    // of a removal and an insertion.
    ClipItem used = bumped.takeAt(25);
    used.createdAt += 60;
    bumped.prepend(used);
    view.changedRows.clear();
    EXPECT_TRUE(model.setRows(bumped));
    EXPECT_EQ(view.ids, idsOf(bumped));
    EXPECT_EQ(view.moves, 1);
    // Row 0 is the clip's new place, so the change is announced in terms of the order after the
    // move.
    EXPECT_EQ(view.changedRows, (QList<int> { 0 }));

    // Typing narrows and widening restores; random reorders too. Nothing needs a reset here.
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        QList<ClipItem> next;
        for (const ClipItem &item : std::as_const(pool)) {
            // Keeps about two clips in three, so successive rounds both remove and bring back
            // rows.
            if (random.bounded(3) != 0)
                next.append(item);
        }
        // Every fourth round is shuffled as well, swapping each position from the end with a
        // random one up to it.
        if (round % 4 == 0) {
            for (qsizetype i = next.size() - 1; i > 0; --i)
                next.swapItemsAt(i, random.bounded(int(i + 1)));
        }
        // Changes the copy and not the pool, so the clip is unpinned again when a later round
        // brings it back.
        if (round % 5 == 0 && !next.isEmpty())
            next[0].isPinned = !next[0].isPinned;
        model.setRows(next);
        // Fatal, because once the shadow list has drifted all later rounds would fail too.
        ASSERT_EQ(view.ids, idsOf(next)) << "round " << round;
        ASSERT_EQ(idsOf(model.rows()), idsOf(next));
        ASSERT_EQ(model.count(), next.size());
    }
    // Covers the first fill and the bump as well as the 200 rounds.
    EXPECT_EQ(view.resets, 0);
    model.setRows({});
    EXPECT_TRUE(view.ids.isEmpty());
}

TEST(ClipListModel, HugeReorderResets)
{
    ClipListModel model([] { return 0.0; });
    ShadowView view(model);
    QList<ClipItem> rows;
    for (int i = 0; i < 3000; ++i)
        rows.append(clip(ClipType::Text, QString::number(i)));
    model.setRows(rows);
    // Reversing 3000 rows would take a move for almost each of them, which is where one reset is
    // the better bargain.
    std::reverse(rows.begin(), rows.end());
    model.setRows(rows);
    EXPECT_EQ(view.ids, idsOf(rows));
    // Exactly one: the first fill arrived as insertions, and only the reversal reset the view.
    EXPECT_EQ(view.resets, 1);
}

TEST(ClipListModel, Roles)
{
    // Two hours after the clip's creation time of 1000, which is where the "2h" in the label comes
    // from.
    ClipListModel model([] { return 1000.0 + 7200; });
    const ClipItem link
        = clip(ClipType::Link, QStringLiteral("https://a.example"), QStringLiteral("Firefox"), true);
    model.setRows({ link });
    const QModelIndex index = model.index(0);
    const QHash<int, QByteArray> names = model.roleNames();
    // Looks the role up by the name QML uses, so a renamed role fails here even if its number
    // still works.
    auto value = [&](const char *name) { return model.data(index, names.key(name)); };
    EXPECT_EQ(value("clipId").toString(), link.id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(value("type").toString(), QStringLiteral("link"));
    EXPECT_EQ(value("content").toString(), link.content);
    EXPECT_EQ(value("sourceApp").toString(), QStringLiteral("Firefox"));
    // An absent value has to be an invalid variant and not an empty string, so that QML can tell
    // the two apart.
    EXPECT_FALSE(value("bundleID").isValid());
    EXPECT_EQ(value("createdAt").toDouble(), 1000.0);
    EXPECT_TRUE(value("isPinned").toBool());
    EXPECT_EQ(value("rowTitle").toString(), link.content);
    EXPECT_EQ(value("typeTitle").toString(), QStringLiteral("Links"));
    EXPECT_EQ(value("tint").value<QColor>(), TypeDisplay::meta(ClipType::Link).tint);
    EXPECT_EQ(value("accessibilityLabel").toString(),
        QStringLiteral("Links, https://a.example, from Firefox, copied 2h, pinned"));
    EXPECT_EQ(model.indexOfId(link.id.toString(QUuid::WithoutBraces)), 0);
    // An id that no row has gives -1, as QList::indexOf does.
    EXPECT_EQ(model.indexOfId(QUuid::createUuid().toString()), -1);
    // Read through the property system, the way a QML binding does, and not through the C++
    // getter.
    EXPECT_EQ(model.property("count").toInt(), 1);
}

}
