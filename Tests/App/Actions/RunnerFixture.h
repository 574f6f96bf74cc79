#pragma once

#include "EventWait.h"
#include "HistoryStore.h"
#include "HistoryViewModel.h"
#include "QtPrinters.h"
#include "SmartActionRunner.h"

#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

// A runner whose desktop services are recorded into one event log ("text:…", "png", "own",
// "toast:…", "open:…", "reveal:…"), working for a real view model on a store in a temporary
// folder. The Desktop folder is "Desktop" in that folder (not created); text recognition and page
// titles are the real ones unless a test replaces them.
class RunnerFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        desktop = m_dir.filePath(QStringLiteral("Desktop"));
        store = std::make_unique<JSONHistoryStore>(
            m_dir.filePath(QStringLiteral("history.json")), 500, std::chrono::milliseconds(1000));
        viewModel = std::make_unique<HistoryViewModel>(*store, PanelServices {});
        viewModel->markOwnChange = [this] { log.append(QStringLiteral("own")); };
        services.writeText = [this](const QString &text) { log.append(QStringLiteral("text:") + text); };
        services.writePng = [this](const QByteArray &png) {
            lastPng = png;
            log.append(QStringLiteral("png"));
        };
        services.showToast = [this](const QString &text) { log.append(QStringLiteral("toast:") + text); };
        services.openLink = [this](const QUrl &url) {
            log.append(QStringLiteral("open:") + url.toString(QUrl::FullyEncoded));
            return true;
        };
        services.revealFile = [this](const QString &path) { log.append(QStringLiteral("reveal:") + path); };
        services.desktopFolder = [this] { return desktop; };
    }

    void TearDown() override
    {
        runner.reset();
        viewModel.reset();
        store.reset();
    }

    // Builds the runner from `services` as the test left them.
    SmartActionRunner &makeRunner()
    {
        runner = std::make_unique<SmartActionRunner>(services);
        return *runner;
    }

    void perform(SmartActionEffect::Kind kind, const QString &payload)
    {
        if (!runner)
            makeRunner();
        runner->perform({ kind, payload }, *viewModel);
    }

    // Waits for the next toast of a run that ends later.
    bool waitForToast(int count = 1, int timeoutMs = 10000)
    {
        return processUntil([&] { return log.filter(QStringLiteral("toast:")).size() >= count; }, timeoutMs);
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    RunnerServices services;
    QString desktop;
    std::unique_ptr<JSONHistoryStore> store;
    std::unique_ptr<HistoryViewModel> viewModel;
    std::unique_ptr<SmartActionRunner> runner;
    QStringList log;
    QByteArray lastPng;

private:
    QTemporaryDir m_dir;
};
