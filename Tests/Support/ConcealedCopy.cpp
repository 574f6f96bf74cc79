// A clipboard owner for the capture tests: xclip offers one target per call, while a copy marked
// concealed carries its text and the marker type together.
//
//   concealed_copy [--window CLASS] [--marker FORMAT[=DATA]] [TEXT]
//
// With --window it first shows a window whose WM_CLASS class is CLASS and waits until the window
// manager has made it active, so that the copy comes from a known application. With TEXT it then
// owns the clipboard with the text (and the marker format, whose data is DATA or "1"). It prints
// "ready" once all that is done and serves the clipboard until it is stopped.

#include "X11Windows.h"

#include <QClipboard>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QRasterWindow>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption windowOption(
        QStringLiteral("window"), QStringLiteral("WM_CLASS class"), QStringLiteral("class"));
    const QCommandLineOption markerOption(
        QStringLiteral("marker"), QStringLiteral("marker format[=data]"), QStringLiteral("format"));
    parser.addOption(windowOption);
    parser.addOption(markerOption);
    parser.addPositionalArgument(QStringLiteral("text"), QStringLiteral("the text to copy"));
    parser.process(app);

    const auto copy = [&] {
        const QStringList texts = parser.positionalArguments();
        if (!texts.isEmpty()) {
            auto *mime = new QMimeData;
            mime->setText(texts.first());
            if (parser.isSet(markerOption)) {
                const QString marker = parser.value(markerOption);
                const qsizetype eq = marker.indexOf(QLatin1Char('='));
                mime->setData(eq < 0 ? marker : marker.left(eq),
                    eq < 0 ? QByteArray("1") : marker.mid(eq + 1).toUtf8());
            }
            QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
        }
        std::printf("ready\n");
        std::fflush(stdout);
    };

    QRasterWindow window;
    if (!parser.isSet(windowOption)) {
        QTimer::singleShot(0, copy);
        return app.exec();
    }
    // Qt takes the WM_CLASS class from the application name when it creates the first window.
    QCoreApplication::setApplicationName(parser.value(windowOption));
    window.setTitle(parser.value(windowOption));
    window.resize(200, 100);
    window.show();
    auto *poll = new QTimer(&app);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(poll, &QTimer::timeout, [&] {
        X11Windows windows;
        if (windows.activeWindow() == X11Windows::WindowId(window.winId())) {
            poll->stop();
            copy();
        } else if (waited.elapsed() > 5000) {
            std::fprintf(stderr, "the window did not become active\n");
            QCoreApplication::exit(1);
        } else if (waited.elapsed() > 500) {
            // Openbox activates a new window by itself; ask only when it did not.
            windows.activate(X11Windows::WindowId(window.winId()));
        }
    });
    poll->start(50);
    return app.exec();
}
