#pragma once

#include "RunnerServices.h"
#include "SmartActions.h"

#include <QObject>
#include <QString>
#include <optional>

class FileRevealer;
class HistoryViewModel;
class TitleFetcher;

// Carries out the effects of smart actions, after the view model has shown the action's own
// toast, so that a toast of the runner (an outcome or a failure) replaces it. Text, QR pictures
// and Markdown links go on the clipboard, each write followed by the view model's markOwnChange,
// so the watcher does not capture them; links open in the browser, files are revealed in the
// file manager, pictures are copied to the Desktop.
//
// Text recognition (the decode and the engine) and the Desktop copy run on the thread pool and
// the page-title fetch on the network, so none holds the main thread. Each recognition or fetch
// ends with at most one clipboard write and exactly one toast, whatever the selection or the
// panel did meanwhile; a run whose view model is gone by then does nothing. Runs are
// independent: the one that ends last owns the clipboard. Nothing is logged: clips, titles and
// paths can be secrets. Main thread only.
class SmartActionRunner : public QObject
{
    Q_OBJECT

public:
    explicit SmartActionRunner(RunnerServices services, QObject *parent = nullptr);
    ~SmartActionRunner() override;

    void perform(const SmartActionEffect &effect, HistoryViewModel &viewModel);

private:
    void writeText(const QString &text, HistoryViewModel &viewModel);
    void showToast(const QString &text);
    void openLink(const QString &text);
    void reveal(const QString &path);
    void copyToDesktop(const QString &path);
    void recognizeText(const QString &path, HistoryViewModel &viewModel);
    void copyQRCode(const QString &text, HistoryViewModel &viewModel);
    void copyMarkdownLink(const QString &text, HistoryViewModel &viewModel);

    RunnerServices m_services;
    // Made on first use when the services bring none.
    FileRevealer *m_revealer = nullptr;
    TitleFetcher *m_titles = nullptr;
};
