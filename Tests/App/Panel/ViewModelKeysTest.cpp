// The panel's key map with the sheet closed, and focus routing over a fixed layout of frames.
#include "ViewModelFixture.h"

namespace {

using Code = PanelKey::Code;

// Three rows (first, second, third from the top) and this layout, y growing downward:
//   chips  All (12,40) Text (60,40) Links (108,40), 40 × 24
//   rows   x 6–244, 36 high at y 80, 120 and 160
//   action chips (262,300) and (346,300), 80 × 24
//   item buttons paste, copy, pin, delete at y 400 from x 262, 60 × 28, 4 apart
class Keys : public ViewModelFixture
{
public:
    // Added in reverse, since the newest clip lists first. The layout comes last because it reads
    // the rows from the view model.
    void SetUp() override
    {
        ViewModelFixture::SetUp();
        third = addText(QStringLiteral("third"));
        second = addText(QStringLiteral("second"));
        first = addText(QStringLiteral("first"));
        makeViewModel();
        setLayout(true);
    }

    // Without action frames, Right from the list has no action to go to and lands on the Paste
    // button instead.
    void setLayout(bool withActions)
    {
        HistoryViewModel::FrameTable frames {
            { FocusKey::chip(std::nullopt), QRectF(12, 40, 40, 24) },
            { FocusKey::chip(ClipType::Text), QRectF(60, 40, 40, 24) },
            { FocusKey::chip(ClipType::Link), QRectF(108, 40, 40, 24) },
        };
        qreal y = 80;
        // The rows are taken as they are at this moment. A query set afterwards changes the
        // visible clips but leaves these frames in place, so a row can hop over the full layout
        // while its list is empty.
        for (const ClipItem &clip : vm->visible()) {
            // A row spans x 6 to 244 with its centre at 125. The chips' centres are at 32, 80 and
            // 128, which makes Links the nearest chip above it.
            frames.append({ FocusKey::row(clip.id), QRectF(6, y, 238, 36) });
            y += 40;
        }
        if (withActions) {
            frames.append({ FocusKey::action(0), QRectF(262, 300, 80, 24) });
            frames.append({ FocusKey::action(1), QRectF(346, 300, 80, 24) });
        }
        qreal x = 262;
        for (ItemAction action :
            { ItemAction::Paste, ItemAction::Copy, ItemAction::Pin, ItemAction::Delete }) {
            frames.append({ FocusKey::button(action), QRectF(x, 400, 60, 28) });
            // A width of 60 and a gap of 4 put the buttons at x 262, 326, 390 and 454. Paste thus
            // lies straight below the first action chip, which the Up and Down hops between the
            // two rely on.
            x += 64;
        }
        // Replaces the whole table; an empty one leaves no frame to hop from.
        vm->setFrames(frames);
    }

    // Sets the focus directly, so a case can start on a control without depending on the keys that
    // lead there.
    void focusOn(const FocusKey &key) { vm->setFocus(PanelFocusTarget::control(key)); }

    ClipItem first;
    ClipItem second;
    ClipItem third;
    // Carries a value from a row's arrange step to its check, which are separate functions that
    // share only the fixture.
    QUuid savedToken;
};

// With the default flags this is a bare key press, with no modifier and no caret set, as when no
// text field reports one.
PanelKey key(Code code, bool command = false, bool option = false, bool shift = false)
{
    PanelKey key;
    key.code = code;
    key.command = command;
    key.option = option;
    key.shift = shift;
    return key;
}

// Equal start and end mean a bare caret, different ones a selection, which may run backwards as in
// 3, 1. From the list, Left hops only with a bare caret at 0 and Right only with one at `length`.
// At 2 of 3 the key is left to the field, and so is any key pressed with a selection.
PanelKey caretKey(Code code, qsizetype start, qsizetype end, qsizetype length)
{
    PanelKey k = key(code);
    k.searchCaret = SearchCaret { start, end, length };
    return k;
}

// One press and its outcome. `arrange` may be null when the state after SetUp is enough; `check`
// is called without a test and must be set.
struct KeyRow
{
    const char *name;
    std::function<void(Keys &)> arrange;
    PanelKey key;
    // The expected result of handleKey. False leaves the key to the search field or the panel. A
    // key can also be consumed without changing anything, as Left is when nothing lies to the left
    // of the list.
    bool consumed;
    std::function<void(Keys &)> check;
};

// Prints the row's name for GoogleTest, which would otherwise dump the bytes of the struct.
void PrintTo(const KeyRow &row, std::ostream *os)
{
    *os << row.name;
}

// Every row runs as a test of its own with a fresh fixture, so no row sees the store, selection or
// focus that another one left.
class KeyMap : public Keys, public ::testing::WithParamInterface<KeyRow>
{
};

TEST_P(KeyMap, Outcome)
{
    const KeyRow &row = GetParam();
    if (row.arrange)
        row.arrange(*this);
    // Comes after the arrange step, so the log holds only what the key press caused.
    log.clear();
    EXPECT_EQ(vm->handleKey(row.key), row.consumed);
    row.check(*this);
}

// Takes a pointer to a member because the table is built before any fixture exists, and the clips
// get new random ids in each test. The id is looked up only when the check runs.
auto selected(ClipItem Keys::*clip)
{
    return [clip](Keys &t) {
        EXPECT_EQ(t.vm->selectedID(), (t.*clip).id);
        EXPECT_TRUE(t.vm->focus().isList());
    };
}

// Suits chips, actions and buttons, whose keys are fixed. A row's key holds a clip id, which is
// not known when the table is built.
auto focused(FocusKey key)
{
    return [key](Keys &t) { EXPECT_EQ(t.vm->focus(), PanelFocusTarget::control(key)); };
}

// Focus stays on the list with the first row selected and nothing else happened.
void unchanged(Keys &t)
{
    // The first row is what a new view model has selected, so this fits rows whose arrange step
    // leaves the selection alone.
    EXPECT_EQ(t.vm->selectedID(), t.first.id);
    EXPECT_TRUE(t.vm->focus().isList());
    EXPECT_EQ(t.vm->items().size(), 3);
    EXPECT_TRUE(t.log.isEmpty()) << t.log.join(QLatin1Char('|')).toStdString();
}

// Changes the selection only; the focus stays on the list, where the press then starts.
auto selectRow(ClipItem Keys::*clip)
{
    return [clip](Keys &t) { t.vm->setSelectedID((t.*clip).id); };
}

// The expected hops follow from the frames in setLayout, so moving a frame can change several
// rows. The last argument turns each row's name into the test's name, so names must be unique and
// consist of letters and digits only.
INSTANTIATE_TEST_SUITE_P(ViewModel, KeyMap,
    ::testing::Values(
        // The selection through the list.
        KeyRow { "DownMovesSelection", nullptr, key(Code::Down), true, selected(&Keys::second) },
        KeyRow { "DownWrapsToFirst", selectRow(&Keys::third), key(Code::Down), true, selected(&Keys::first) },
        KeyRow { "UpMovesSelection", selectRow(&Keys::third), key(Code::Up), true, selected(&Keys::second) },
        KeyRow { "ShiftUpIsUp", selectRow(&Keys::third), key(Code::Up, false, false, true), true, selected(&Keys::second) },
        KeyRow { "CommandUpSelectsFirst", selectRow(&Keys::third), key(Code::Up, true), true, selected(&Keys::first) },
        KeyRow { "OptionUpSelectsFirst", selectRow(&Keys::third), key(Code::Up, false, true), true, selected(&Keys::first) },
        KeyRow { "CommandDownFromChipSelectsLast", [](Keys &t) { t.focusOn(FocusKey::chip(std::nullopt)); },
            key(Code::Down, true), true, selected(&Keys::third) },
        KeyRow { "OptionDownSelectsLast", nullptr, key(Code::Down, false, true), true, selected(&Keys::third) },
        KeyRow { "HomeSelectsFirst", selectRow(&Keys::second), key(Code::Home), true, selected(&Keys::first) },
        KeyRow { "PageUpSelectsFirst", [](Keys &t) { t.focusOn(FocusKey::action(1)); }, key(Code::PageUp), true,
            selected(&Keys::first) },
        KeyRow { "EndSelectsLast", nullptr, key(Code::End), true, selected(&Keys::third) },
        KeyRow { "PageDownSelectsLast", nullptr, key(Code::PageDown), true, selected(&Keys::third) },
        KeyRow { "DownOnOneRowReselects",
            [](Keys &t) {
                // The query leaves a single row, so Down wraps round onto the row that is already
                // selected.
                t.vm->setQuery(QStringLiteral("first"));
                t.vm->setQrPreview(ViewModelFixture::somePicture());
            },
            key(Code::Down), true,
            [](Keys &t) {
                EXPECT_EQ(t.vm->selectedID(), t.first.id);
                // Selecting the same row again still counts as a selection and clears the preview.
                EXPECT_FALSE(t.vm->hasQrPreview());
            } },

        // Leaving the list and hopping between controls by position.
        KeyRow { "UpOnFirstRowHopsToNearestChip", nullptr, key(Code::Up), true, focused(FocusKey::chip(ClipType::Link)) },
        KeyRow { "UpOnEmptyListDoesNothing", [](Keys &t) { t.vm->setQuery(QStringLiteral("nothing at all")); },
            key(Code::Up), true,
            [](Keys &t) {
                // There is no row to start from, so the key is consumed but the focus does not
                // jump to a chip.
                EXPECT_TRUE(t.vm->focus().isList());
                EXPECT_EQ(t.vm->selectedID(), std::nullopt);
            } },
        KeyRow { "DownFromChipOntoSelectedRowOnlyFocusesList",
            [](Keys &t) {
                // The preview is set to tell two cases apart: a new selection would clear it, a
                // mere change of focus does not.
                t.vm->setQrPreview(ViewModelFixture::somePicture());
                t.focusOn(FocusKey::chip(ClipType::Link));
            },
            key(Code::Down), true,
            [](Keys &t) {
                EXPECT_TRUE(t.vm->focus().isList());
                EXPECT_EQ(t.vm->selectedID(), t.first.id);
                // The first row was selected all along, so coming back from the chip moved only
                // the focus.
                EXPECT_TRUE(t.vm->hasQrPreview());
            } },
        KeyRow { "LeftBetweenChips", [](Keys &t) { t.focusOn(FocusKey::chip(ClipType::Text)); }, key(Code::Left), true,
            focused(FocusKey::chip(std::nullopt)) },
        KeyRow { "LeftFromFirstChipStays", [](Keys &t) { t.focusOn(FocusKey::chip(std::nullopt)); }, key(Code::Left), true,
            focused(FocusKey::chip(std::nullopt)) },
        KeyRow { "RightFromChipsToFirstActionChip", [](Keys &t) { t.focusOn(FocusKey::chip(ClipType::Link)); },
            key(Code::Right), true, focused(FocusKey::action(0)) },
        KeyRow { "DownFromActionToButton", [](Keys &t) { t.focusOn(FocusKey::action(0)); }, key(Code::Down), true,
            focused(FocusKey::button(ItemAction::Paste)) },
        KeyRow { "UpFromButtonToAction", [](Keys &t) { t.focusOn(FocusKey::button(ItemAction::Paste)); }, key(Code::Up),
            true, focused(FocusKey::action(0)) },
        KeyRow { "LeftFromActionSelectsNearestRow",
            [](Keys &t) {
                // The action chip starts at y 300, below all rows. The third row, from 160 to 196,
                // is the nearest one to its left and not the selected first row.
                t.vm->setQrPreview(ViewModelFixture::somePicture());
                t.focusOn(FocusKey::action(0));
            },
            key(Code::Left), true,
            [](Keys &t) {
                EXPECT_EQ(t.vm->selectedID(), t.third.id);
                EXPECT_TRUE(t.vm->focus().isList());
                // Unlike a return to the row already selected, this hop chose another clip, so the
                // preview goes.
                EXPECT_FALSE(t.vm->hasQrPreview());
            } },
        KeyRow { "RightFromListGoesStraightToFirstAction", nullptr, key(Code::Right), true, focused(FocusKey::action(0)) },
        KeyRow { "RightFromListWithoutActionsSearches", [](Keys &t) { t.setLayout(false); }, key(Code::Right), true,
            focused(FocusKey::button(ItemAction::Paste)) },
        KeyRow { "LeftFromListFindsNothing", nullptr, key(Code::Left), true, unchanged },
        KeyRow { "HopWithoutOriginFrame", [](Keys &t) { t.vm->setFrames({}); }, key(Code::Up), true, unchanged },

        // The search field's caret decides whether Left and Right leave the list.
        KeyRow { "LeftInsideQueryGoesToField", [](Keys &t) { t.vm->setQuery(QStringLiteral("abc")); },
            caretKey(Code::Left, 2, 2, 3), false, [](Keys &t) { EXPECT_TRUE(t.vm->focus().isList()); } },
        KeyRow { "LeftAtQueryStartHops", [](Keys &t) { t.vm->setQuery(QStringLiteral("fir")); },
            caretKey(Code::Left, 0, 0, 3), true, [](Keys &t) { EXPECT_TRUE(t.vm->focus().isList()); } },
        KeyRow { "LeftWithSelectionGoesToField", [](Keys &t) { t.vm->setQuery(QStringLiteral("abc")); },
            caretKey(Code::Left, 1, 3, 3), false, [](Keys &t) { EXPECT_TRUE(t.vm->focus().isList()); } },
        KeyRow { "RightWithSelectionGoesToField", [](Keys &t) { t.vm->setQuery(QStringLiteral("abc")); },
            caretKey(Code::Right, 3, 1, 3), false, [](Keys &t) { EXPECT_TRUE(t.vm->focus().isList()); } },
        KeyRow { "RightAtQueryEndHops", [](Keys &t) { t.vm->setQuery(QStringLiteral("abc")); },
            caretKey(Code::Right, 3, 3, 3), true, focused(FocusKey::action(0)) },
        KeyRow { "QueryWithoutTextFieldHops", [](Keys &t) { t.vm->setQuery(QStringLiteral("abc")); }, key(Code::Right),
            true, focused(FocusKey::action(0)) },
        KeyRow { "LeftFromControlIgnoresCaret",
            [](Keys &t) {
                // From the list, a caret at 1 of 3 would leave Left to the field. With a chip
                // focused the caret does not matter and the key hops to the chip on the left.
                t.vm->setQuery(QStringLiteral("abc"));
                t.focusOn(FocusKey::chip(ClipType::Text));
            },
            caretKey(Code::Left, 1, 1, 3), true, focused(FocusKey::chip(std::nullopt)) },

        // Return activates.
        KeyRow { "ReturnOnListPastes", nullptr, key(Code::Return), true,
            [](Keys &t) {
                // The clipboard text is written before anything else, ahead of the request to
                // close the panel.
                EXPECT_EQ(t.log.first(), QStringLiteral("text:first"));
                EXPECT_TRUE(t.log.contains(QStringLiteral("close")));
            } },
        KeyRow { "ReturnWithoutSelection", [](Keys &t) { t.vm->setQuery(QStringLiteral("nothing at all")); },
            key(Code::Return), true, [](Keys &t) { EXPECT_TRUE(t.log.isEmpty()); } },
        KeyRow { "ReturnOnChipFilters", [](Keys &t) { t.focusOn(FocusKey::chip(ClipType::Link)); }, key(Code::Return), true,
            [](Keys &t) {
                EXPECT_EQ(t.vm->filter(), ClipType::Link);
                EXPECT_TRUE(t.vm->focus().isList());
                // All three clips are text, so the link filter leaves no row to select.
                EXPECT_EQ(t.vm->selectedID(), std::nullopt);
            } },
        KeyRow { "ReturnOnPinKeepsFocus", [](Keys &t) { t.focusOn(FocusKey::button(ItemAction::Pin)); }, key(Code::Return),
            true,
            [](Keys &t) {
                EXPECT_TRUE(t.vm->selectedItem()->isPinned);
                // The focus stays on the button, whereas activating a chip or Delete sends it back
                // to the list.
                EXPECT_EQ(t.vm->focus(), PanelFocusTarget::control(FocusKey::button(ItemAction::Pin)));
            } },
        KeyRow { "ReturnOnDeleteMovesSelection", [](Keys &t) { t.focusOn(FocusKey::button(ItemAction::Delete)); },
            key(Code::Return), true,
            [](Keys &t) {
                EXPECT_EQ(t.vm->items().size(), 2);
                // The deleted clip was the first one, so the selection passes to the row that
                // moved up into its place.
                EXPECT_EQ(t.vm->selectedID(), t.second.id);
                EXPECT_TRUE(t.vm->focus().isList());
            } },
        KeyRow { "ReturnOnRowSelectsIt", [](Keys &t) { t.focusOn(FocusKey::row(t.third.id)); }, key(Code::Return), true,
            selected(&Keys::third) },

        // Command shortcuts.
        KeyRow { "CommandFRenewsFocusToken",
            [](Keys &t) {
                // Starts away from the list, so the check also shows that the shortcut brings the
                // focus back.
                t.focusOn(FocusKey::action(0));
                t.savedToken = t.vm->focusToken();
            },
            key(Code::F, true), true,
            [](Keys &t) {
                // Only the difference counts: the token has to be a new one even though its value
                // is never looked at.
                EXPECT_NE(t.vm->focusToken(), t.savedToken);
                EXPECT_TRUE(t.vm->focus().isList());
            } },
        KeyRow { "CommandPTogglesPin", nullptr, key(Code::P, true), true,
            [](Keys &t) { EXPECT_TRUE(t.vm->selectedItem()->isPinned); } },
        KeyRow { "CommandDeleteDeletes", nullptr, key(Code::Delete, true), true,
            [](Keys &t) {
                EXPECT_EQ(t.vm->items().size(), 2);
                EXPECT_EQ(t.vm->selectedID(), t.second.id);
            } },
        KeyRow { "CommandEOnTextDoesNothing", nullptr, key(Code::E, true), true, unchanged },
        KeyRow { "CommandKOpensSheet", nullptr, key(Code::K, true), true, [](Keys &t) { EXPECT_TRUE(t.vm->cmdkOpen()); } },
        KeyRow { "CommandShortcutsOnEmptyList",
            [](Keys &t) {
                // None of the three clips is pinned, and the check confirms that the list ends up
                // empty.
                t.vm->clearHistory();
                t.log.clear();
            },
            key(Code::Delete, true), true,
            [](Keys &t) {
                EXPECT_TRUE(t.vm->items().isEmpty());
                // The other command keys are tried on the same empty list. Each is consumed, so
                // none falls through to the search field, yet K opens no sheet and nothing is
                // logged.
                EXPECT_TRUE(t.vm->handleKey(key(Code::E, true)));
                EXPECT_TRUE(t.vm->handleKey(key(Code::P, true)));
                EXPECT_TRUE(t.vm->handleKey(key(Code::K, true)));
                EXPECT_FALSE(t.vm->cmdkOpen());
                EXPECT_TRUE(t.log.isEmpty());
            } },

        // Escape: focus back to the list, then clear the query, then leave it to the panel.
        KeyRow { "EscapeChain",
            [](Keys &t) {
                // Sets both a query and a focused control, so each of the first two presses has
                // one thing to undo.
                t.vm->setQuery(QStringLiteral("fir"));
                t.focusOn(FocusKey::chip(std::nullopt));
            },
            key(Code::Escape), true,
            [](Keys &t) {
                EXPECT_TRUE(t.vm->focus().isList());
                // The first press moves only the focus; the query has to survive it.
                EXPECT_EQ(t.vm->query(), QStringLiteral("fir"));
                EXPECT_TRUE(t.vm->handleKey(key(Code::Escape)));
                EXPECT_EQ(t.vm->query(), QString());
                // With the list focused and no query left there is nothing to undo, so the key is
                // handed back to the caller.
                EXPECT_FALSE(t.vm->handleKey(key(Code::Escape)));
            } },

        // Keys that belong to the search field or to nobody.
        KeyRow { "PlainDelete", nullptr, key(Code::Delete), false, unchanged },
        KeyRow { "PlainF", nullptr, key(Code::F), false, unchanged },
        KeyRow { "PlainE", nullptr, key(Code::E), false, unchanged },
        KeyRow { "PlainP", nullptr, key(Code::P), false, unchanged },
        KeyRow { "PlainK", nullptr, key(Code::K), false, unchanged },
        KeyRow { "KeypadEnter", nullptr, key(Code::KeypadEnter), false, unchanged },
        KeyRow { "Tab", nullptr, key(Code::Tab), false, unchanged },
        KeyRow { "Space", nullptr, key(Code::Space), false, unchanged },
        KeyRow { "ForwardDelete", nullptr, key(Code::ForwardDelete), false, unchanged },
        KeyRow { "CommandDigitWithSheetClosed", nullptr, key(Code::Digit1, true), false, unchanged }),
    [](const auto &info) { return std::string(info.param.name); });

// Activating a chip sets its filter and does not toggle it: a second activation of Text keeps
// Text. The focus goes back to the list either way.
TEST_F(Keys, ActivateChipOfTheCurrentFilterKeepsIt)
{
    vm->setFilter(ClipType::Text);
    focusOn(FocusKey::chip(ClipType::Text));
    vm->activate(FocusKey::chip(ClipType::Text));
    EXPECT_EQ(vm->filter(), ClipType::Text);
    EXPECT_TRUE(vm->focus().isList());
    // The same call also takes a key in text form. A chip key with nothing after the colon is the
    // one without a type, which removes the filter.
    vm->activate(QStringLiteral("chip:"));
    EXPECT_EQ(vm->filter(), std::nullopt);
}

// The paste shortcuts never reach the text field, whose own paste would wait for the clipboard's
// owner: the focused field pastes the clipboard's text as the program last read it.
TEST_F(Keys, PasteKeysPasteTheReadTextIntoTheFocusedField)
{
    QString clipboard = QStringLiteral("pasted words");
    PanelServices services = recordingServices();
    // Captures the variable by reference, so the later assignments change what the view model
    // reads at the next press.
    services.clipboardText = [&clipboard] { return clipboard; };
    // Replaces the one from SetUp because the services are handed over at construction. The new
    // one has no frames and no callbacks, which this test does not need.
    vm = std::make_unique<HistoryViewModel>(*store, services);
    QStringList pasted;
    // The view model does not insert the text itself: it emits this signal and leaves the
    // insertion to the field.
    QObject::connect(vm.get(), &HistoryViewModel::fieldPasteRequested,
        [&pasted](const QString &text) { pasted.append(text); });
    PanelKey paste = caretKey(Code::V, 1, 1, 3);
    paste.command = true;
    // Marks the press as a paste shortcut, in addition to the key code and the modifier.
    paste.paste = true;
    PanelKey noField = paste;
    // No caret means that no text field has the focus.
    noField.searchCaret.reset();

    EXPECT_TRUE(vm->handleKey(paste));
    EXPECT_EQ(pasted, QStringList { clipboard });
    // Still empty, since the view model only asked for the paste and nothing here plays the part
    // of the field.
    EXPECT_EQ(vm->query(), QString());
    // Consumed as well, but without a field nothing is requested.
    EXPECT_TRUE(vm->handleKey(noField));
    // An empty clipboard is the other silent case: the key is consumed and no signal follows. The
    // count of 1 below covers this press and the one before it.
    clipboard.clear();
    EXPECT_TRUE(vm->handleKey(paste));
    EXPECT_EQ(pasted.size(), 1);

    clipboard = QStringLiteral("again");
    // The sheet opens only when a clip is selected, so the selection is made sure of first.
    vm->selectFirst();
    vm->openCmdk();
    ASSERT_TRUE(vm->cmdkOpen());
    EXPECT_TRUE(vm->handleKey(paste));
    // With the sheet open the text goes out through the same signal. The extra parentheses keep
    // the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(pasted, (QStringList { QStringLiteral("pasted words"), clipboard }));
    EXPECT_TRUE(vm->cmdkOpen());
}

TEST_F(Keys, ButtonsWithoutSelectionDoNothing)
{
    // Matches no clip, so nothing is selected when the buttons are activated.
    vm->setQuery(QStringLiteral("nothing at all"));
    log.clear();
    for (ItemAction action : FocusKeys::allItemActions)
        vm->activate(FocusKey::button(action));
    EXPECT_TRUE(log.isEmpty());
    // The query hides the clips but does not remove them, so a count of three shows that Delete
    // took none.
    EXPECT_EQ(vm->items().size(), 3);
}

}
