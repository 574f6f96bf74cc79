// The command sheet over the panel: opening with the caret in its filter and closing back to the
// search field, filtering, the highlight's wrap and scroll, key caps, clicks on rows and on the
// dimmed layer, and a highlight that follows the pointer only when it really moves.
#include "PreviewFixture.h"

using namespace Qt::StringLiterals;

namespace {

class CommandSheet : public PreviewFixture
{
protected:
    QQuickItem *sheet() const
    {
        for (QQuickItem *candidate : itemsBelow(root)) {
            if (candidate->objectName() == u"commandSheet"_s)
                return candidate;
        }
        return nullptr;
    }
    QQuickItem *list() const { return item(u"sheetList"_s); }
    QQuickItem *filter() const { return item(u"sheetFilter"_s); }

    // The shown rows, top to bottom.
    QList<QQuickItem *> rows() const
    {
        QList<QQuickItem *> found;
        for (QQuickItem *candidate : itemsBelow(list())) {
            if (candidate->property("cap").isValid() && candidate->isVisible())
                found.append(candidate);
        }
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return found;
    }
    QQuickItem *row(const QString &label) const
    {
        for (QQuickItem *candidate : rows()) {
            if (candidate->property("label").toString() == label)
                return candidate;
        }
        return nullptr;
    }
    // Whether the row lies wholly inside the list's viewport.
    bool inView(QQuickItem *row) const
    {
        const QRectF viewport = frame(list());
        const QRectF rect = frame(row);
        return row && rect.top() >= viewport.top() - 0.5 && rect.bottom() <= viewport.bottom() + 0.5;
    }
    QQuickItem *highlighted() const
    {
        for (QQuickItem *candidate : rows()) {
            if (candidate->property("selected").toBool())
                return candidate;
        }
        return nullptr;
    }
    bool openSheet()
    {
        const bool handled = key(PanelKey::Code::K, true);
        QTest::qWait(30);
        return handled && sheet()->isVisible();
    }
};

TEST_F(CommandSheet, OpensWithTheCaretInItsFilterAndClosesBackToTheSearch)
{
    actionLabels = { u"Pretty-print JSON"_s, u"Minify JSON"_s, u"QR code"_s };
    add(ClipType::Link, u"https://example.org"_s, 10);
    open();
    EXPECT_FALSE(sheet()->isVisible());
    ASSERT_TRUE(openSheet());
    EXPECT_TRUE(filter()->hasActiveFocus());
    EXPECT_EQ(text(u"sheetTitle"_s), u"https://example.org"_s);
    EXPECT_EQ(text(u"sheetSubtitle"_s), u"Smart Actions \u00B7 Links"_s);
    EXPECT_EQ(frame(item(u"sheetCard"_s)), QRectF(120, 97.2, 380, frame(item(u"sheetCard"_s)).height()));
    EXPECT_EQ(texts(item(u"sheetCard"_s)).mid(texts(item(u"sheetCard"_s)).size() - 8),
        QStringList(
            { u"↑↓"_s, u"Move"_s, u"⏎"_s, u"Run"_s, u"Ctrl 1–9"_s, u"Jump"_s, u"esc"_s, u"Close"_s }));

    // Typing goes to the filter, narrows the rows and highlights the first again.
    key(PanelKey::Code::Down);
    type(u"JSON"_s);
    EXPECT_EQ(vm->cmdkQuery(), u"JSON"_s);
    EXPECT_EQ(vm->query(), QString());
    EXPECT_SOON_EQ(rows().size(), 2);
    EXPECT_EQ(highlighted(), row(u"Pretty-print JSON"_s));
    type(u"zz"_s);
    EXPECT_SOON_EQ(rows().size(), 0);
    ASSERT_NE(item(u"noMatches"_s), nullptr);
    EXPECT_EQ(text(u"noMatches"_s), u"No matching actions"_s);

    // Escape clears the filter, then closes; the caret is back in the search field.
    EXPECT_TRUE(key(PanelKey::Code::Escape));
    EXPECT_EQ(filter()->property("text").toString(), QString());
    EXPECT_SOON_EQ(rows().size(), 3);
    EXPECT_TRUE(key(PanelKey::Code::Escape));
    EXPECT_SOON_EQ(sheet()->isVisible(), false);
    EXPECT_TRUE(searchInput()->hasActiveFocus());
    type(u"ex"_s);
    EXPECT_EQ(vm->query(), u"ex"_s);

    // Every opening starts with an empty filter and the first row highlighted.
    vm->setQuery(QString());
    vm->setCmdkQuery(u"qr"_s);
    ASSERT_TRUE(openSheet());
    EXPECT_EQ(filter()->property("text").toString(), QString());
    EXPECT_TRUE(filter()->hasActiveFocus());
    EXPECT_EQ(highlighted(), row(u"Pretty-print JSON"_s));
    EXPECT_TRUE(log.isEmpty()) << log.join(u", "_s).toStdString();
}

TEST_F(CommandSheet, UpAndDownWrapAndKeepTheHighlightInView)
{
    for (int i = 1; i <= 14; ++i)
        actionLabels.append(u"Action %1"_s.arg(i));
    add(ClipType::Text, u"text"_s, 10);
    open();
    ASSERT_TRUE(openSheet());
    // Never taller than 260; the rest is reached by scrolling.
    EXPECT_EQ(list()->height(), 260);
    EXPECT_EQ(list()->property("contentY").toReal(), -6);
    ASSERT_SOON(row(u"Action 1"_s));
    EXPECT_EQ(row(u"Action 1"_s)->property("cap").toString(), u"⏎"_s);
    EXPECT_EQ(row(u"Action 2"_s)->property("cap").toString(), u"Ctrl 2"_s);
    EXPECT_EQ(frame(row(u"Action 1"_s)).height(), 32);

    // Up on the first row highlights the last and scrolls down to it; Down wraps back up.
    key(PanelKey::Code::Up);
    EXPECT_EQ(vm->cmdkIndex(), 13);
    ASSERT_SOON(inView(row(u"Action 14"_s)));
    EXPECT_EQ(highlighted(), row(u"Action 14"_s));
    EXPECT_EQ(row(u"Action 14"_s)->property("cap").toString(), u"⏎"_s);
    EXPECT_EQ(row(u"Action 10"_s)->property("cap").toString(), QString());
    key(PanelKey::Code::Down);
    EXPECT_EQ(vm->cmdkIndex(), 0);
    ASSERT_SOON(inView(row(u"Action 1"_s)));

    // Ctrl+3 runs the third row whatever is highlighted, and closes.
    key(PanelKey::Code::Down);
    EXPECT_TRUE(key(PanelKey::Code::Digit3, true, u"3"_s));
    EXPECT_EQ(log, QStringList({ u"toast:Ran Action 3"_s, u"effect:Action 3:text"_s }));
    EXPECT_SOON_EQ(sheet()->isVisible(), false);
}

TEST_F(CommandSheet, ClicksRunTheClickedRowAndTheDimmedLayerCloses)
{
    actionLabels = { u"First"_s, u"Second"_s, u"Third"_s };
    add(ClipType::Text, u"text"_s, 10);
    open();
    ASSERT_TRUE(openSheet());
    // A click on the card outside its rows changes nothing.
    click(item(u"sheetTitle"_s));
    EXPECT_TRUE(vm->cmdkOpen());
    click(item(u"sheetSubtitle"_s));
    EXPECT_TRUE(vm->cmdkOpen());

    // A click on a row that is not highlighted runs that row, then closes.
    ASSERT_SOON(row(u"Third"_s));
    click(frame(row(u"Third"_s)).topRight() + QPointF(-20, 16));
    EXPECT_EQ(log, QStringList({ u"toast:Ran Third"_s, u"effect:Third:text"_s }));
    EXPECT_EQ(vm->cmdkIndex(), 2);
    EXPECT_SOON_EQ(sheet()->isVisible(), false);
    EXPECT_TRUE(searchInput()->hasActiveFocus());

    // A click on the dimmed layer closes and runs nothing; the panel under it gets no click.
    log.clear();
    ASSERT_TRUE(openSheet());
    const QString selected = vm->selectedIdText();
    click(QPointF(40, 300));
    EXPECT_FALSE(vm->cmdkOpen());
    EXPECT_EQ(vm->selectedIdText(), selected);
    EXPECT_TRUE(log.isEmpty()) << log.join(u", "_s).toStdString();
}

TEST_F(CommandSheet, TheHighlightFollowsOnlyARealPointerMove)
{
    for (int i = 1; i <= 14; ++i)
        actionLabels.append(u"Action %1"_s.arg(i));
    add(ClipType::Text, u"text"_s, 10);
    open();
    ASSERT_TRUE(openSheet());
    ASSERT_SOON(row(u"Action 3"_s));
    const QPoint over = frame(row(u"Action 3"_s)).center().toPoint();
    QTest::mouseMove(window.get(), over - QPoint(0, 3));
    QTest::mouseMove(window.get(), over);
    EXPECT_SOON_EQ(vm->cmdkIndex(), 2);

    // The keys move on from there; the rows that scroll under the resting pointer do not take
    // the highlight.
    for (int i = 0; i < 9; ++i) {
        key(PanelKey::Code::Down);
        QTest::qWait(20);
    }
    EXPECT_EQ(vm->cmdkIndex(), 11);
    ASSERT_SOON(inView(row(u"Action 12"_s)));
    QTest::qWait(50);
    EXPECT_EQ(vm->cmdkIndex(), 11);
    EXPECT_GT(list()->property("contentY").toReal(), 0);

    // A move of the pointer highlights the row now under it.
    QTest::mouseMove(window.get(), over + QPoint(5, 0));
    EXPECT_SOON_EQ(vm->cmdkIndex() == 11, false);
    ASSERT_NE(highlighted(), nullptr);
    EXPECT_TRUE(frame(highlighted()).contains(over + QPoint(5, 0)));
}

}

namespace {

// The pointer rests where the sheet's third row will show, as after a click on the history row
// there: the rows that appear under it do not take the highlight, and Return runs the first
// action. Only a move made after the sheet came on screen highlights the row under the pointer.
TEST_F(CommandSheet, OpensWithTheFirstRowHighlightedUnderARestingPointer)
{
    actionLabels = { u"First"_s, u"Second"_s, u"Third"_s, u"Fourth"_s };
    for (int i = 0; i < 8; ++i)
        add(ClipType::Text, u"text %1"_s.arg(i), 10 + i);
    open();
    ASSERT_TRUE(openSheet());
    ASSERT_SOON(row(u"Third"_s));
    // Over the history list too, left of the preview.
    const QPoint rest(140, int(frame(row(u"Third"_s)).center().y()));
    ASSERT_TRUE(key(PanelKey::Code::Escape));
    ASSERT_SOON(!sheet()->isVisible());

    QTest::mouseMove(window.get(), rest - QPoint(0, 4));
    QTest::mouseMove(window.get(), rest);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, rest);
    QTest::qWait(50);
    const QString clicked = vm->selectedItem()->content;
    ASSERT_NE(clicked, u"text 0"_s) << "the click selected no other row";
    ASSERT_TRUE(openSheet());
    ASSERT_SOON(row(u"Third"_s) && frame(row(u"Third"_s)).contains(rest));
    QTest::qWait(100);
    EXPECT_EQ(vm->cmdkIndex(), 0);
    EXPECT_EQ(highlighted(), row(u"First"_s));
    EXPECT_TRUE(key(PanelKey::Code::Return));
    EXPECT_EQ(log, QStringList({ u"toast:Ran First"_s, u"effect:First:"_s + clicked }));

    // Every opening again; then a move highlights the row under the pointer.
    ASSERT_TRUE(openSheet());
    QTest::qWait(100);
    EXPECT_EQ(vm->cmdkIndex(), 0);
    QTest::mouseMove(window.get(), rest + QPoint(3, 1));
    EXPECT_SOON_EQ(vm->cmdkIndex(), 2);
}

// Tab and Shift+Tab leave the caret in the filter; the search field under the dimmed layer never
// takes it while the sheet is open.
TEST_F(CommandSheet, TabKeepsTheCaretInTheFilter)
{
    actionLabels = { u"First"_s, u"Second"_s };
    add(ClipType::Text, u"text"_s, 10);
    open();
    ASSERT_TRUE(openSheet());
    QQuickItem *const field = filter();
    ASSERT_TRUE(field->hasActiveFocus());
    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_TRUE(field->hasActiveFocus());
    type(u"s"_s);
    QTest::keyClick(window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(field->hasActiveFocus());
    QTest::keyClick(window.get(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(field->hasActiveFocus());
    type(u"ec"_s);
    EXPECT_EQ(vm->cmdkQuery(), u"sec"_s);
    EXPECT_EQ(vm->query(), QString());
    EXPECT_TRUE(vm->cmdkOpen());
}

// The dimmed layer takes the hover as it takes the clicks: nothing behind it lights up or shows
// its tooltip.
TEST_F(CommandSheet, TheDimmedLayerTakesTheHover)
{
    actionLabels = { u"First"_s };
    add(ClipType::Text, u"text"_s, 10);
    open();
    QQuickItem *deleteButton = nullptr;
    for (QQuickItem *candidate : itemsBelow(pane())) {
        if (candidate->property("help").toString() == u"Delete"_s)
            deleteButton = candidate;
    }
    ASSERT_NE(deleteButton, nullptr);
    QQuickItem *allChip = nullptr;
    for (QQuickItem *candidate : itemsBelow(root)) {
        if (candidate->property("focusKey").toString() == u"chip:"_s)
            allChip = candidate;
    }
    ASSERT_NE(allChip, nullptr);
    ASSERT_TRUE(openSheet());

    for (QQuickItem *behind : { allChip, deleteButton }) {
        const QPoint at = frame(behind).center().toPoint();
        QTest::mouseMove(window.get(), at - QPoint(2, 0));
        QTest::mouseMove(window.get(), at);
        QTest::qWait(50);
        EXPECT_FALSE(behind->property("hovering").toBool());
    }
    // Past the tooltip's delay.
    QTest::qWait(650);
    QList<QQuickItem *> tips;
    for (QQuickItem *candidate : itemsBelow(window->contentItem())) {
        if (candidate->inherits("QQuickPopupItem") && candidate->isVisible())
            tips.append(candidate);
    }
    EXPECT_TRUE(tips.isEmpty());
}

// The card fades out whole: its rows stay until the fade has ended.
TEST_F(CommandSheet, TheRowsStayWhileTheCardFadesOut)
{
    actionLabels = { u"First"_s, u"Second"_s, u"Third"_s };
    add(ClipType::Text, u"text"_s, 10);
    open();
    engine->singletonInstance<QmlTheme *>(qmlTypeId("Quillbox", 1, 0, "Theme"))->setReduceMotion(false);
    ASSERT_TRUE(openSheet());
    ASSERT_SOON(sheet()->opacity() == 1.0 && rows().size() == 3);
    const qreal height = item(u"sheetCard"_s)->height();

    ASSERT_TRUE(key(PanelKey::Code::Escape));
    ASSERT_SOON(sheet()->opacity() < 0.9);
    ASSERT_GT(sheet()->opacity(), 0.0);
    EXPECT_EQ(rows().size(), 3);
    EXPECT_EQ(item(u"sheetCard"_s)->height(), height);
    EXPECT_SOON(!sheet()->isVisible());
}

}
