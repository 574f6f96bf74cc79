// The editor's window on the offscreen platform with the software renderer: what a closed
// session leaves behind, and the next session in the same window.
#include "AnnotationTestSupport.h"
#include "EditorModel.h"
#include "EditorTestSupport.h"
#include "EditorWindow.h"
#include "QtPrinters.h"
#include "QuillboxQml.h"

#include <QQmlEngine>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Event = EditorLifecycle::Event;

class EditorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { QuillboxQml::prepareEngine(engine); }

    // Opens a picture of one colour in the editor and waits for its first frame.
    void show(const QImage &picture)
    {
        model.notifyWillChange();
        model.lifecycle().handle(Event::open(EditorTest::pictureClip('a'),
            AnnotationSession(picture, AnnotationColors::red(), AnnotationSize::Medium,
                AnnotationTest::fixedMetrics())));
        window.showSession(picture.size(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QColor middle()
    {
        const QImage shot = window.grabWindow();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2);
    }

    QQmlEngine engine;
    EditorModel model;
    EditorWindow window { engine, model };
};

QImage filled(QColor color)
{
    QImage picture(600, 400, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}

TEST_F(EditorWindowTest, AClosedSessionLeavesNothingBehindAndTheNextOneShows)
{
    QImage first = filled(Qt::red);
    show(first);
    EXPECT_EQ(middle(), QColor(Qt::red));

    // An unchanged picture closes at once.
    model.notifyWillChange();
    model.lifecycle().handle(Event::close());
    ASSERT_FALSE(model.hasSession());
    window.hideWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.view(), nullptr) << "the session's view is gone";
    EXPECT_EQ(window.handle(), nullptr) << "the native window is gone";
    EXPECT_TRUE(first.isDetached()) << "nothing else holds the session's picture";

    show(filled(Qt::blue));
    EXPECT_EQ(middle(), QColor(Qt::blue));
}

}
