// The editor's views on the offscreen platform with the software renderer: the in-place text
// field laid out exactly as the core draws the text, the canvas's mouse samples and its refusal
// to start strokes while a finish is in flight, the toolbar following the model, its menus, the
// light and dark appearance, a paste into the text field, and a picture of the editor with every
// kind of annotation for the eye.
#include "AnnotationCanvas.h"
#include "DesktopAppearance.h"
#include "EditorModel.h"
#include "EditorTestSupport.h"
#include "EventWait.h"
#include "QtPrinters.h"
#include "QuillboxQml.h"
#include "SoonChecks.h"
#include "TextMetrics.h"

#include <QDBusConnection>
#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using Event = EditorLifecycle::Event;

namespace {

// Gives test pictures with content that can be told apart: a diagonal gradient from dark blue to
// sand, crossed by slanted white stripes. It depends on the size alone, so two calls with the same
// size give equal pictures.
QImage gradientPicture(int width, int height)
{
    // A new QImage holds undefined pixels; the gradient fill below covers its whole rectangle, so
    // none of them is left.
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(230, 200, 120));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(QPen(Qt::white, 3));
    // Stripes start 60 pixels apart on the top edge and run half the height to the right: at
    // height 500 the one from (60, 0) ends at (310, 500).
    for (int x = 0; x < width; x += 60)
        painter.drawLine(x, 0, x + height / 2, height);
    return picture;
}

// Starts each test from the same settings. Tests rely on them without choosing anything: the
// tooltip "Color: Red" comes from the colour passed here.
AnnotationSession sessionOver(const QImage &picture)
{
    return AnnotationSession(picture, AnnotationColors::red(), AnnotationSize::Medium,
        std::make_shared<FontTextMetrics>(u"DejaVu Sans"_s));
}

// Owns one engine, one model and one window per test. A test fills a session, hands it to open(),
// calls show(), then sends input to the window and reads the result back from the model's
// lifecycle or from the items.
class EditorViewTest : public ::testing::Test
{
protected:
    void SetUp() override { QuillboxQml::prepareEngine(engine); }

    // Puts the editor into a session without any input events. It can run before show(), in which
    // case the view is created on a session that is already there.
    void open(const AnnotationSession &session)
    {
        // The announcement comes before the change, here and wherever a test alters the lifecycle
        // behind a view that has to follow it.
        model.notifyWillChange();
        model.lifecycle().handle(Event::open(EditorTest::pictureClip('a'), session));
    }

    // The editor's view in a window of `size`, rendered once.
    bool show(QSize size = QSize(1000, 700))
    {
        // A qrc: URL is loaded synchronously, so isReady() can be asked at once with no wait for
        // the status to change.
        QQmlComponent component(&engine, QUrl(u"qrc:/Quillbox/qml/EditorView.qml"_s));
        // The model is passed as an initial property so that it is set before the view's bindings
        // are first evaluated; setting it after creation would let them run without a model.
        QObject *created = component.isReady()
            ? component.createWithInitialProperties({ { u"model"_s, QVariant::fromValue(&model) } })
            : nullptr;
        view.reset(qobject_cast<QQuickItem *>(created));
        // Covers both a component that failed to load and a root object that is no QQuickItem. The
        // failure is recorded here with the QML errors, and callers only have to stop on false.
        if (!view) {
            ADD_FAILURE() << component.errorString().toStdString();
            return false;
        }
        window.resize(size);
        // This sets the visual parent only. The item still belongs to `view`, so resetting that
        // pointer takes it out of the window.
        view->setParentItem(window.contentItem());
        view->setSize(size);
        window.show();
        return QTest::qWaitForWindowExposed(&window) && settle();
    }

    // Lets the model's queued change reach the views.
    bool settle()
    {
        // Runs the event loop for 30 ms rather than just sleeping, so queued signals and timers
        // are handled. The constant true lets show() end in a single && expression.
        QTest::qWait(30);
        return true;
    }

    // Opens a picture with a text box at (100, 100) holding `text` being typed into, and shows it;
    // the text field once it has the keyboard focus, else null.
    QQuickItem *showTyping(const QString &text = QString())
    {
        // The 800 by 500 picture is smaller than the default window of 1000 by 700.
        AnnotationSession session = sessionOver(gradientPicture(800, 500));
        session.chooseTool(AnnotationTool::Text);
        // With the Text tool, placing a single point creates the box and leaves it in editing,
        // which is why setText() can follow directly.
        session.place(QPointF(100, 100));
        if (!text.isEmpty())
            session.setText(text);
        open(session);
        if (!show())
            return nullptr;
        QQuickItem *field = item(u"textField"_s);
        // Focus arrives through the event loop some time after the window is exposed. Keys sent
        // before that would miss the field, so this waits for up to five seconds.
        if (!field || !processUntil([field] { return field->hasActiveFocus(); }, 5000)) {
            ADD_FAILURE() << "no focused text field";
            return nullptr;
        }
        return field;
    }

    // Scene coordinates equal window coordinates here, because the view hangs below the window's
    // content item; QTest's mouse functions expect the latter.
    QPoint centreOf(QQuickItem *target) const
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    // Settles afterwards, so the caller can check the effect of the click on the next line.
    void click(QQuickItem *target)
    {
        QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(target));
        settle();
    }

    AnnotationCanvas *canvas() const { return view->findChild<AnnotationCanvas *>(u"canvas"_s); }
    // By objectName among the visual descendants (a Repeater's items are no QObject children).
    QQuickItem *item(const QString &name) const { return itemBelow(view.get(), name); }
    // Depth first, with a child tested before its own descendants, so the first match in that
    // order wins if a name occurs twice. Gives null when nothing matches; `parent` itself is not
    // tested and must not be null.
    static QQuickItem *itemBelow(QQuickItem *parent, const QString &name)
    {
        for (QQuickItem *child : parent->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = itemBelow(child, name))
                return found;
        }
        return nullptr;
    }
    // Turns picture pixels into a window point. With a scale of 0.5 and a picture rectangle
    // starting at (20, 30), picture point (100, 100) lies at (70, 80) on the canvas. The result is
    // rounded to whole points, so positions read back from the session need a tolerance.
    QPoint windowPoint(const QPointF &picturePoint) const
    {
        const QRectF rect = canvas()->pictureRect();
        const double s = canvas()->scale();
        return canvas()->mapToScene(rect.topLeft() + picturePoint * s).toPoint();
    }

    // The order of these members matters, as they are destroyed from the last to the first: the
    // view goes while its window and model still exist, and the engine that runs its bindings goes
    // last.
    QQmlEngine engine;
    EditorModel model;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;
};

// One case of the text layout test: a label for failure messages and the text, whose line breaks
// decide the number of lines checked.
struct TextRow
{
    const char *name;
    QString text;
};

// Compares the live text field with the numbers the session gives for the same annotation, first
// the outer box and the font, then the start and end of each line.
TEST_F(EditorViewTest, TextFieldSitsWhereTheCoreDrawsTheText)
{
    const TextRow rows[] = {
        { "one line", u"Ab"_s },
        { "two lines", u"Ab\nWavy glyph"_s },
        { "three lines", u"Ab\ncd\nefgh ijk"_s },
    };
    for (const TextRow &row : rows) {
        SCOPED_TRACE(row.name);
        // The old view goes before the lifecycle is reset, so no item of the previous row is left
        // bound to a session that is being replaced.
        view.reset();
        model.lifecycle() = EditorLifecycle();
        // Larger than the 1000 by 700 window on both sides, so the canvas must shrink it. At scale
        // 1 a forgotten factor would go unnoticed in the checks below.
        AnnotationSession session = sessionOver(gradientPicture(1500, 900));
        session.chooseTool(AnnotationTool::Text);
        session.place(QPointF(300, 200));
        session.setText(row.text);
        open(session);
        ASSERT_TRUE(show());
        QQuickItem *field = item(u"textField"_s);
        ASSERT_NE(field, nullptr);
        // Polled, since the text may reach the field a little later than the field itself appears.
        EXPECT_SOON_EQ(field->property("text").toString(), row.text);

        const AnnotationSession &open = *model.lifecycle().session();
        // editing() holds the index of the text being edited. It has a value here because the
        // session was opened without a call to endEditing().
        const Annotation &annotation = open.annotations().at(*open.editing());
        const QRectF box = open.textLabel(annotation);
        const QSizeF padding = open.textPadding(annotation);
        const TextMetrics::LineMetrics metrics = open.textLineMetrics(annotation);
        const double k = canvas()->scale();
        const QRectF rect = canvas()->pictureRect();
        EXPECT_LT(k, 1.0) << "a picture larger than the view";
        // The field is laid out in picture pixels and shrunk as a whole. So its position is
        // multiplied by k while its width and height are not: with k = 0.5 and the picture at x =
        // 20, a box at 300 sits at 170 and keeps its full width.
        EXPECT_DOUBLE_EQ(field->scale(), k);
        EXPECT_DOUBLE_EQ(field->x(), rect.left() + box.left() * k);
        EXPECT_DOUBLE_EQ(field->y(), rect.top() + box.top() * k);
        EXPECT_DOUBLE_EQ(field->width(), box.width());
        EXPECT_DOUBLE_EQ(field->height(), box.height());
        EXPECT_EQ(field->property("font").value<QFont>(), open.textFont(annotation));

        // Every line starts and ends where the renderer puts it, in picture pixels inside the box.
        const QStringList lines = row.text.split(u'\n');
        // Counts characters through the whole text, as positionToRectangle expects, not within a
        // line.
        int position = 0;
        for (int i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            QRectF start;
            QRectF end;
            QMetaObject::invokeMethod(
                field, "positionToRectangle", Q_RETURN_ARG(QRectF, start), Q_ARG(int, position));
            position += int(lines.at(i).size());
            QMetaObject::invokeMethod(
                field, "positionToRectangle", Q_RETURN_ARG(QRectF, end), Q_ARG(int, position));
            // Steps over the line break. For "Ab\nWavy glyph" the first line runs from 0 to 2, the
            // second from 3 to 13.
            ++position;
            EXPECT_NEAR(start.top(), padding.height() + i * metrics.lineHeight(), 0.05);
            EXPECT_NEAR(start.left(), padding.width(), 0.05);
            // The width is compared with the session's own text metrics at the font's pixel size,
            // so a field that shaped or spaced the glyphs differently would fail even with the
            // right box.
            EXPECT_NEAR(end.left() - start.left(),
                open.textMetrics().advance(lines.at(i), open.textFont(annotation).pixelSize()), 0.1);
        }
        // Hidden so that the next row's show() goes through showing and exposing the window again.
        window.hide();
    }
}

// There are two undo histories: the field has its own for typing, and the session's gets an entry
// only once the edit has ended.
TEST_F(EditorViewTest, TypingReplacesTheTextAndUndoTakesBackTypingOnly)
{
    ASSERT_NE(showTyping(), nullptr);
    for (const char key : { 'H', 'i' })
        QTest::keyClick(&window, key);
    // Return has to add a line break to the text and leave the editing open, or the next two keys
    // would not land in the same box.
    QTest::keyClick(&window, Qt::Key_Return);
    for (const char key : { 'y', 'o' })
        QTest::keyClick(&window, key);
    EXPECT_EQ(model.lifecycle().session()->annotations().at(0).text, u"Hi\nyo"_s);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    // How much a single undo takes back is left open; the checks only ask that something went and
    // that the first line is still there.
    EXPECT_NE(model.lifecycle().session()->annotations().at(0).text, u"Hi\nyo"_s);
    EXPECT_TRUE(model.lifecycle().session()->annotations().at(0).text.startsWith(u"Hi"_s));
    EXPECT_FALSE(model.lifecycle().session()->canUndo()) << "the session records the edit when it ends";
}

// The editor hands the field the shortcuts it told by key position.
TEST_F(EditorViewTest, TheFieldCarriesOutTheEditingCommands)
{
    using TextCommand = EditorModel::TextCommand;
    // No text is passed, so the field's undo history holds nothing but what is typed below.
    QQuickItem *field = showTyping();
    ASSERT_NE(field, nullptr);
    for (const char key : { 'H', 'i' })
        QTest::keyClick(&window, key);
    // Reads the annotation anew at each call, so the checks see what reached the session and not
    // just what the field shows.
    const auto text = [this] { return model.lifecycle().session()->annotations().at(0).text; };
    model.runTextCommand(TextCommand::SelectAll);
    EXPECT_EQ(field->property("selectedText").toString(), u"Hi"_s);
    model.runTextCommand(TextCommand::Cut);
    // Cutting everything leaves an empty text, yet the annotation stays at index 0 while it is
    // being edited; Undo below needs it there.
    EXPECT_EQ(text(), QString());
    model.runTextCommand(TextCommand::Undo);
    EXPECT_EQ(text(), u"Hi"_s);
    model.runTextCommand(TextCommand::Redo);
    EXPECT_EQ(text(), QString());
}

TEST_F(EditorViewTest, APasteReplacesTheSelectionOfTheText)
{
    QQuickItem *field = showTyping(u"Hello world"_s);
    ASSERT_NE(field, nullptr);
    // Positions 6 to 11 cover "world", as "Hello " takes up 0 to 5.
    QMetaObject::invokeMethod(field, "select", Q_ARG(int, 6), Q_ARG(int, 11));
    model.pasteIntoTextField(u"there, and\nagain"_s);
    EXPECT_EQ(model.lifecycle().session()->annotations().at(0).text, u"Hello there, and\nagain"_s);
    // The cursor ends behind the pasted text: it began at 6 and has 16 characters, the line break
    // counting as one, which makes 22.
    EXPECT_EQ(field->property("cursorPosition").toInt(), 22);
    EXPECT_EQ(field->property("selectedText").toString(), QString());
}

TEST_F(EditorViewTest, DragsDrawUnlessAFinishIsInFlight)
{
    // Nothing chooses a tool here; the session starts with the arrow, so a drag draws one.
    open(sessionOver(gradientPicture(800, 500)));
    ASSERT_TRUE(show());
    const auto drag = [this](QPointF from, QPointF to) {
        QTest::mousePress(&window, Qt::LeftButton, {}, windowPoint(from));
        // A move halfway and one to the end give the canvas samples between press and release, as
        // a real drag would.
        QTest::mouseMove(&window, windowPoint((from + to) / 2));
        QTest::mouseMove(&window, windowPoint(to));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, windowPoint(to));
        settle();
    };
    drag(QPointF(100, 100), QPointF(300, 250));
    ASSERT_EQ(model.lifecycle().session()->annotations().size(), 1);
    const Annotation arrow = model.lifecycle().session()->annotations().at(0);
    // The tolerance of one pixel allows for windowPoint() rounding to whole window points.
    EXPECT_NEAR(arrow.start.x(), 100, 1);
    EXPECT_NEAR(arrow.end.y(), 250, 1);

    // Save asked for and still rendering: a stroke now would vanish when the commit closes the editor.
    model.lifecycle().handle(Event::finish(EditorExit::Save, true));
    ASSERT_TRUE(model.isFinishing());
    drag(QPointF(400, 100), QPointF(600, 300));
    EXPECT_EQ(model.lifecycle().session()->annotations().size(), 1);
    // The count alone would not show a stroke that was begun and never ended, so the drag state is
    // checked as well.
    EXPECT_FALSE(model.lifecycle().isDragging());
}

TEST_F(EditorViewTest, AHiddenCanvasLetsGoOfAClosedSessionsPicture)
{
    // A hidden window draws no frame that would drop the canvas's scene-graph node.
    QImage picture = gradientPicture(800, 500);
    // QImage shares its pixels between copies, so the session and whatever the view keeps refer to
    // the same data as the local `picture`.
    open(sessionOver(picture));
    ASSERT_TRUE(show());
    window.hide();
    model.notifyWillChange();
    // The session has no annotations, so close() ends it at once without asking.
    model.lifecycle().handle(Event::close());
    ASSERT_FALSE(model.hasSession());
    settle();
    // True only when no other copy shares the pixels. A single copy left in the session, the
    // canvas or its scene-graph node would keep this false.
    EXPECT_TRUE(picture.isDetached());
}

TEST_F(EditorViewTest, ADoubleClickOnATextStartsEditingIt)
{
    AnnotationSession session = sessionOver(gradientPicture(800, 500));
    session.chooseTool(AnnotationTool::Text);
    session.place(QPointF(200, 200));
    session.setText(u"Note"_s);
    session.endEditing();
    // Editing is ended and another tool chosen, so the double click itself must reopen the text;
    // with the Text tool a click could have placed a box instead.
    session.chooseTool(AnnotationTool::Arrow);
    open(session);
    ASSERT_TRUE(show());
    // The box was placed at (200, 200), and 15 pixels right and 12 down falls inside the text.
    QTest::mouseDClick(&window, Qt::LeftButton, {}, windowPoint(QPointF(215, 212)));
    settle();
    // Compares an optional with 0: it passes only if the text at index 0 is being edited, and an
    // empty optional is not equal to 0.
    EXPECT_EQ(model.lifecycle().session()->editing(), 0);
    EXPECT_NE(item(u"textField"_s), nullptr);
}

// Walks one open editor through its states in turn: a tool change, the exit buttons, a finish in
// flight and the prompt. Each step builds on the state the one before it left.
TEST_F(EditorViewTest, ToolbarFollowsTheModel)
{
    AnnotationSession session = sessionOver(gradientPicture(800, 500));
    // With an annotation in the session, close() at the end of the test leads to the prompt; an
    // untouched session would simply be closed.
    session.place(QPointF(10, 10), QPointF(100, 100));
    open(session);
    ASSERT_TRUE(show());
    EXPECT_TRUE(item(u"tool1"_s)->property("selected").toBool());
    EXPECT_EQ(item(u"hint"_s)->property("text").toString(), u"Drag to draw an arrow · esc to close"_s);

    model.chooseTool(6);
    settle();
    EXPECT_FALSE(item(u"tool1"_s)->property("selected").toBool());
    EXPECT_TRUE(item(u"tool6"_s)->property("selected").toBool());
    EXPECT_EQ(item(u"tool6"_s)->property("tip").toString(), u"Counter (N)"_s);
    EXPECT_EQ(item(u"paste"_s)->property("tip").toString(), u"Paste (Ctrl ⏎)"_s);
    EXPECT_EQ(item(u"hint"_s)->property("text").toString(), u"Click to number a step · esc to close"_s);

    // The exit buttons ask the controller through the model.
    QList<EditorExit> asked;
    // Only records the requests. As nothing here acts on them, the session stays open and all
    // three buttons can be clicked in a row.
    QObject::connect(&model, &EditorModel::exitRequested, [&](EditorExit exit) { asked << exit; });
    for (const char *name : { "save", "copy", "paste" }) {
        QQuickItem *button = item(QString::fromLatin1(name));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(button));
    }
    EXPECT_EQ(asked, (QList<EditorExit> { EditorExit::Save, EditorExit::Copy, EditorExit::Paste }));

    // A finish in flight: the exits are off, the tools stay on.
    model.notifyWillChange();
    model.lifecycle().handle(Event::finish(EditorExit::Copy, true));
    settle();
    EXPECT_FALSE(item(u"save"_s)->isEnabled());
    EXPECT_TRUE(item(u"tool0"_s)->isEnabled());

    // The prompt: everything is off.
    model.notifyWillChange();
    model.lifecycle().handle(Event::close());
    settle();
    EXPECT_FALSE(item(u"tool0"_s)->isEnabled());
    EXPECT_FALSE(item(u"color"_s)->isEnabled());
    EXPECT_EQ(item(u"color"_s)->property("tip").toString(), u"Color: Red"_s);
}

// A menu of the toolbar behaves as a standard menu: while it is open its keys go to it, Escape
// closes it, a click outside only closes it, its button toggles it, and its button's tooltip
// stays away.
class EditorMenuTest : public EditorViewTest
{
protected:
    QQuickItem *button(const char *name) const { return item(QString::fromLatin1(name)); }
    // The menu is a popup, which is a QObject but no QQuickItem, so item() cannot find it among
    // the visual children; it is looked up among the button's QObject descendants.
    QObject *menuOf(QQuickItem *button) const { return button->findChild<QObject *>(u"menu"_s); }
    bool isOpen(QObject *menu) const { return menu->property("visible").toBool(); }
};

// Runs with a text being edited, since that is where a key or an Escape that slipped past the menu
// would show.
TEST_F(EditorMenuTest, KeysGoToTheOpenMenuAndEscapeClosesIt)
{
    QQuickItem *field = showTyping(u"Hi"_s);
    ASSERT_NE(field, nullptr);
    for (const char *name : { "color", "size" }) {
        SCOPED_TRACE(name);
        QObject *menu = menuOf(button(name));
        ASSERT_NE(menu, nullptr);
        click(button(name));
        ASSERT_TRUE(isOpen(menu));
        QTest::keyClick(&window, 'x');
        EXPECT_EQ(model.lifecycle().session()->annotations().at(0).text, u"Hi"_s)
            << "no key reached the text";
        QTest::keyClick(&window, Qt::Key_Escape);
        settle();
        EXPECT_FALSE(isOpen(menu));
        // Tests that the optional has a value, so index 0 counts as editing too.
        EXPECT_TRUE(model.lifecycle().session()->editing()) << "Escape only closed the menu";
    }
    // Typing goes on in the text once the menu is gone.
    EXPECT_SOON(field->hasActiveFocus());
    // The final text "Hi!" also proves that neither of the two 'x' keys arrived late.
    QTest::keyClick(&window, '!');
    EXPECT_EQ(model.lifecycle().session()->annotations().at(0).text, u"Hi!"_s);
}

// One editor is used throughout, and each step opens the menu again and ends it another way. The
// checks on the session matter as much as those on the menu: the closing click must not reach what
// lies below.
TEST_F(EditorMenuTest, AClickOutsideOnlyClosesTheMenuAndItsButtonTogglesIt)
{
    open(sessionOver(gradientPicture(800, 500)));
    ASSERT_TRUE(show());
    QQuickItem *color = button("color");
    QObject *menu = menuOf(color);
    ASSERT_NE(menu, nullptr);

    // A drag on the canvas would draw an arrow.
    click(color);
    ASSERT_TRUE(isOpen(menu));
    QTest::mousePress(&window, Qt::LeftButton, {}, windowPoint(QPointF(100, 100)));
    QTest::mouseMove(&window, windowPoint(QPointF(200, 180)));
    QTest::mouseMove(&window, windowPoint(QPointF(300, 250)));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, windowPoint(QPointF(300, 250)));
    settle();
    EXPECT_FALSE(isOpen(menu));
    EXPECT_TRUE(model.lifecycle().session()->annotations().isEmpty());
    EXPECT_FALSE(model.lifecycle().isDragging());

    // With the Text tool a click would place a box.
    model.chooseTool(3);
    settle();
    click(color);
    ASSERT_TRUE(isOpen(menu));
    QTest::mouseClick(&window, Qt::LeftButton, {}, windowPoint(QPointF(200, 200)));
    settle();
    EXPECT_FALSE(isOpen(menu));
    EXPECT_TRUE(model.lifecycle().session()->annotations().isEmpty());
    EXPECT_FALSE(model.lifecycle().session()->editing());

    // Nor does a click on another control of the toolbar act.
    click(color);
    ASSERT_TRUE(isOpen(menu));
    click(button("tool6"));
    EXPECT_FALSE(isOpen(menu));
    // Still the Text tool chosen above: the click on the counter's button was used up by closing
    // the menu.
    EXPECT_EQ(model.tool(), 3);

    // The button closes its open menu, and opens it again at the next click.
    click(color);
    ASSERT_TRUE(isOpen(menu));
    click(color);
    // A press that closes the menu followed by a release that opens it again would look right for
    // a moment; the extra time lets such a reopening show.
    QTest::qWait(50);
    EXPECT_FALSE(isOpen(menu));
    click(color);
    ASSERT_TRUE(isOpen(menu));

    // A row chooses its colour.
    auto *rows = menu->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(rows, nullptr);
    // Indexes count from zero, so this is the fourth child of the menu's content, the blue one.
    click(rows->childItems().at(3));
    EXPECT_FALSE(isOpen(menu));
    EXPECT_EQ(model.lifecycle().session()->color(), AnnotationColors::blue());
}

TEST_F(EditorMenuTest, NoTooltipOverTheOpenMenu)
{
    open(sessionOver(gradientPicture(800, 500)));
    ASSERT_TRUE(show());
    QQuickItem *color = button("color");
    QObject *tip = color->findChild<QObject *>(u"tip"_s);
    ASSERT_NE(tip, nullptr);
    // The pointer first goes to a place off the button, so that the next move enters it and starts
    // the hover.
    QTest::mouseMove(&window, QPoint(400, 400));
    QTest::mouseMove(&window, centreOf(color));
    ASSERT_SOON(tip->property("opened").toBool());
    EXPECT_EQ(tip->property("text").toString(), u"Color: Red"_s);
    click(color);
    ASSERT_TRUE(isOpen(menuOf(color)));
    // The pointer still rests on the button after the click, so hovering could bring the tooltip
    // back; the wait gives it time to do so.
    QTest::qWait(700);
    // Asks for `visible` and not `opened`, so a tooltip still fading in or out counts as well.
    EXPECT_FALSE(tip->property("visible").toBool());
}

// Unlike the panel, the editor is light or dark as the desktop is, and changes with it; the Paste
// button has the desktop's accent. Leaves a picture of each in artifacts/.
class EditorAppearanceTest : public EditorViewTest
{
protected:
    // The palette belongs to the whole application, so the old one is kept for TearDown(), which
    // runs even if an assertion ended the test early.
    void SetUp() override
    {
        EditorViewTest::SetUp();
        m_palette = QGuiApplication::palette();
        QPalette accented = m_palette;
        accented.setColor(QPalette::Highlight, accent);
        QGuiApplication::setPalette(accented);
        // No portal: the theme's name decides.
        appearance = new DesktopAppearance(
            [this] { return std::optional(themeName); }, QDBusConnection(u"no bus"_s), &engine);
    }
    void TearDown() override { QGuiApplication::setPalette(m_palette); }

    // The colour at a point of `target`, in the window's last picture.
    QColor colorIn(const QImage &shot, QQuickItem *target, QPointF point) const
    {
        // Item positions are in logical points and the grabbed image in device pixels: at a ratio
        // of 2 the point (10, 4) is read from pixel (20, 8).
        return shot.pixelColor((target->mapToScene(point) * shot.devicePixelRatio()).toPoint());
    }

    // Its lightness is about 0.57, between the limits of 0.3 and 0.8 used below, so it can pass
    // for neither a dark nor a light background.
    const QColor accent = QColor(0xe0, 0x45, 0x7b);
    QString themeName = u"Adwaita"_s;
    DesktopAppearance *appearance = nullptr;

private:
    QPalette m_palette;
};

// Takes both variants through the same open editor, so the second round also proves that the
// colours change without the view being created anew.
TEST_F(EditorAppearanceTest, FollowsTheDesktopInBothVariants)
{
    open(sessionOver(gradientPicture(800, 500)));
    ASSERT_TRUE(show());
    QQuickItem *toolbar = item(u"toolbar"_s);
    QQuickItem *hint = item(u"hint"_s);
    QQuickItem *color = item(u"color"_s);
    QQuickItem *paste = item(u"paste"_s);
    ASSERT_TRUE(toolbar && hint && color && paste);
    auto *menu = color->findChild<QObject *>(u"menu"_s);
    auto *tip = color->findChild<QObject *>(u"tip"_s);
    ASSERT_TRUE(menu && tip);
    const QString folder = QStringLiteral(QUILLBOX_ARTIFACTS_DIR);
    QDir().mkpath(folder);

    struct Variant
    {
        const char *name;
        const char *themeName;
        bool dark;
    };
    for (const Variant variant :
        { Variant { "light", "Adwaita", false }, Variant { "dark", "Adwaita-dark", true } }) {
        SCOPED_TRACE(variant.name);
        // Changed while the editor is open.
        themeName = QString::fromLatin1(variant.themeName);
        appearance->reloadThemeName();
        settle();
        const auto looksDark = [](const QColor &c) { return c.lightnessF() < 0.3; };
        const auto looksLight = [](const QColor &c) { return c.lightnessF() > 0.8; };
        // Anything between the two limits matches neither variant, so a half-changed mid-grey
        // fails in both rounds.
        const auto matches = [&](const QColor &c) { return variant.dark ? looksDark(c) : looksLight(c); };

        // The tooltip first, then the open menu.
        QTest::mouseMove(&window, QPoint(400, 400));
        QTest::mouseMove(&window, centreOf(color));
        ASSERT_SOON(tip->property("opened").toBool());
        auto *tipBackground = tip->property("background").value<QQuickItem *>();
        ASSERT_NE(tipBackground, nullptr);
        QImage shot = window.grabWindow();
        // Sampled three points from the left edge at mid height, to hit the background and not the
        // text.
        EXPECT_TRUE(matches(colorIn(shot, tipBackground, QPointF(3, tipBackground->height() / 2))));

        click(color);
        ASSERT_TRUE(menu->property("visible").toBool());
        QTest::qWait(50);
        shot = window.grabWindow();
        // Saved before the colour checks, so the picture is there to look at when one of them
        // fails.
        ASSERT_TRUE(
            shot.save(QDir(folder).filePath(u"editor-%1.png"_s.arg(QString::fromLatin1(variant.name)))));
        const QColor bar = colorIn(shot, toolbar, QPointF(toolbar->width() / 2, 4));
        EXPECT_TRUE(matches(bar)) << bar.name().toStdString();
        EXPECT_TRUE(matches(colorIn(shot, hint, QPointF(hint->width() - 4, hint->height() / 2))));
        auto *menuBackground = menu->property("background").value<QQuickItem *>();
        ASSERT_NE(menuBackground, nullptr);
        const QColor menuFill = colorIn(shot, menuBackground, QPointF(menuBackground->width() - 8, 4));
        EXPECT_TRUE(matches(menuFill)) << menuFill.name().toStdString();
        const QColor pasteFill = colorIn(shot, paste, QPointF(4, paste->height() / 2));
        // Compared by name, that is as #rrggbb, which leaves out how the two QColor values are
        // stored.
        EXPECT_EQ(pasteFill.name(), accent.name());
        QTest::keyClick(&window, Qt::Key_Escape);
        settle();

        // The discard prompt.
        model.notifyWillChange();
        // Adds an arrow so that there is something to discard when the editor is closed. The
        // second round adds another to the same session.
        model.lifecycle().edit(
            [](AnnotationSession &session) { session.place(QPointF(50, 50), QPointF(200, 150)); });
        model.lifecycle().handle(Event::close());
        // The test shows the prompt by setting this property itself, and hides it the same way at
        // the end of the round.
        view->setProperty("promptVisible", true);
        settle();
        QTest::qWait(50);
        auto *prompt = view->findChild<QObject *>(u"prompt"_s);
        ASSERT_NE(prompt, nullptr);
        auto *promptBackground = prompt->property("background").value<QQuickItem *>();
        ASSERT_NE(promptBackground, nullptr);
        shot = window.grabWindow();
        ASSERT_TRUE(shot.save(
            QDir(folder).filePath(u"editor-%1-prompt.png"_s.arg(QString::fromLatin1(variant.name)))));
        const QColor promptFill = colorIn(shot, promptBackground, QPointF(promptBackground->width() / 2, 6));
        EXPECT_TRUE(matches(promptFill)) << promptFill.name().toStdString();
        // The prompt is a popup whose content does not hang below the view, so the search starts
        // at its content item and not with item().
        QQuickItem *discard = itemBelow(prompt->property("contentItem").value<QQuickItem *>(), u"discard"_s);
        ASSERT_NE(discard, nullptr);
        EXPECT_EQ(colorIn(shot, discard, QPointF(4, discard->height() / 2)).name(), accent.name());
        model.notifyWillChange();
        // Takes the lifecycle back from the prompt to editing; the next round needs an open
        // session and enabled buttons.
        model.lifecycle().handle(Event::keepEditing());
        view->setProperty("promptVisible", false);
        settle();
    }
}

TEST_F(EditorViewTest, PictureOfTheEditorWithEveryKindOfAnnotation)
{
    AnnotationSession session = sessionOver(gradientPicture(1200, 700));
    // Drawn with the tool the session starts with, the arrow; the other kinds each choose theirs
    // first.
    session.place(QPointF(120, 560), QPointF(420, 330));
    session.chooseTool(AnnotationTool::Rectangle);
    session.place(QPointF(460, 120), QPointF(760, 320));
    session.chooseTool(AnnotationTool::Highlighter);
    session.setColor(AnnotationColors::yellow());
    session.place(QPointF(150, 120), QPointF(420, 170));
    session.chooseTool(AnnotationTool::Pixelate);
    session.place(QPointF(820, 420), QPointF(1060, 560));
    session.chooseTool(AnnotationTool::Counter);
    session.setColor(AnnotationColors::blue());
    session.place(QPointF(470, 420));
    session.place(QPointF(560, 470));
    session.chooseTool(AnnotationTool::Text);
    session.setColor(AnnotationColors::green());
    session.place(QPointF(800, 150));
    session.setText(u"Annotate\nsecond line"_s);
    session.endEditing();
    // Leaves a border of 40 pixels on each side of the 1200 by 700 picture, which the check on
    // dimming needs.
    session.setCrop(QRectF(40, 40, 1120, 620));
    session.chooseTool(AnnotationTool::Arrow);
    // The point lies on the left edge of the rectangle drawn above, which has x = 460 and runs
    // from y = 120 to 320.
    session.select(QPointF(460, 200), 4);
    open(session);
    ASSERT_TRUE(show(QSize(1000, 660)));
    QTest::qWait(100);
    const QImage shot = window.grabWindow();
    const QString folder = QStringLiteral(QUILLBOX_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    ASSERT_TRUE(shot.save(QDir(folder).filePath(u"editor.png"_s)));

    // The picture shows and its outside of the crop is dimmed.
    const QRectF rect = canvas()->pictureRect();
    // Five points of the view, not of the picture, so the offset is not scaled. The picture is
    // shown at no more than 1000 / 1200 of its size, where the border is up to 33 points wide.
    const QPoint outside = canvas()->mapToScene(rect.topLeft() + QPointF(5, 5)).toPoint();
    // Twenty pixels inside the crop and between two stripes, which cross y = 60 at x = 30 and x =
    // 90. The gradient hardly changes so near the corner, so a large drop in blue comes from the
    // dimming.
    const QPoint inside = windowPoint(QPointF(60, 60));
    EXPECT_LT(shot.pixelColor(outside).blue(), shot.pixelColor(inside).blue() * 0.6);

    // The crop tool adds its bars.
    model.chooseTool(0);
    settle();
    QTest::qWait(50);
    ASSERT_TRUE(window.grabWindow().save(QDir(folder).filePath(u"editor-crop.png"_s)));
}

}
