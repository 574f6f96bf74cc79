// Lists, search, selection and the setters' side effects of the history panel's view model.
#include "ViewModelFixture.h"

#include <QSignalSpy>

namespace {

using State = ViewModelFixture;

// Pinned clips come before the rest and newer ones before older ones, so adding older, pinned,
// newest lists as pinned, newest, older. No refresh() runs here: construction alone has to fill
// the list and select its first row.
TEST_F(State, StartsFilledWithFirstClipSelected)
{
    addText(QStringLiteral("older"));
    addText(QStringLiteral("pinned"), true);
    addText(QStringLiteral("newest"));
    makeViewModel();
    EXPECT_EQ(itemContents(),
        (QStringList { QStringLiteral("pinned"), QStringLiteral("newest"), QStringLiteral("older") }));
    EXPECT_EQ(visibleContents(), itemContents());
    EXPECT_EQ(selectedContent(), QStringLiteral("pinned"));
    EXPECT_TRUE(vm->focus().isList());
    EXPECT_EQ(vm->rows()->count(), 3);
    EXPECT_FALSE(vm->cmdkOpen());
}

// One case of the search table. The first entry of expected is also the clip that must end up
// selected, so the entries have to stand in list order, newest first.
struct SearchRow
{
    const char *name;
    QString query;
    std::optional<ClipType> filter;
    QStringList expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SearchRow; without it a failing case would print the struct as raw bytes.
void PrintTo(const SearchRow &row, std::ostream *os)
{
    *os << row.name;
}

// Seven clips serve every row: four texts, one link, one image, one code clip and no colour. The
// counts checked in Lists rest on these numbers, so a clip added here changes them as well as the
// expected lists.
class Search : public ViewModelFixture, public ::testing::WithParamInterface<SearchRow>
{
protected:
    void SetUp() override
    {
        ViewModelFixture::SetUp();
        // The query " x" would find this clip if the model trimmed its input.
        add(ClipType::Text, QStringLiteral("x"));
        // The é is one code point here and an e with a combining accent in the next clip, so
        // matching has to treat both spellings alike.
        add(ClipType::Text, QStringLiteral("caf\u00e9 au lait"));
        add(ClipType::Text, QStringLiteral("My Re\u0301sume\u0301 draft"));
        add(ClipType::Link, QStringLiteral("https://example.com/recipes"), QStringLiteral("Terminal"));
        add(ClipType::Image, QStringLiteral("/data/images/0a1b.png"));
        add(ClipType::Code, QStringLiteral("int main() { return 0; }"), QStringLiteral("Kate"));
        // Matches only in its bundle id, which is not searched.
        ClipItem bundled { QUuid::createUuid(), ClipType::Text, QStringLiteral("plain words"), std::nullopt,
            QStringLiteral("org.zebra.App"), clock += 10, false };
        store->add(bundled);
        makeViewModel();
    }
};

TEST_P(Search, Lists)
{
    const SearchRow &row = GetParam();
    // The query, set second, must narrow the filtered list and not replace the filter.
    vm->setFilter(row.filter);
    vm->setQuery(row.query);
    EXPECT_EQ(visibleContents(), row.expected);
    // Counts always cover the whole history per type; a type without clips has no entry.
    EXPECT_EQ(vm->counts().at(ClipType::Text), 4);
    EXPECT_EQ(vm->counts().at(ClipType::Link), 1);
    EXPECT_EQ(vm->counts().count(ClipType::Color), 0u);
    EXPECT_EQ(vm->countsMap().value(QStringLiteral("text")).toInt(), 4);
    EXPECT_FALSE(vm->countsMap().contains(QStringLiteral("color")));
    // The invariant: a visible clip is selected exactly when there is one.
    if (row.expected.isEmpty())
        EXPECT_EQ(vm->selectedID(), std::nullopt);
    else
        EXPECT_EQ(selectedContent(), row.expected.first());
}

// The lambda at the end turns each row's name into a test name, so names have to be unique and
// free of spaces and punctuation. In FilterAndQuery the filter leaves the four texts, and "a" then
// drops only "x".
INSTANTIATE_TEST_SUITE_P(ViewModel, Search,
    ::testing::Values(
        SearchRow { "EmptyListsAll", QString(), std::nullopt,
            { QStringLiteral("plain words"), QStringLiteral("int main() { return 0; }"),
                QStringLiteral("/data/images/0a1b.png"), QStringLiteral("https://example.com/recipes"),
                QStringLiteral("My Re\u0301sume\u0301 draft"), QStringLiteral("caf\u00e9 au lait"),
                QStringLiteral("x") } },
        SearchRow { "CaseAndDiacritics", QStringLiteral("CAFE"), std::nullopt,
            { QStringLiteral("caf\u00e9 au lait") } },
        SearchRow { "DecomposedAccents", QStringLiteral("resume"), std::nullopt,
            { QStringLiteral("My Re\u0301sume\u0301 draft") } },
        SearchRow { "AccentedQuery", QStringLiteral("R\u00c9SUM\u00c9"), std::nullopt,
            { QStringLiteral("My Re\u0301sume\u0301 draft") } },
        SearchRow { "QueryNotTrimmed", QStringLiteral(" x"), std::nullopt, {} },
        SearchRow {
            "PicturePath", QStringLiteral("png"), std::nullopt, { QStringLiteral("/data/images/0a1b.png") } },
        SearchRow { "BundleIdNotSearched", QStringLiteral("zebra"), std::nullopt, {} },
        SearchRow { "SourceApp", QStringLiteral("termi"), std::nullopt,
            { QStringLiteral("https://example.com/recipes") } },
        SearchRow { "TypeNameNotSearched", QStringLiteral("Links"), std::nullopt, {} },
        SearchRow { "RegexCharactersAreLiteral", QStringLiteral("() {"), std::nullopt,
            { QStringLiteral("int main() { return 0; }") } },
        SearchRow { "FilterOnly", QString(), ClipType::Code, { QStringLiteral("int main() { return 0; }") } },
        SearchRow { "FilterAndQuery", QStringLiteral("a"), ClipType::Text,
            { QStringLiteral("plain words"), QStringLiteral("My Re\u0301sume\u0301 draft"),
                QStringLiteral("caf\u00e9 au lait") } },
        SearchRow { "FilterWithoutMatches", QStringLiteral("main"), ClipType::Link, {} },
        SearchRow { "FilterOfAbsentType", QString(), ClipType::Color, {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(State, SettersRunTheirSideEffectsOnEveryAssignment)
{
    // Beta is newer and therefore selected at first, which lets the query "alp" below move the
    // selection to this clip.
    const ClipItem a = addText(QStringLiteral("alpha"));
    addText(QStringLiteral("beta"));
    makeViewModel();
    QSignalSpy queryChanged(vm.get(), &HistoryViewModel::queryChanged);
    QSignalSpy focusChanged(vm.get(), &HistoryViewModel::focusChanged);

    // An equal query still returns focus to the list and renews a selection that is not visible.
    vm->setFocus(PanelFocusTarget::control(FocusKey::chip(std::nullopt)));
    vm->setQuery(QString());
    EXPECT_TRUE(vm->focus().isList());
    EXPECT_EQ(queryChanged.count(), 0);
    // One signal for the move to the chip and one for the return to the list.
    EXPECT_EQ(focusChanged.count(), 2);

    // Only the first of these two calls changes the query. It hides beta, so the selection passes
    // to alpha; the second emits nothing.
    vm->setQuery(QStringLiteral("alp"));
    vm->setQuery(QStringLiteral("alp"));
    EXPECT_EQ(queryChanged.count(), 1);
    EXPECT_EQ(vm->selectedID(), a.id);

    // An equal filter does the same.
    vm->setFocus(PanelFocusTarget::control(FocusKey::button(ItemAction::Pin)));
    vm->setFilter(std::nullopt);
    EXPECT_TRUE(vm->focus().isList());

    // An equal selection clears the QR preview and returns focus to the list.
    vm->setQrPreview(somePicture());
    vm->setFocus(PanelFocusTarget::control(FocusKey::action(0)));
    // Created only now, because the selection has already moved from beta to alpha above and that
    // signal must not count.
    QSignalSpy selectionChanged(vm.get(), &HistoryViewModel::selectedIDChanged);
    vm->setSelectedID(a.id);
    EXPECT_FALSE(vm->hasQrPreview());
    EXPECT_TRUE(vm->focus().isList());
    EXPECT_EQ(selectionChanged.count(), 0);

    // Any assignment to the sheet's filter highlights its first row.
    vm->setCmdkIndex(2);
    vm->setCmdkQuery(vm->cmdkQuery());
    EXPECT_EQ(vm->cmdkIndex(), 0);

    // The plain properties have no further effects.
    vm->setQrPreview(somePicture());
    vm->setFocus(PanelFocusTarget::control(FocusKey::action(1)));
    vm->setFocusToken(QUuid::createUuid());
    vm->setCmdkOpen(true);
    vm->setFrames({ { FocusKey::action(0), QRectF(0, 0, 10, 10) } });
    // The preview and the focus were set before the token, the sheet and the frames, so these
    // checks catch a setter among the later ones that clears the first or moves the second.
    EXPECT_TRUE(vm->hasQrPreview());
    EXPECT_EQ(vm->focus(), PanelFocusTarget::control(FocusKey::action(1)));
    EXPECT_EQ(vm->selectedID(), a.id);
}

// A selected clip has to be visible: when the list changes, a hidden selection gives way to the
// first visible clip, or to none if the list is empty.
TEST_F(State, SelectionFollowsTheVisibleList)
{
    const ClipItem link = add(ClipType::Link, QStringLiteral("https://a.example"));
    addText(QStringLiteral("text two"));
    const ClipItem newest = addText(QStringLiteral("text one"));
    makeViewModel();
    vm->setSelectedID(link.id);
    // Set after the selection, because setSelectedID() clears the preview.
    vm->setQrPreview(somePicture());

    // Filtering out the selected clip selects the first visible one and clears the QR preview.
    vm->setFilter(ClipType::Text);
    EXPECT_EQ(vm->selectedID(), newest.id);
    EXPECT_FALSE(vm->hasQrPreview());

    // A clip that stays visible stays selected.
    vm->setFilter(std::nullopt);
    vm->setSelectedID(link.id);
    vm->setQuery(QStringLiteral("https"));
    EXPECT_EQ(vm->selectedID(), link.id);

    // Nothing visible: nothing selected.
    vm->setQuery(QStringLiteral("nothing matches"));
    EXPECT_EQ(vm->selectedID(), std::nullopt);
    EXPECT_EQ(vm->selectedItem(), std::nullopt);
    EXPECT_TRUE(vm->selectedItemMap().isEmpty());
}

// refresh() takes in changes of the store and keeps what the user has set up. The selection
// follows the id, not the row: "two" moves from the first row to the second and stays selected.
TEST_F(State, RefreshKeepsTheSelection)
{
    addText(QStringLiteral("one"));
    const ClipItem two = addText(QStringLiteral("two"));
    makeViewModel();
    vm->setSelectedID(two.id);
    // All three contents hold an "o", so the search hides none of them and each change of the list
    // comes from the store.
    vm->setQuery(QStringLiteral("o"));
    vm->setCmdkQuery(QStringLiteral("json"));
    vm->setFocus(PanelFocusTarget::control(FocusKey::chip(ClipType::Text)));

    // A clip captured while the panel is open lists first; the selection stays.
    addText(QStringLiteral("three o'clock"));
    vm->refresh();
    EXPECT_EQ(visibleContents(),
        (QStringList { QStringLiteral("three o'clock"), QStringLiteral("two"), QStringLiteral("one") }));
    EXPECT_EQ(vm->selectedID(), two.id);
    EXPECT_EQ(vm->query(), QStringLiteral("o"));
    EXPECT_EQ(vm->cmdkQuery(), QStringLiteral("json"));
    // Unlike the setters for query and filter, a refresh that keeps the selection leaves the focus
    // where it was.
    EXPECT_EQ(vm->focus(), PanelFocusTarget::control(FocusKey::chip(ClipType::Text)));

    // The selected clip removed behind the view model's back: the first visible clip is selected.
    store->remove(two.id);
    vm->refresh();
    EXPECT_EQ(selectedContent(), QStringLiteral("three o'clock"));
    EXPECT_TRUE(vm->focus().isList());
}

TEST_F(State, PanelWillShowStartsClean)
{
    const ClipItem older = addText(QStringLiteral("older"));
    const ClipItem pinned = addText(QStringLiteral("pinned"), true);
    addText(QStringLiteral("newest"));
    makeViewModel();
    vm->setFilter(ClipType::Link);
    vm->setQuery(QStringLiteral("zzz"));
    vm->setSelectedID(std::nullopt);
    vm->setCmdkOpen(true);
    // The query goes before the index: assigning it sets the index to 0, which would undo the 2.
    vm->setCmdkQuery(QStringLiteral("abc"));
    vm->setCmdkIndex(2);
    // Last of the changes, since setting the filter, the query or the selection would send the
    // focus back to the list.
    vm->setFocus(PanelFocusTarget::control(FocusKey::action(0)));
    const QUuid token = vm->focusToken();

    // The query "zzz" and the link filter hide this clip, so both have to be cleared before it can
    // become the selection.
    vm->panelWillShow(older.id);
    EXPECT_EQ(vm->query(), QString());
    EXPECT_EQ(vm->filter(), std::nullopt);
    EXPECT_FALSE(vm->cmdkOpen());
    // The sheet's filter and highlight wait for the next opening of the sheet.
    EXPECT_EQ(vm->cmdkQuery(), QStringLiteral("abc"));
    EXPECT_EQ(vm->cmdkIndex(), 2);
    EXPECT_TRUE(vm->focus().isList());
    EXPECT_EQ(vm->selectedID(), older.id);
    EXPECT_NE(vm->focusToken(), token);

    // An unknown clip, or none, selects the first row: the newest pinned clip.
    vm->panelWillShow(QUuid::createUuid());
    EXPECT_EQ(vm->selectedID(), pinned.id);
    vm->panelWillShow(std::nullopt);
    EXPECT_EQ(vm->selectedID(), pinned.id);
}

TEST_F(State, EmptyHistory)
{
    makeViewModel();
    vm->panelWillShow(QUuid::createUuid());
    EXPECT_EQ(vm->selectedID(), std::nullopt);
    EXPECT_TRUE(vm->focus().isList());
    vm->setQrPreview(somePicture());
    vm->setFocus(PanelFocusTarget::control(FocusKey::chip(std::nullopt)));
    // There is no row to select, yet the call still clears the preview and returns the focus to
    // the list.
    vm->selectFirst();
    EXPECT_EQ(vm->selectedID(), std::nullopt);
    EXPECT_FALSE(vm->hasQrPreview());
    EXPECT_TRUE(vm->focus().isList());
    EXPECT_TRUE(vm->smartActions().isEmpty());
    // Without a selected clip, smartActions() has to answer without a call to the catalogue.
    EXPECT_EQ(catalogueCalls, 0);
}

TEST_F(State, SelectFirstAndLast)
{
    const ClipItem last = addText(QStringLiteral("c"));
    addText(QStringLiteral("b"));
    const ClipItem first = addText(QStringLiteral("a"));
    makeViewModel();
    // The first row is already selected, so going to the last one first lets selectFirst() show an
    // effect.
    vm->selectLast();
    EXPECT_EQ(vm->selectedID(), last.id);
    vm->selectFirst();
    EXPECT_EQ(vm->selectedID(), first.id);
}

// QML sees strings and maps in place of the C++ types, so the test goes through property() and
// setProperty() to cover the conversion in both directions.
TEST_F(State, QmlFacingProperties)
{
    const ClipItem link = add(ClipType::Link, QStringLiteral("https://a.example"), QStringLiteral("Firefox"));
    makeViewModel();
    EXPECT_EQ(vm->property("selectedID").toString(), link.id.toString(QUuid::WithoutBraces));
    const QVariantMap selected = vm->property("selectedItem").toMap();
    EXPECT_EQ(selected.value(QStringLiteral("type")).toString(), QStringLiteral("link"));
    EXPECT_EQ(selected.value(QStringLiteral("sourceApp")).toString(), QStringLiteral("Firefox"));
    EXPECT_EQ(selected.value(QStringLiteral("typeTitle")).toString(), QStringLiteral("Links"));

    vm->setProperty("filter", QStringLiteral("image"));
    EXPECT_EQ(vm->filter(), ClipType::Image);
    EXPECT_EQ(vm->property("visibleCount").toInt(), 0);
    // An unknown name is ignored and not read as "no filter": the image filter set above stays.
    vm->setProperty("filter", QStringLiteral("bogus"));
    EXPECT_EQ(vm->filter(), ClipType::Image);
    vm->setProperty("filter", QString());
    EXPECT_EQ(vm->filter(), std::nullopt);

    vm->setProperty("focusKey", QStringLiteral("chip:link"));
    EXPECT_EQ(vm->focus(), PanelFocusTarget::control(FocusKey::chip(ClipType::Link)));
    vm->setProperty("focusKey", QString());
    EXPECT_TRUE(vm->focus().isList());

    // Frames from QML: a key listed twice keeps its first place and its last frame.
    vm->setFrameList({
        QVariantMap { { QStringLiteral("key"), QStringLiteral("chip:") },
            { QStringLiteral("rect"), QRectF(0, 0, 1, 1) } },
        QVariantMap { { QStringLiteral("key"), QStringLiteral("nonsense") },
            { QStringLiteral("rect"), QRectF(0, 0, 1, 1) } },
        QVariantMap { { QStringLiteral("key"), QStringLiteral("action:0") },
            { QStringLiteral("rect"), QRectF(5, 5, 1, 1) } },
        QVariantMap { { QStringLiteral("key"), QStringLiteral("chip:") },
            { QStringLiteral("rect"), QRectF(2, 2, 1, 1) } },
    });
    // Four entries go in and two remain: "nonsense" is no valid key and is dropped, and the two
    // "chip:" entries become one. This is an ASSERT because the checks below index into the list.
    ASSERT_EQ(vm->frames().size(), 2);
    EXPECT_EQ(vm->frames().at(0).first, FocusKey::chip(std::nullopt));
    EXPECT_EQ(vm->frames().at(0).second, QRectF(2, 2, 1, 1));
    EXPECT_EQ(vm->frames().at(1).first, FocusKey::action(0));
}

}
