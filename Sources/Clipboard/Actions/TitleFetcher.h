#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

// Fetches the title of a web page for a Markdown link. Only http and https pages are asked for,
// with no cookies, credentials or cache; at most five redirects are followed (never to another
// scheme or from https to http); only a successful HTML reply counts, and of it at most 1 MiB is
// read. The deadline bounds the whole fetch, so a server that drips bytes cannot hold it.
// Main thread; every fetch is independent of the others.
class TitleFetcher : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultDeadline { 3000 };
    static constexpr qsizetype maxBytes = 1024 * 1024;
    static constexpr int maxRedirects = 5;

    // The title as the page gives it (PageTitle::find), or none when the page has none, the fetch
    // fails or the deadline passes.
    using Done = std::function<void(const std::optional<QString> &title)>;

    explicit TitleFetcher(std::chrono::milliseconds deadline = defaultDeadline, QObject *parent = nullptr);
    ~TitleFetcher() override;

    // Calls `done` exactly once, always later from the event loop, unless this object is destroyed
    // first.
    void fetch(const QUrl &url, Done done);

    // http or https with a host.
    static bool isWebUrl(const QUrl &url);

private:
    const std::chrono::milliseconds m_deadline;
};
