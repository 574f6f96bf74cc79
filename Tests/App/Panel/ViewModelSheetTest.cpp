// The command sheet's state and running smart actions.
#include "SmartActionRunner.h"
#include "ViewModelFixture.h"

namespace {

using Sheet = ViewModelFixture;

PanelKey key(PanelKey::Code code)
{
    PanelKey key;
    key.code = code;
    return key;
}

PanelKey command(PanelKey::Code code, const QString &characters = QString())
{
    PanelKey key;
    key.code = code;
    key.command = true;
    key.characters = characters;
    return key;
}

TEST_F(Sheet, OpensOnlyWithASelectionAndStartsClean)
{
    makeViewModel();
    vm->openCmdk();
    EXPECT_FALSE(vm->cmdkOpen());

    addText(QStringLiteral("{\"a\":1}"));
    vm->refresh();
    vm->setCmdkQuery(QStringLiteral("abc"));
    vm->setCmdkIndex(2);
    vm->openCmdk();
    EXPECT_TRUE(vm->cmdkOpen());
    EXPECT_EQ(vm->cmdkQuery(), QString());
    EXPECT_EQ(vm->cmdkIndex(), 0);

    // A clip without actions opens the sheet too, listing none.
    vm->setCmdkOpen(false);
    add(ClipType::Color, QStringLiteral("#ff0000"));
    vm->refresh();
    vm->selectFirst();
    vm->openCmdk();
    EXPECT_TRUE(vm->cmdkOpen());
    EXPECT_TRUE(vm->cmdkActions().isEmpty());
}

TEST_F(Sheet, FilterIsCaseInsensitiveButLiteral)
{
    actionLabels = { QStringLiteral("Pretty-print JSON"), QStringLiteral("Minify json"),
        QStringLiteral("Copy as QR code"), QStringLiteral("D\u00e9code") };
    addText(QStringLiteral("text"));
    makeViewModel();
    const struct
    {
        const char *name;
        QString query;
        QStringList labels;
    } rows[] = {
        { "Empty", QString(), actionLabels },
        { "Capitals", QStringLiteral("JSON"),
            { QStringLiteral("Pretty-print JSON"), QStringLiteral("Minify json") } },
        { "NotTrimmed", QStringLiteral("json "), {} },
        { "NoDiacriticFolding", QStringLiteral("decode"), {} },
        { "Accented", QStringLiteral("D\u00c9CO"), { QStringLiteral("D\u00e9code") } },
        { "NoMatch", QStringLiteral("zzz"), {} },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        vm->setCmdkIndex(3);
        vm->setCmdkQuery(row.query);
        EXPECT_EQ(vm->cmdkActionLabels(), row.labels);
        EXPECT_EQ(vm->cmdkIndex(), 0);
    }
}

TEST_F(Sheet, KeysMoveRunAndClose)
{
    addText(QStringLiteral("text"));
    makeViewModel();
    using Code = PanelKey::Code;
    vm->openCmdk();

    // The highlight wraps at both ends.
    EXPECT_TRUE(vm->handleKey(key(Code::Up)));
    EXPECT_EQ(vm->cmdkIndex(), 2);
    EXPECT_TRUE(vm->handleKey(key(Code::Down)));
    EXPECT_EQ(vm->cmdkIndex(), 0);
    EXPECT_TRUE(vm->handleKey(key(Code::Down)));
    EXPECT_EQ(vm->cmdkIndex(), 1);

    // Left, Right, plain letters, Command-K and Command with a non-digit go to the filter field.
    EXPECT_FALSE(vm->handleKey(key(Code::Left)));
    EXPECT_FALSE(vm->handleKey(key(Code::Right)));
    EXPECT_FALSE(vm->handleKey(key(Code::K)));
    EXPECT_FALSE(vm->handleKey(command(Code::K, QStringLiteral("k"))));
    EXPECT_FALSE(vm->handleKey(command(Code::A, QStringLiteral("a"))));
    EXPECT_FALSE(vm->handleKey(command(Code::Digit0, QStringLiteral("0"))));
    EXPECT_FALSE(vm->handleKey(command(Code::Digit1, QStringLiteral("!"))));
    EXPECT_FALSE(vm->handleKey(key(Code::Digit1)));
    EXPECT_TRUE(vm->cmdkOpen());
    EXPECT_TRUE(log.isEmpty());

    // Command-9 with three actions is consumed, runs nothing and leaves the sheet open.
    EXPECT_TRUE(vm->handleKey(command(Code::Digit9, QStringLiteral("9"))));
    EXPECT_TRUE(vm->cmdkOpen());
    EXPECT_TRUE(log.isEmpty());

    // Command-3 runs the third action (toast first, then the effect) and closes the sheet.
    EXPECT_TRUE(vm->handleKey(command(Code::Digit3, QStringLiteral("3"))));
    EXPECT_FALSE(vm->cmdkOpen());
    EXPECT_EQ(log,
        (QStringList {
            QStringLiteral("toast:Ran Copy as QR code"), QStringLiteral("effect:Copy as QR code:text") }));

    // Return runs the highlighted row; with nothing listed it only closes the sheet.
    log.clear();
    vm->openCmdk();
    vm->handleKey(key(Code::Down));
    EXPECT_TRUE(vm->handleKey(key(Code::Return)));
    EXPECT_FALSE(vm->cmdkOpen());
    EXPECT_EQ(log.last(), QStringLiteral("effect:Minify JSON:text"));
    log.clear();
    vm->openCmdk();
    vm->setCmdkQuery(QStringLiteral("zzz"));
    EXPECT_TRUE(vm->handleKey(key(Code::Down)));
    EXPECT_EQ(vm->cmdkIndex(), 0);
    EXPECT_TRUE(vm->handleKey(key(Code::Return)));
    EXPECT_FALSE(vm->cmdkOpen());
    EXPECT_TRUE(log.isEmpty());

    // Escape clears the filter first, then closes.
    vm->openCmdk();
    vm->setCmdkQuery(QStringLiteral("mini"));
    EXPECT_TRUE(vm->handleKey(key(Code::Escape)));
    EXPECT_TRUE(vm->cmdkOpen());
    EXPECT_EQ(vm->cmdkQuery(), QString());
    EXPECT_TRUE(vm->handleKey(key(Code::Escape)));
    EXPECT_FALSE(vm->cmdkOpen());

    // Command-1 runs the first action of the filtered list.
    vm->openCmdk();
    vm->setCmdkQuery(QStringLiteral("qr"));
    EXPECT_TRUE(vm->handleKey(command(Code::Digit1, QStringLiteral("1"))));
    EXPECT_EQ(log.last(), QStringLiteral("effect:Copy as QR code:text"));
    EXPECT_FALSE(vm->cmdkOpen());
}

TEST_F(Sheet, ClickedRowIsHighlightedRunThenClosed)
{
    addText(QStringLiteral("text"));
    makeViewModel();
    vm->openCmdk();
    std::optional<int> indexWhenRun;
    onEffect = [&](const SmartActionEffect &) { indexWhenRun = vm->cmdkIndex(); };
    vm->runCmdkRow(2);
    EXPECT_EQ(indexWhenRun, 2);
    EXPECT_FALSE(vm->cmdkOpen());
    EXPECT_EQ(log.last(), QStringLiteral("effect:Copy as QR code:text"));
}

TEST_F(Sheet, ActionsAreComputedOncePerSelectedClip)
{
    const ClipItem a = addText(QStringLiteral("a"));
    const ClipItem b = addText(QStringLiteral("b"));
    makeViewModel();
    catalogueCalls = 0;
    vm->setSelectedID(a.id);
    vm->smartActions();
    vm->smartActions();
    vm->cmdkActions();
    EXPECT_EQ(catalogueCalls, 1);
    vm->setSelectedID(b.id);
    vm->smartActions();
    vm->setSelectedID(a.id);
    vm->smartActions();
    EXPECT_EQ(catalogueCalls, 3);
    // Neither refresh nor opening the panel clears the cache.
    vm->refresh();
    vm->panelWillShow(a.id);
    vm->smartActions();
    EXPECT_EQ(catalogueCalls, 3);
}

TEST_F(Sheet, RunnerToastFollowsTheActionsToast)
{
    addText(QStringLiteral("text"));
    makeViewModel();
    // A runner that copies a QR code: sets the preview and shows its own toast.
    onEffect = [&](const SmartActionEffect &) {
        vm->setQrPreview(somePicture());
        log.append(QStringLiteral("toast:QR code copied \u00b7 scan from preview"));
    };
    vm->setFocus(PanelFocusTarget::control(FocusKey::action(2)));
    const std::optional<QUuid> selected = vm->selectedID();

    vm->activate(FocusKey::action(2));
    EXPECT_EQ(log,
        (QStringList { QStringLiteral("toast:Ran Copy as QR code"),
            QStringLiteral("effect:Copy as QR code:text"),
            QStringLiteral("toast:QR code copied \u00b7 scan from preview") }));
    EXPECT_TRUE(vm->hasQrPreview());
    EXPECT_EQ(vm->focus(), PanelFocusTarget::control(FocusKey::action(2)));
    EXPECT_EQ(vm->selectedID(), selected);
    EXPECT_FALSE(vm->cmdkOpen());

    // An index beyond the list runs nothing.
    log.clear();
    vm->activate(FocusKey::action(3));
    vm->activate(FocusKey::action(-1));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(Sheet, RealRunnerCopiesAndMarksTheChange)
{
    addText(QStringLiteral("text"));
    makeViewModel();
    QStringList written;
    RunnerServices services;
    services.writeText = [&](const QString &text) { written.append(text); };
    SmartActionRunner runner(services);
    bool marked = false;
    vm->markOwnChange = [&] {
        marked = true;
        EXPECT_EQ(written.size(), 1);
    };
    runner.perform({ SmartActionEffect::Kind::Copy, QStringLiteral("{}") }, *vm);
    EXPECT_EQ(written, (QStringList { QStringLiteral("{}") }));
    EXPECT_TRUE(marked);
}

// The sheet acts on the clip it was opened on: when another clip takes the selection while it is
// open, it closes instead of handing that clip's actions to Return or Ctrl+digit.
TEST_F(Sheet, ClosesWhenTheSelectedClipChangesUnderIt)
{
    using Code = PanelKey::Code;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A history of one clip: the next copy evicts the selected one.
    store = std::make_unique<JSONHistoryStore>(
        dir.filePath(QStringLiteral("history.json")), 1, std::chrono::milliseconds(1000));
    addText(QStringLiteral("first"));
    makeViewModel();
    vm->openCmdk();
    ASSERT_TRUE(vm->cmdkOpen());
    addText(QStringLiteral("second"));
    vm->refresh();
    EXPECT_EQ(selectedContent(), QStringLiteral("second"));
    EXPECT_FALSE(vm->cmdkOpen());
    log.clear();
    EXPECT_FALSE(vm->handleKey(command(Code::Digit1, QStringLiteral("1"))));
    EXPECT_FALSE(log.join(QLatin1Char(' ')).contains(QStringLiteral("effect:")))
        << log.join(QLatin1Char(' ')).toStdString();

    // A new clip that leaves the selection where it was keeps the sheet open on it.
    vm.reset();
    store = std::make_unique<JSONHistoryStore>(
        dir.filePath(QStringLiteral("other.json")), 500, std::chrono::milliseconds(1000));
    addText(QStringLiteral("kept"));
    makeViewModel();
    vm->openCmdk();
    addText(QStringLiteral("newer"));
    vm->refresh();
    EXPECT_TRUE(vm->cmdkOpen());
    log.clear();
    EXPECT_TRUE(vm->handleKey(key(Code::Return)));
    EXPECT_EQ(log.first(), QStringLiteral("toast:Ran Pretty-print JSON"));
    EXPECT_TRUE(log.contains(QStringLiteral("effect:Pretty-print JSON:kept")));
    vm.reset();
    store.reset();
}

TEST_F(Sheet, ListsEachActionsSymbol)
{
    actionLabels
        = { QStringLiteral("Pretty-print JSON"), QStringLiteral("QR code"), QStringLiteral("Unheard of") };
    addText(QStringLiteral("text"));
    makeViewModel();
    EXPECT_EQ(vm->smartActionSymbols(),
        (QStringList {
            QStringLiteral("curlybraces"), QStringLiteral("qrcode"), QStringLiteral("doc.on.doc") }));
    vm->setCmdkQuery(QStringLiteral("qr"));
    EXPECT_EQ(vm->cmdkActionSymbols(), QStringList { QStringLiteral("qrcode") });
}

TEST_F(Sheet, PreviewTextIsCutOncePerClip)
{
    const ClipItem longText = addText(QString(20001, QLatin1Char('x')));
    makeViewModel();
    EXPECT_EQ(vm->previewText(), QString(20000, QLatin1Char('x')));
    EXPECT_TRUE(vm->previewTruncated());
    // Other clips show no text of the view model's.
    const ClipItem colour = add(ClipType::Color, QStringLiteral("#abc"));
    vm->refresh();
    vm->setSelectedID(colour.id);
    EXPECT_EQ(vm->previewText(), QString());
    EXPECT_FALSE(vm->previewTruncated());
    vm->setSelectedID(longText.id);
    EXPECT_TRUE(vm->previewTruncated());
}

}
