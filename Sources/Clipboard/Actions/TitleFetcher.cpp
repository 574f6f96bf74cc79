#include "TitleFetcher.h"

#include "PageTitle.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One fetch from the request to its one answer.
struct Fetch
{
    TitleFetcher::Done done;
    QByteArray body;
    bool answered = false;
};

bool isHtml(const QNetworkReply &reply)
{
    const QString type = reply.header(QNetworkRequest::ContentTypeHeader).toString();
    const QString mime = type.section(u';', 0, 0).trimmed().toLower();
    return mime == "text/html"_L1 || mime == "application/xhtml+xml"_L1;
}

bool isSuccess(const QNetworkReply &reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

// The charset of the Content-Type header wins; else a byte-order mark or the page's own <meta
// charset>, else UTF-8.
QString decoded(const QNetworkReply &reply, const QByteArray &body)
{
    const QString type = reply.header(QNetworkRequest::ContentTypeHeader).toString();
    for (const QString &parameter : type.split(u';').mid(1)) {
        const QString trimmed = parameter.trimmed();
        if (!trimmed.startsWith("charset="_L1, Qt::CaseInsensitive))
            continue;
        QString name = trimmed.mid(8).trimmed();
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        QStringDecoder decoder(name.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    QStringDecoder decoder = QStringDecoder::decoderForHtml(body);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(body);
}

// Whether `to` keeps to the web and does not fall back from https to http.
bool mayRedirect(const QUrl &from, const QUrl &to)
{
    if (!TitleFetcher::isWebUrl(to) || !to.userInfo().isEmpty())
        return false;
    return !(from.scheme() == "https"_L1 && to.scheme() == "http"_L1);
}

}

TitleFetcher::TitleFetcher(std::chrono::milliseconds deadline, QObject *parent)
    : QObject(parent)
    , m_deadline(deadline)
{ }

TitleFetcher::~TitleFetcher() = default;

bool TitleFetcher::isWebUrl(const QUrl &url)
{
    return url.isValid() && (url.scheme() == "http"_L1 || url.scheme() == "https"_L1)
        && !url.host().isEmpty();
}

void TitleFetcher::fetch(const QUrl &url, Done done)
{
    if (!isWebUrl(url)) {
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    QUrl target = url;
    // Credentials written into the link are not sent.
    target.setUserInfo(QString());
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Accept", "text/html,application/xhtml+xml");
    request.setHeader(QNetworkRequest::UserAgentHeader, u"Quillbox"_s);

    // A manager of its own per fetch: nothing is shared between fetches, and deleting it closes
    // the connection, which aborting a reply leaves open for reuse.
    auto *network = new QNetworkAccessManager(this);
    QNetworkReply *reply = network->get(request);
    auto fetch = std::make_shared<Fetch>();
    fetch->done = std::move(done);

    // Answers once; the manager goes with its reply and their signals, so nothing answers after it.
    const auto answer = [network, reply, fetch](const std::optional<QString> &title) {
        if (fetch->answered)
            return;
        fetch->answered = true;
        reply->disconnect();
        network->deleteLater();
        fetch->done(title);
    };

    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [answer] { answer(std::nullopt); });
    deadline->start(m_deadline);

    connect(reply, &QNetworkReply::redirected, reply, [reply, answer](const QUrl &to) {
        if (!mayRedirect(reply->url(), to))
            answer(std::nullopt);
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, fetch, answer] {
        if (!isSuccess(*reply) || !isHtml(*reply)) {
            answer(std::nullopt);
            return;
        }
        const qsizetype before = fetch->body.size();
        fetch->body.append(reply->read(maxBytes - before));
        // A head that has ended, or the read bound, settles the title. The page is only parsed
        // again when the new bytes (and the end of the earlier ones) hold what may end a head.
        const QByteArray tail = fetch->body.sliced(std::max<qsizetype>(before - 6, 0)).toLower();
        const bool full = fetch->body.size() >= maxBytes;
        if (!full && !tail.contains("</head") && !tail.contains("<body"))
            return;
        const QString page = decoded(*reply, fetch->body);
        if (full || PageTitle::headEnded(page))
            answer(PageTitle::find(page));
    });
    connect(reply, &QNetworkReply::finished, reply, [reply, fetch, answer] {
        if (reply->error() != QNetworkReply::NoError || !isSuccess(*reply) || !isHtml(*reply)) {
            answer(std::nullopt);
            return;
        }
        fetch->body.append(reply->read(maxBytes - fetch->body.size()));
        answer(PageTitle::find(decoded(*reply, fetch->body)));
    });
}
