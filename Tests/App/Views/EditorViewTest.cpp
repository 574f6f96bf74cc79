// The editor's views on the offscreen platform with the software renderer: the in-place text
// field laid out exactly as the core draws the text, the canvas's mouse samples and its refusal
// to start strokes while a finish is in flight, the toolbar following the model and its dark
// tooltips, a paste into the text field, and a picture of the editor with every kind of
// annotation for the eye.
#include "AnnotationCanvas.h"
#include "EditorModel.h"
#include "EditorTestSupport.h"
#include "QtPrinters.h"
#include "SoonChecks.h"
#include "QuillboxQml.h"
#include "TextMetrics.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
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

QImage gradientPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(230, 200, 120));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(QPen(Qt::white, 3));
    for (int x = 0; x < width; x += 60)
        painter.drawLine(x, 0, x + height / 2, height);
    return picture;
}

AnnotationSession sessionOver(const QImage &picture)
{
    return AnnotationSession(picture, AnnotationColors::red(), AnnotationSize::Medium,
        std::make_shared<FontTextMetrics>(u"DejaVu Sans"_s));
}

class EditorViewTest : public ::testing::Test
{
protected:
    void SetUp() override { QuillboxQml::prepareEngine(engine); }

    void open(const AnnotationSession &session)
    {
        model.notifyWillChange();
        model.lifecycle().handle(Event::open(EditorTest::pictureClip('a'), session));
    }

    // The editor's view in a window of `size`, rendered once.
    bool show(QSize size = QSize(1000, 700))
    {
        QQmlComponent component(&engine, QUrl(u"qrc:/Quillbox/qml/EditorView.qml"_s));
        QObject *created = component.isReady()
            ? component.createWithInitialProperties({ { u"model"_s, QVariant::fromValue(&model) } })
            : nullptr;
        view.reset(qobject_cast<QQuickItem *>(created));
        if (!view) {
            ADD_FAILURE() << component.errorString().toStdString();
            return false;
        }
        window.resize(size);
        view->setParentItem(window.contentItem());
        view->setSize(size);
        window.show();
        return QTest::qWaitForWindowExposed(&window) && settle();
    }

    // Lets the model's queued change reach the views.
    bool settle()
    {
        QTest::qWait(30);
        return true;
    }

    AnnotationCanvas *canvas() const { return view->findChild<AnnotationCanvas *>(u"canvas"_s); }
    // By objectName among the visual descendants (a Repeater's items are no QObject children).
    QQuickItem *item(const QString &name) const { return itemBelow(view.get(), name); }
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
    QPoint windowPoint(const QPointF &picturePoint) const
    {
        const QRectF rect = canvas()->pictureRect();
        const double s = canvas()->scale();
        return canvas()->mapToScene(rect.topLeft() + picturePoint * s).toPoint();
    }

    QQmlEngine engine;
    EditorModel model;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;
};

struct TextRow
{
    const char *name;
    QString text;
};

TEST_F(EditorViewTest, TextFieldSitsWhereTheCoreDrawsTheText)
{
    const TextRow rows[] = {
        { "one line", u"Ab"_s },
        { "two lines", u"Ab\nWavy glyph"_s },
        { "three lines", u"Ab\ncd\nefgh ijk"_s },
    };
    for (const TextRow &row : rows) {
        SCOPED_TRACE(row.name);
        view.reset();
        model.lifecycle() = EditorLifecycle();
        AnnotationSession session = sessionOver(gradientPicture(1500, 900));
        session.chooseTool(AnnotationTool::Text);
        session.place(QPointF(300, 200));
        session.setText(row.text);
        open(session);
        ASSERT_TRUE(show());
        QQuickItem *field = item(u"textField"_s);
        ASSERT_NE(field, nullptr);
        EXPECT_SOON_EQ(field->property("text").toString(), row.text);

        const AnnotationSession &open = *model.lifecycle().session();
        const Annotation &annotation = open.annotations().at(*open.editing());
        const QRectF box = open.textLabel(annotation);
        const QSizeF padding = open.textPadding(annotation);
        const TextMetrics::LineMetrics metrics = open.textLineMetrics(annotation);
        const double k = canvas()->scale();
        const QRectF rect = canvas()->pictureRect();
        EXPECT_LT(k, 1.0) << "a picture larger than the view";
        EXPECT_DOUBLE_EQ(field->scale(), k);
        EXPECT_DOUBLE_EQ(field->x(), rect.left() + box.left() * k);
        EXPECT_DOUBLE_EQ(field->y(), rect.top() + box.top() * k);
        EXPECT_DOUBLE_EQ(field->width(), box.width());
        EXPECT_DOUBLE_EQ(field->height(), box.height());
        EXPECT_EQ(field->property("font").value<QFont>(), open.textFont(annotation));

        // Every line starts and ends where the renderer puts it, in picture pixels inside the box.
        const QStringList lines = row.text.split(u'\n');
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
            ++position;
            EXPECT_NEAR(start.top(), padding.height() + i * metrics.lineHeight(), 0.05);
            EXPECT_NEAR(start.left(), padding.width(), 0.05);
            EXPECT_NEAR(end.left() - start.left(),
                open.textMetrics().advance(lines.at(i), open.textFont(annotation).pixelSize()), 0.1);
        }
        window.hide();
    }
}

TEST_F(EditorViewTest, TypingReplacesTheTextAndUndoTakesBackTypingOnly)
{
    AnnotationSession session = sessionOver(gradientPicture(800, 500));
    session.chooseTool(AnnotationTool::Text);
    session.place(QPointF(100, 100));
    open(session);
    ASSERT_TRUE(show());
    QQuickItem *field = item(u"textField"_s);
    ASSERT_NE(field, nullptr);
    EXPECT_SOON(field->hasActiveFocus());
    for (const char key : { 'H', 'i' })
        QTest::keyClick(&window, key);
    QTest::keyClick(&window, Qt::Key_Return);
    for (const char key : { 'y', 'o' })
        QTest::keyClick(&window, key);
    EXPECT_EQ(model.lifecycle().session()->annotations().at(0).text, u"Hi\nyo"_s);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(model.lifecycle().session()->annotations().at(0).text, u"Hi\nyo"_s);
    EXPECT_TRUE(model.lifecycle().session()->annotations().at(0).text.startsWith(u"Hi"_s));
    EXPECT_FALSE(model.lifecycle().session()->canUndo()) << "the session records the edit when it ends";
}

TEST_F(EditorViewTest, APasteReplacesTheSelectionOfTheText)
{
    AnnotationSession session = sessionOver(gradientPicture(800, 500));
    session.chooseTool(AnnotationTool::Text);
    session.place(QPointF(100, 100));
    session.setText(u"Hello world"_s);
    open(session);
    ASSERT_TRUE(show());
    QQuickItem *field = item(u"textField"_s);
    ASSERT_NE(field, nullptr);
    ASSERT_SOON(field->hasActiveFocus());
    QMetaObject::invokeMethod(field, "select", Q_ARG(int, 6), Q_ARG(int, 11));
    model.pasteIntoTextField(u"there, and\nagain"_s);
    EXPECT_EQ(model.lifecycle().session()->annotations().at(0).text, u"Hello there, and\nagain"_s);
    EXPECT_EQ(field->property("cursorPosition").toInt(), 22);
    EXPECT_EQ(field->property("selectedText").toString(), QString());
}

TEST_F(EditorViewTest, TooltipsAreDark)
{
    open(sessionOver(gradientPicture(800, 500)));
    ASSERT_TRUE(show());
    QQuickItem *button = item(u"save"_s);
    ASSERT_NE(button, nullptr);
    QObject *tip = button->findChild<QObject *>(u"tip"_s);
    ASSERT_NE(tip, nullptr);
    QTest::mouseMove(
        &window, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    ASSERT_SOON(tip->property("opened").toBool());
    auto *background = tip->property("background").value<QQuickItem *>();
    ASSERT_NE(background, nullptr);
    const QImage shot = window.grabWindow();
    const QPointF inside = background->mapToScene(QPointF(4, background->height() / 2));
    const QColor fill = shot.pixelColor((inside * shot.devicePixelRatio()).toPoint());
    EXPECT_LT(fill.lightnessF(), 0.3) << fill.name().toStdString();
    EXPECT_EQ(tip->property("text").toString(), u"Save (Ctrl S)"_s);
}

TEST_F(EditorViewTest, DragsDrawUnlessAFinishIsInFlight)
{
    open(sessionOver(gradientPicture(800, 500)));
    ASSERT_TRUE(show());
    const auto drag = [this](QPointF from, QPointF to) {
        QTest::mousePress(&window, Qt::LeftButton, {}, windowPoint(from));
        QTest::mouseMove(&window, windowPoint((from + to) / 2));
        QTest::mouseMove(&window, windowPoint(to));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, windowPoint(to));
        settle();
    };
    drag(QPointF(100, 100), QPointF(300, 250));
    ASSERT_EQ(model.lifecycle().session()->annotations().size(), 1);
    const Annotation arrow = model.lifecycle().session()->annotations().at(0);
    EXPECT_NEAR(arrow.start.x(), 100, 1);
    EXPECT_NEAR(arrow.end.y(), 250, 1);

    // Save asked for and still rendering: a stroke now would vanish when the commit closes the editor.
    model.lifecycle().handle(Event::finish(EditorExit::Save, true));
    ASSERT_TRUE(model.isFinishing());
    drag(QPointF(400, 100), QPointF(600, 300));
    EXPECT_EQ(model.lifecycle().session()->annotations().size(), 1);
    EXPECT_FALSE(model.lifecycle().isDragging());
}

TEST_F(EditorViewTest, AHiddenCanvasLetsGoOfAClosedSessionsPicture)
{
    // A hidden window draws no frame that would drop the canvas's scene-graph node.
    QImage picture = gradientPicture(800, 500);
    open(sessionOver(picture));
    ASSERT_TRUE(show());
    window.hide();
    model.notifyWillChange();
    model.lifecycle().handle(Event::close());
    ASSERT_FALSE(model.hasSession());
    settle();
    EXPECT_TRUE(picture.isDetached());
}

TEST_F(EditorViewTest, ADoubleClickOnATextStartsEditingIt)
{
    AnnotationSession session = sessionOver(gradientPicture(800, 500));
    session.chooseTool(AnnotationTool::Text);
    session.place(QPointF(200, 200));
    session.setText(u"Note"_s);
    session.endEditing();
    session.chooseTool(AnnotationTool::Arrow);
    open(session);
    ASSERT_TRUE(show());
    QTest::mouseDClick(&window, Qt::LeftButton, {}, windowPoint(QPointF(215, 212)));
    settle();
    EXPECT_EQ(model.lifecycle().session()->editing(), 0);
    EXPECT_NE(item(u"textField"_s), nullptr);
}

TEST_F(EditorViewTest, ToolbarFollowsTheModel)
{
    AnnotationSession session = sessionOver(gradientPicture(800, 500));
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
    QObject::connect(&model, &EditorModel::exitRequested, [&](EditorExit exit) { asked << exit; });
    for (const char *name : { "save", "copy", "paste" }) {
        QQuickItem *button = item(QString::fromLatin1(name));
        QTest::mouseClick(&window, Qt::LeftButton, {},
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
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

TEST_F(EditorViewTest, PictureOfTheEditorWithEveryKindOfAnnotation)
{
    AnnotationSession session = sessionOver(gradientPicture(1200, 700));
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
    session.setCrop(QRectF(40, 40, 1120, 620));
    session.chooseTool(AnnotationTool::Arrow);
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
    const QPoint outside = canvas()->mapToScene(rect.topLeft() + QPointF(5, 5)).toPoint();
    const QPoint inside = windowPoint(QPointF(60, 60));
    EXPECT_LT(shot.pixelColor(outside).blue(), shot.pixelColor(inside).blue() * 0.6);

    // The crop tool adds its bars.
    model.chooseTool(0);
    settle();
    QTest::qWait(50);
    ASSERT_TRUE(window.grabWindow().save(QDir(folder).filePath(u"editor-crop.png"_s)));
}

}
