// Paste, copy, delete, annotate, pin, clear and the editor's result, with their clipboard writes.
#include "ViewModelFixture.h"

#include <QFile>
#include <QFileInfo>

namespace {

using Operations = ViewModelFixture;

// The log is one shared, ordered record of clipboard writes, own-change marks, file releases,
// refreshes, closes and pastes, so a single list comparison pins the whole sequence. The written
// text keeps its leading spaces and newline, while the paste entry quotes a form in which the
// newline has become a space.
TEST_F(Operations, PasteWritesBumpsClosesThenPastes)
{
    const ClipItem pinned = addText(QStringLiteral("pinned"), true);
    const ClipItem used = addText(QStringLiteral("  untrimmed\n"));
    addText(QStringLiteral("newest"));
    makeViewModel();
    // Moves the time on so that the later createdAt check compares with the moment of the paste,
    // not with the time the clip was added.
    clock += 100;
    QStringList refreshState;
    QObject::connect(
        vm.get(), &HistoryViewModel::itemsChanged, [&] { log.append(QStringLiteral("refresh")); });

    vm->paste(used);
    EXPECT_EQ(log,
        (QStringList { QStringLiteral("text:  untrimmed\n"), QStringLiteral("own"),
            QStringLiteral("release:"), QStringLiteral("refresh"), QStringLiteral("close"),
            QStringLiteral("paste:") + quoted(QStringLiteral("  untrimmed ")) }));
    // Head of the unpinned group, not above the pinned clip; same id, re-dated, no second copy.
    EXPECT_EQ(itemContents(),
        (QStringList {
            QStringLiteral("pinned"), QStringLiteral("  untrimmed\n"), QStringLiteral("newest") }));
    EXPECT_EQ(vm->items().at(1).id, used.id);
    EXPECT_EQ(vm->items().at(1).createdAt, clock);
    EXPECT_TRUE(store->hasPendingSave());

    // A pinned clip stays pinned at the head of its group.
    log.clear();
    // The log has been cleared and this clip is already first, so the check is that re-dating it
    // neither unpins it nor moves it into the other group.
    vm->paste(pinned);
    EXPECT_EQ(vm->items().first().id, pinned.id);
    EXPECT_TRUE(vm->items().first().isPinned);
}

TEST_F(Operations, CopyKeepsThePanelOpenAndSelection)
{
    addText(QStringLiteral("first"));
    const ClipItem second = addText(QStringLiteral("second"));
    addText(QStringLiteral("third"));
    makeViewModel();
    // Picks the middle row of third, second, first. The copy then lifts that clip to the top,
    // which shows that the selection follows the id and not the row number.
    vm->setSelectedID(second.id);
    vm->setFocus(PanelFocusTarget::control(FocusKey::button(ItemAction::Copy)));

    vm->copy(second);
    // A full comparison, so a "close" or "paste:" entry would fail it too: copy ends with a toast
    // where paste closes the panel.
    EXPECT_EQ(log,
        (QStringList { QStringLiteral("text:second"), QStringLiteral("own"), QStringLiteral("release:"),
            QStringLiteral("toast:Copied ") + quoted(QStringLiteral("second")) }));
    EXPECT_EQ(visibleContents().first(), QStringLiteral("second"));
    EXPECT_EQ(vm->selectedID(), second.id);
    EXPECT_EQ(vm->focus(), PanelFocusTarget::control(FocusKey::button(ItemAction::Copy)));
}

TEST_F(Operations, PictureAndFileRepresentations)
{
    const QString png = writePicture(QStringLiteral("aa.png"));
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const ClipItem picture = add(ClipType::Image, png);
    // The space and the # would turn into %20 and %23 in an encoded URL, so comparing with the
    // plain path shows that the name arrives unchanged.
    const QString document = writeFile(QStringLiteral("report #1.pdf"), "pdf");
    const ClipItem fileClip = add(ClipType::File, document);
    makeViewModel();

    vm->copy(picture);
    EXPECT_EQ(log.first(), QStringLiteral("png:%1").arg(bytes.size()));
    // The log entry holds just the byte count. This comparison shows that the file's own bytes
    // were written, not a re-encoded picture of the same size.
    EXPECT_EQ(lastPng, bytes);
    log.clear();
    vm->copy(fileClip);
    // Looks at the first two events and leaves whatever follows them unchecked.
    EXPECT_EQ(log.mid(0, 2), (QStringList { QStringLiteral("file:") + document, QStringLiteral("own") }));
}

struct MissingRow
{
    // Also becomes the test's name suffix, so it must be unique and made of characters GoogleTest
    // accepts in a name, which rules out spaces and dashes.
    const char *name;
    ClipType type;
    // Selects which set of expectations applies: the clip stays with one toast, or is removed with
    // another.
    bool pinned;
    // What the file holds; none: no file at all.
    std::optional<QByteArray> bytes;
    // Paste, copy or annotate.
    int operation;
};

// GoogleTest finds this overload through the argument's type and uses it in failure messages;
// without it the row would be printed as raw bytes.
void PrintTo(const MissingRow &row, std::ostream *os)
{
    *os << row.name;
}

// The fixture is already a test class, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class MissingFile : public ViewModelFixture, public ::testing::WithParamInterface<MissingRow>
{
};

TEST_P(MissingFile, PinnedStaysUnpinnedGoes)
{
    const MissingRow &row = GetParam();
    const QString path = QDir(imagesFolder).filePath(QStringLiteral("gone.png"));
    if (row.bytes)
        writeFile(QStringLiteral("images/gone.png"), *row.bytes);
    // The two neighbours are named by the order of adding, which is the reverse of the display. An
    // unpinned clip is listed as "below", clip, "above", so "above" is the row under it and
    // inherits the selection.
    addText(QStringLiteral("above"));
    const ClipItem clip = add(row.type, path, std::nullopt, row.pinned);
    addText(QStringLiteral("below"));
    // Newest first with pins on top: the clip stands in the middle when unpinned.
    makeViewModel();
    vm->setSelectedID(clip.id);
    log.clear();

    // Takes a copy, because the operation may remove the clip from the history while it is still
    // working with its argument. The dereference relies on the selection set just before.
    const ClipItem current = *vm->selectedItem();
    if (row.operation == 0)
        vm->paste(current);
    else if (row.operation == 1)
        vm->copy(current);
    else
        vm->annotate(current);

    // Release and toast entries are allowed here. A clipboard write, an own-change mark, a close
    // or an opened editor would mean that the operation went ahead despite the unusable file.
    for (const QString &event : std::as_const(log)) {
        EXPECT_FALSE(event.startsWith(QLatin1String("text:")) || event.startsWith(QLatin1String("png:"))
            || event.startsWith(QLatin1String("file:")) || event == QLatin1String("own")
            || event == QLatin1String("close") || event.startsWith(QLatin1String("annotate:")))
            << event.toStdString();
    }
    if (row.pinned) {
        EXPECT_TRUE(stored(clip.id).has_value());
        EXPECT_EQ(log.last(), QStringLiteral("toast:File not found"));
        EXPECT_EQ(vm->selectedID(), clip.id);
    } else {
        EXPECT_FALSE(stored(clip.id).has_value());
        EXPECT_EQ(log.last(), QStringLiteral("toast:File no longer exists \u2014 removed from history"));
        // The row below took the selection.
        EXPECT_EQ(selectedContent(), QStringLiteral("above"));
        EXPECT_TRUE(vm->focus().isList());
    }
}

// The generator at the end supplies the suffix, giving names such as
// Operations/MissingFile.PinnedStaysUnpinnedGoes/PasteGoneFile. In the two undecodable rows the
// file does exist, yet they expect the same outcome and toast as a missing one.
INSTANTIATE_TEST_SUITE_P(Operations, MissingFile,
    ::testing::Values(MissingRow { "PasteGoneFile", ClipType::File, false, std::nullopt, 0 },
        MissingRow { "CopyGoneFile", ClipType::File, false, std::nullopt, 1 },
        MissingRow { "CopyGoneFilePinned", ClipType::File, true, std::nullopt, 1 },
        MissingRow { "PasteGonePicture", ClipType::Image, false, std::nullopt, 0 },
        MissingRow { "CopyGonePicturePinned", ClipType::Image, true, std::nullopt, 1 },
        MissingRow { "AnnotateGonePicture", ClipType::Image, false, std::nullopt, 2 },
        MissingRow { "AnnotateUndecodable", ClipType::Image, false, QByteArray("not a picture"), 2 },
        MissingRow { "AnnotateUndecodablePinned", ClipType::Image, true, QByteArray("not a picture"), 2 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Operations, DeleteMovesTheSelectionBeforeRemoving)
{
    // Added in reverse, since the newest clip is listed first: the rows read a, b, c.
    const ClipItem c = addText(QStringLiteral("c"));
    const ClipItem b = addText(QStringLiteral("b"));
    const ClipItem a = addText(QStringLiteral("a"));
    makeViewModel();

    // Middle row: the row below.
    vm->setSelectedID(b.id);
    // Puts the focus on a control of the clip about to go, so that its return to the list can be
    // seen.
    vm->setFocus(PanelFocusTarget::control(FocusKey::button(ItemAction::Delete)));
    vm->deleteClip(b);
    EXPECT_EQ(vm->selectedID(), c.id);
    EXPECT_TRUE(vm->focus().isList());
    EXPECT_EQ(visibleContents(), (QStringList { QStringLiteral("a"), QStringLiteral("c") }));

    // Another clip than the selected one: selection and focus stay.
    vm->setFocus(PanelFocusTarget::control(FocusKey::chip(std::nullopt)));
    vm->deleteClip(a);
    EXPECT_EQ(vm->selectedID(), c.id);
    EXPECT_EQ(vm->focus(), PanelFocusTarget::control(FocusKey::chip(std::nullopt)));

    // The only clip: nothing selected, no toast.
    vm->deleteClip(c);
    EXPECT_EQ(vm->selectedID(), std::nullopt);
    EXPECT_TRUE(vm->items().isEmpty());
    // The log is not cleared in this test, so joining it checks all three deletions at once.
    EXPECT_FALSE(log.join(QLatin1Char('|')).contains(QLatin1String("toast:")));
}

TEST_F(Operations, DeleteLastRowSelectsTheRowAbove)
{
    const ClipItem last = addText(QStringLiteral("last"));
    const ClipItem above = addText(QStringLiteral("above"));
    makeViewModel();
    vm->setSelectedID(last.id);
    // The rows are "above", "last". Nothing stands under the removed row, so the selection has to
    // step up instead.
    vm->deleteClip(last);
    EXPECT_EQ(vm->selectedID(), above.id);
}

TEST_F(Operations, DeleteFollowsStoreFilesSaveRefresh)
{
    const QString png = writePicture(QStringLiteral("bb.png"));
    const ClipItem picture = add(ClipType::Image, png);
    const QString document = writeFile(QStringLiteral("keep.txt"), "user data");
    const ClipItem fileClip = add(ClipType::File, document);
    makeViewModel();

    // When the picture file goes, the store has removed the clip, no save is scheduled yet and
    // the view model still lists the clip (refresh comes last).
    bool checked = false;
    // Runs inside deleteClip, between the removal from the store and the deletion of the file. The
    // flag is needed because these expectations would be silently skipped if the callback were not
    // called.
    onRelease = [&](const QList<ClipItem> &) {
        checked = true;
        EXPECT_FALSE(stored(picture.id).has_value());
        EXPECT_FALSE(store->hasPendingSave());
        EXPECT_EQ(vm->items().size(), 2);
        EXPECT_TRUE(QFileInfo::exists(png));
    };
    // The save is scheduled before the lists reload.
    std::optional<bool> savedWhenRefreshed;
    // The optional tells "no refresh came" (empty) from "refreshed before the save was scheduled"
    // (false); comparing with true rejects both.
    QObject::connect(
        vm.get(), &HistoryViewModel::itemsChanged, [&] { savedWhenRefreshed = store->hasPendingSave(); });
    vm->deleteClip(picture);
    EXPECT_TRUE(checked);
    EXPECT_EQ(savedWhenRefreshed, true);
    EXPECT_FALSE(QFileInfo::exists(png));
    EXPECT_TRUE(store->hasPendingSave());
    EXPECT_EQ(vm->items().size(), 1);

    // A file clip's own file is the user's and stays.
    onRelease = nullptr;
    // The callback had to be detached first: it expects two listed clips and the picture on disk,
    // and neither holds any more.
    vm->deleteClip(fileClip);
    EXPECT_TRUE(QFileInfo::exists(document));
    EXPECT_TRUE(vm->items().isEmpty());
}

TEST_F(Operations, AnnotateDecodesPicturesOnly)
{
    const ClipItem text = addText(QStringLiteral("words"));
    // An unusual size, so that 7x5 in the log can be traced to decoding this very picture.
    const QString png = writePicture(QStringLiteral("cc.png"), QSize(7, 5));
    // Saved under a misleading suffix: the format comes from the bytes.
    const QString renamed = QDir(imagesFolder).filePath(QStringLiteral("cc.jpg"));
    QFile::rename(png, renamed);
    const ClipItem picture = add(ClipType::Image, renamed);
    makeViewModel();
    vm->setSelectedID(picture.id);
    vm->setFocus(PanelFocusTarget::control(FocusKey::button(ItemAction::Annotate)));
    const QStringList before = itemContents();

    vm->annotate(text);
    EXPECT_TRUE(log.isEmpty());
    vm->annotate(picture);
    // The exact list also shows that annotating the text clip left no trace and that opening the
    // editor logs neither a close nor a toast.
    EXPECT_EQ(log, (QStringList { QStringLiteral("annotate:cc.jpg:7x5") }));
    EXPECT_EQ(itemContents(), before);
    EXPECT_EQ(vm->selectedID(), picture.id);
    EXPECT_EQ(vm->focus(), PanelFocusTarget::control(FocusKey::button(ItemAction::Annotate)));
}

TEST_F(Operations, TogglePinMovesIntoTheOtherGroupByDate)
{
    addText(QStringLiteral("oldest"));
    const ClipItem middle = addText(QStringLiteral("middle"));
    addText(QStringLiteral("newest"));
    addText(QStringLiteral("pinned"), true);
    makeViewModel();
    vm->setSelectedID(middle.id);
    vm->setFocus(PanelFocusTarget::control(FocusKey::button(ItemAction::Pin)));

    // The rows start as pinned, newest, middle, oldest. "pinned" was added after "middle" and so
    // is newer, which puts "middle" second in the pinned group rather than at its head.
    vm->togglePin(middle);
    EXPECT_EQ(itemContents(),
        (QStringList { QStringLiteral("pinned"), QStringLiteral("middle"), QStringLiteral("newest"),
            QStringLiteral("oldest") }));
    EXPECT_TRUE(vm->items().at(1).isPinned);
    EXPECT_EQ(vm->selectedID(), middle.id);
    // Reads the clip back from the view model; the local copy was taken before the toggle and
    // still says unpinned.
    EXPECT_TRUE(vm->selectedItem()->isPinned);
    EXPECT_EQ(vm->focus(), PanelFocusTarget::control(FocusKey::button(ItemAction::Pin)));
    EXPECT_TRUE(store->hasPendingSave());
}

TEST_F(Operations, ClearHistoryKeepsPinnedClips)
{
    const QString png = writePicture(QStringLiteral("dd.png"));
    add(ClipType::Image, png);
    addText(QStringLiteral("loose"));
    const ClipItem pinned = addText(QStringLiteral("kept"), true);
    makeViewModel();
    vm->setSelectedID(pinned.id);
    vm->setFocus(PanelFocusTarget::control(FocusKey::chip(std::nullopt)));

    vm->clearHistory();
    EXPECT_EQ(itemContents(), (QStringList { QStringLiteral("kept") }));
    // Clearing deletes the picture files of the clips it removes, as a single delete does.
    EXPECT_FALSE(QFileInfo::exists(png));
    EXPECT_EQ(vm->selectedID(), pinned.id);
    EXPECT_EQ(vm->focus(), PanelFocusTarget::control(FocusKey::chip(std::nullopt)));
}

TEST_F(Operations, ClearHistoryWithOnlyPinnedClipsStillSaves)
{
    addText(QStringLiteral("kept"), true);
    makeViewModel();
    // Sets the baseline: a pending save at the end must then come from clearHistory, even though
    // it removed nothing.
    EXPECT_FALSE(store->hasPendingSave());
    vm->clearHistory();
    EXPECT_EQ(itemContents(), (QStringList { QStringLiteral("kept") }));
    EXPECT_TRUE(store->hasPendingSave());
}

TEST_F(Operations, AddAnnotateResult)
{
    const QString existing = writePicture(QStringLiteral("ee.png"));
    const ClipItem original = add(ClipType::Image, existing, QStringLiteral("GIMP"));
    addText(QStringLiteral("newer text"));
    const ClipItem selected = addText(QStringLiteral("selected"));
    makeViewModel();
    vm->setSelectedID(selected.id);
    clock += 50;

    // A new picture: a new clip at the head of the unpinned group with the original's source.
    const QString edited = writePicture(QStringLiteral("ff.png"), QSize(9, 9));
    const std::optional<QUuid> id = vm->addAnnotateResult(edited, original);
    // Must stop the test here, since the id is dereferenced in the lines that follow.
    ASSERT_TRUE(id.has_value());
    EXPECT_NE(*id, original.id);
    EXPECT_EQ(vm->items().first().id, *id);
    EXPECT_EQ(vm->items().first().sourceApp, QStringLiteral("GIMP"));
    EXPECT_EQ(vm->items().first().createdAt, clock);
    // The new clip goes to the head of the list without taking the selection from the clip the
    // user is on.
    EXPECT_EQ(vm->selectedID(), selected.id);

    // The picture unchanged: the clip already holding that file answers and moves up.
    const std::optional<QUuid> same = vm->addAnnotateResult(existing, original);
    EXPECT_EQ(same, original.id);
    EXPECT_EQ(vm->items().first().id, original.id);
    // Three clips from the setup plus the edited picture; the second call reused a clip and added
    // none.
    EXPECT_EQ(vm->items().size(), 4);
}

TEST_F(Operations, PasteClipByRowId)
{
    addText(QStringLiteral("selected"));
    const ClipItem other = addText(QStringLiteral("double-clicked"));
    makeViewModel();
    // The rows are "double-clicked", "selected", so the last one is not the clip to be pasted. The
    // text in the log then proves that the id decides, not the selection.
    vm->selectLast();
    vm->pasteClip(other.id.toString(QUuid::WithoutBraces));
    EXPECT_TRUE(log.contains(QStringLiteral("text:double-clicked")));
    EXPECT_TRUE(log.contains(QStringLiteral("close")));
    log.clear();
    // A string that names no clip must leave the clipboard and the panel alone, hence the empty
    // log.
    vm->pasteClip(QStringLiteral("not an id"));
    EXPECT_TRUE(log.isEmpty());
}

}
