// Markdown links with real page-title fetches against a local HTTP server; no other host is ever
// contacted.

#include "RunnerFixture.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;
using Kind = SmartActionEffect::Kind;

namespace {

// A minimal HTTP/1.0 server on 127.0.0.1: each path has a handler that answers on the socket
// (or never does). The requests it received are kept, headers and all.
class LocalHttpServer
{
public:
    using Handler = std::function<void(QTcpSocket *socket, const QByteArray &request)>;

    // Listening without a port number lets the system choose a free one, which url() reads back.
    LocalHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // One buffer per connection, owned by the lambda below and freed with it.
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    request->append(socket->readAll());
                    // A request can arrive in pieces, so nothing happens before the blank line
                    // that ends its headers. Once it is handled, the buffer starts with "done",
                    // and later bytes on the same connection cannot run the handler again.
                    if (!request->contains("\r\n\r\n") || request->startsWith("done"))
                        return;
                    // Copied before the marker goes in front, so the log and the handler get the
                    // request as it was sent.
                    const QByteArray head = *request;
                    request->prepend("done");
                    requests.append(head);
                    // "GET /title HTTP/1.1" split at the spaces has "/title" at index 1. A line
                    // without spaces gives an empty path and ends in the 404 reply.
                    const QByteArray path = head.split(' ').value(1);
                    const auto handler = m_handlers.constFind(path);
                    if (handler != m_handlers.cend())
                        (*handler)(socket, head);
                    else
                        reply(socket, "404 Not Found", "text/plain", "no such page");
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QByteArray &path) const
    {
        return u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()) + QString::fromLatin1(path);
    }

    void on(const QByteArray &path, Handler handler) { m_handlers.insert(path, std::move(handler)); }
    void page(const QByteArray &path, const QByteArray &type, const QByteArray &body)
    {
        on(path,
            [type, body](QTcpSocket *socket, const QByteArray &) { reply(socket, "200 OK", type, body); });
    }
    // The target goes into the Location header as it stands, so it can be a path on this server or
    // a whole URL with another scheme. Each extra header must bring its own line end.
    void redirect(const QByteArray &path, const QByteArray &to, const QByteArray &extraHeaders = {})
    {
        on(path, [to, extraHeaders](QTcpSocket *socket, const QByteArray &) {
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + to + "\r\n" + extraHeaders
                + "Content-Length: 0\r\nConnection: close\r\n\r\n");
            // Closes only after the bytes written above have gone out.
            socket->disconnectFromHost();
        });
    }

    static void reply(QTcpSocket *socket, const QByteArray &status, const QByteArray &type,
        const QByteArray &body, const QByteArray &extraHeaders = {})
    {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    // In order of arrival, and noted before the handler runs, so requests that are never answered
    // are here too.
    QList<QByteArray> requests;

private:
    QTcpServer m_server;
    QHash<QByteArray, Handler> m_handlers;
};

// Puts a real TitleFetcher behind the runner's title service. SetUp() must do so before the first
// perform(), which builds the runner from the services.
class TitleFetchTest : public RunnerFixture
{
public:
    void SetUp() override
    {
        RunnerFixture::SetUp();
        // Short, so that the tests of unfinished replies end soon, and well below the 8 seconds
        // that copiedFor() waits for a toast.
        fetcher = std::make_unique<TitleFetcher>(std::chrono::milliseconds(800));
        services.fetchTitle
            = [this](const QUrl &url, TitleFetcher::Done done) { fetcher->fetch(url, std::move(done)); };
    }
    void TearDown() override
    {
        // The runner goes first, because its title service calls into the fetcher.
        RunnerFixture::TearDown();
        fetcher.reset();
    }

    // Runs "Copy as Markdown" and returns what went on the clipboard, after making sure that the
    // run wrote once, marked once and toasted once, also a while after it ended.
    QString copiedFor(const QString &link)
    {
        // waitForToast() counts the toasts in the whole log, so one left from an earlier run would
        // end the wait at once.
        log.clear();
        perform(Kind::CopyMarkdownLink, link);
        if (!waitForToast(1, 8000))
            return u"(no answer)"_s;
        // The condition is never true, so this just runs the event loop for 50 ms. A second answer
        // to the same run would show up as a fourth log entry.
        processUntil([] { return false; }, 50);
        EXPECT_EQ(log.size(), 3) << log.join(u" | "_s).toStdString();
        EXPECT_EQ(log.value(1), u"own"_s);
        EXPECT_EQ(log.value(2), u"toast:Copied Markdown link"_s);
        // Cuts off the five characters of "text:".
        return log.value(0).mid(5);
    }

    LocalHttpServer server;
    std::unique_ptr<TitleFetcher> fetcher;
};

const QByteArray html = "text/html; charset=utf-8";

TEST_F(TitleFetchTest, TitlesOfPagesAndTheFallback)
{
    server.page("/title", html, "<html><head><title>Example Domain</title></head><body>x</body></html>");
    server.page("/og", html, "<head><meta property=\"og:title\" content=\"Rich Title\"><title>Plain</title>");
    server.page("/entities", html, "<title>Tom &amp; Jerry &#8211; caf&eacute;</title>");
    server.page("/empty", html, "<head><title></title></head>");
    // The literal is split before "evil" because the "e" would otherwise be read as one more hex
    // digit of the escape. The three bytes before it are U+202E in UTF-8, which reverses the
    // direction of text.
    server.page("/lines", html,
        "<title>\n  Two\r\nlines\x07 \xe2\x80\xae"
        "evil\x1b[0m </title>");
    server.page("/none", html, "<html><head></head><body>no title</body></html>");
    server.page("/latin1", "text/html; charset=iso-8859-1", "<title>caf\xe9</title>");
    // The reply names no charset, so the meta tag has to decide. In windows-1252 the bytes 0x93
    // and 0x94 are curly quotes.
    server.page(
        "/meta-charset", "text/html", "<meta charset=\"windows-1252\"><title>caf\xe9 \x93q\x94</title>");
    server.page("/json", "application/json", "{\"a\": \"<title>Not a page</title>\"}");
    server.on("/missing", [](QTcpSocket *socket, const QByteArray &) {
        LocalHttpServer::reply(socket, "404 Not Found", html, "<title>Not Found</title>");
    });
    server.redirect("/moved", "/title");
    server.redirect("/loop", "/loop");
    // Five redirects are followed, a sixth is not.
    for (int i = 1; i <= 6; ++i)
        server.redirect(
            "/chain" + QByteArray::number(i), i == 1 ? "/title" : "/chain" + QByteArray::number(i - 1));
    server.redirect("/elsewhere", "ftp://127.0.0.1/title");
    // Past the read bound the title is not looked for.
    server.page("/big", html,
        "<head><!--" + QByteArray(TitleFetcher::maxBytes + 1000, 'x') + "--><title>Too late</title>");

    struct Row
    {
        const char *name;
        QByteArray path;
        // The text expected between the brackets: the title, empty if the page's title is empty,
        // or the host if there is none to use.
        QString label;
    };
    // The fallback leaves out the port, although the link has one.
    const QString host = u"127.0.0.1"_s;
    // "/chain5" goes through 4, 3, 2 and 1 to "/title", which makes five redirects; "/chain6"
    // needs one more and falls back to the host.
    const QList<Row> rows {
        { "Title", "/title", u"Example Domain"_s },
        { "OgTitle", "/og", u"Rich Title"_s },
        { "Entities", "/entities", u"Tom & Jerry \u2013 caf\u00e9"_s },
        { "EmptyTitle", "/empty", QString() },
        { "LineFeedsAndControls", "/lines", u"Two lines evil[0m"_s },
        { "NoTitle", "/none", host },
        { "CharsetOfTheReply", "/latin1", u"caf\u00e9"_s },
        { "CharsetOfThePage", "/meta-charset", u"caf\u00e9 \u201cq\u201d"_s },
        { "NotHtml", "/json", host },
        { "ErrorPage", "/missing", host },
        { "Redirect", "/moved", u"Example Domain"_s },
        { "RedirectLoop", "/loop", host },
        { "FiveRedirects", "/chain5", u"Example Domain"_s },
        { "SixRedirects", "/chain6", host },
        { "RedirectToAnotherScheme", "/elsewhere", host },
        { "OverTheSizeBound", "/big", host },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString link = server.url(row.path);
        EXPECT_EQ(copiedFor(link), u'[' + row.label + u"]("_s + link + u')');
    }
}

TEST_F(TitleFetchTest, ServersThatNeverFinish)
{
    // A socket deletes itself after it disconnects. QPointer then turns null, so the check at the
    // end never touches a dead one.
    QList<QPointer<QTcpSocket>> held;
    server.on("/silent", [&](QTcpSocket *socket, const QByteArray &) { held.append(socket); });
    // One byte every 50 ms, for ever: never idle, never done.
    server.on("/drip", [&](QTcpSocket *socket, const QByteArray &) {
        held.append(socket);
        // Without a Content-Length only the closing of the connection would end this body.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html><head><title>");
        // A child of the socket, so the dripping stops when the socket is deleted.
        auto *drip = new QTimer(socket);
        QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("a"); });
        drip->start(50);
    });
    // The head has ended and the rest of the page never comes: the title is there already (at the
    // deadline it would be the fallback).
    server.on("/early", [&](QTcpSocket *socket, const QByteArray &) {
        held.append(socket);
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<head><title>Early</title></head><bo");
    });
    EXPECT_EQ(copiedFor(server.url("/early")), u"[Early]("_s + server.url("/early") + u')');
    // A limit on idle time alone would catch the silent server but not the dripping one, so both
    // are needed to show that the whole fetch is bounded.
    for (const QByteArray &path : { QByteArray("/silent"), QByteArray("/drip") }) {
        SCOPED_TRACE(path.constData());
        const QString link = server.url(path);
        EXPECT_EQ(copiedFor(link), u"[127.0.0.1]("_s + link + u')');
    }
    // The fetches hang up: nothing is read past the deadline.
    EXPECT_TRUE(processUntil(
        [&] {
            // Either the socket is already deleted or it has left the connected state. The server
            // learns of a hang-up through the event loop, hence the polling.
            return std::all_of(held.cbegin(), held.cend(), [](const QPointer<QTcpSocket> &socket) {
                return !socket || socket->state() != QAbstractSocket::ConnectedState;
            });
        },
        2000));
}

TEST_F(TitleFetchTest, RunsInFlightAreIndependent)
{
    server.on("/silent", [](QTcpSocket *, const QByteArray &) {});
    server.page("/title", html, "<title>Quick</title>");
    // Started first but answered last: it has to wait for the deadline, while the quick page comes
    // back at once. The log must show them in that order, each title with its own link.
    perform(Kind::CopyMarkdownLink, server.url("/silent"));
    perform(Kind::CopyMarkdownLink, server.url("/title"));
    ASSERT_TRUE(waitForToast(2, 8000));
    EXPECT_EQ(log.filter(u"text:"_s),
        (QStringList { u"text:[Quick]("_s + server.url("/title") + u')',
            u"text:[127.0.0.1]("_s + server.url("/silent") + u')' }));
}

TEST_F(TitleFetchTest, NoCookiesOrCredentialsAreSent)
{
    // The cookie's path covers "/page", so a fetcher that kept cookies would send it back on the
    // redirect already.
    server.redirect("/login", "/page", "Set-Cookie: session=secret; Path=/\r\n");
    server.page("/page", html, "<title>Page</title>");
    server.on("/private", [](QTcpSocket *socket, const QByteArray &) {
        LocalHttpServer::reply(socket, "401 Unauthorized", html, "<title>Denied</title>",
            "WWW-Authenticate: Basic realm=\"x\"\r\n");
    });
    EXPECT_EQ(copiedFor(server.url("/login")), u"[Page]("_s + server.url("/login") + u')');
    // The second run would reveal a cookie kept from one fetch to the next.
    EXPECT_EQ(copiedFor(server.url("/login")), u"[Page]("_s + server.url("/login") + u')');
    // The user name and password stay in the copied link, as it was written, but not in the label.
    const QString withCredentials = server.url("/private").replace(u"http://"_s, u"http://me:hunter2@"_s);
    EXPECT_EQ(copiedFor(withCredentials), u"[127.0.0.1]("_s + withCredentials + u')');
    // Two runs of two requests each, and one for "/private". A retry after the 401 would be a
    // sixth.
    ASSERT_EQ(server.requests.size(), 5);
    for (const QByteArray &request : std::as_const(server.requests)) {
        // Header names may come in any letter case. The line break in front of the name makes it
        // match only at the start of a header line.
        const QByteArray lower = request.toLower();
        EXPECT_FALSE(lower.contains("\r\ncookie:")) << request.constData();
        EXPECT_FALSE(lower.contains("\r\nauthorization:")) << request.constData();
    }
}

}
