// The idle program's wake-ups, on a private Xvfb with openbox and trayer: the real quillbox binary
// over a history of 500 clips, after the panel and the editor have each been opened and closed once
// through the keyboard, left alone for 30 s. The figure is the number of times its threads were
// switched in over that time (voluntary and involuntary context switches, summed over every thread
// from /proc/PID/task/*/status); goal: at most 3. Each thread's share goes to standard error with
// its name, to show what woke, and so does each thread that ended meanwhile (its last switches are
// not counted). The figure is printed, never asserted.
//
// Run by hand: build the target idle_bench and run build/bench/idle_bench (about 45 s).

#include "PictureHistory.h"
#include "ProgramWindows.h"
#include "XBenchMain.h"
#include "XStack.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int idleSeconds = 30;

const QString quillboxPath = QStringLiteral(QUILLBOX_PATH);

XStack *stack = nullptr;
QTemporaryDir *dataHome = nullptr;

struct ThreadSwitches
{
    QString name;
    qint64 switches = 0;
};

// Every thread of the process by its id: its name and its context switches so far.
QMap<QString, ThreadSwitches> threadSwitches(qint64 pid)
{
    QMap<QString, ThreadSwitches> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        ThreadSwitches thread;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Name:"))
                thread.name = QString::fromUtf8(line.mid(5).trimmed());
            else if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                thread.switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        threads.insert(tid, thread);
    }
    return threads;
}

bool panelShown()
{
    return isPanelShown(*stack);
}

bool editorShown()
{
    return isEditorShown(*stack);
}

void key(const QStringList &keys)
{
    stack->run(QStringLiteral("xdotool"), QStringList { QStringLiteral("key") } + keys);
}

// The panel from the hot key and closed with Escape, then the first picture in the editor and the
// editor closed with Escape (which brings the panel back), and the panel closed again.
bool openAndCloseEverything()
{
    key({ QStringLiteral("shift+super+v") });
    if (!XStack::waitFor(panelShown, 5000))
        return false;
    QThread::msleep(1000);
    key({ QStringLiteral("Escape") });
    if (!XStack::waitFor([] { return !panelShown(); }, 5000))
        return false;
    QThread::msleep(500);
    key({ QStringLiteral("shift+super+v") });
    if (!XStack::waitFor(panelShown, 5000))
        return false;
    QThread::msleep(500);
    for (int row = 0; row < mixedHistoryFirstPicture; ++row)
        key({ QStringLiteral("Down") });
    QThread::msleep(300);
    key({ QStringLiteral("ctrl+e") });
    if (!XStack::waitFor(editorShown, 5000))
        return false;
    QThread::msleep(1000);
    key({ QStringLiteral("Escape") });
    if (!XStack::waitFor([] { return !editorShown() && panelShown(); }, 5000))
        return false;
    QThread::msleep(500);
    key({ QStringLiteral("Escape") });
    return XStack::waitFor([] { return !panelShown(); }, 5000);
}

void BM_IdleContextSwitchesIn30s(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess *bus = nullptr;
        QProcessEnvironment env = stack->environment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome->path());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), stack->startSessionBus(&bus));
        QProcess *quillbox = stack->start(quillboxPath, {}, env);
        // The hot key works once the tray icon is there, a moment after the start.
        QThread::msleep(2000);
        if (!quillbox || !openAndCloseEverything()) {
            state.SkipWithError("the panel or the editor did not open and close");
            return;
        }
        // Thumbnails decoded, the history saved, the editor's session let go.
        QThread::msleep(3000);
        const qint64 pid = quillbox->processId();
        const QMap<QString, ThreadSwitches> before = threadSwitches(pid);
        QThread::sleep(idleSeconds);
        const QMap<QString, ThreadSwitches> after = threadSwitches(pid);
        qint64 total = 0;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const qint64 woken = it->switches - before.value(it.key()).switches;
            total += woken;
            if (woken > 0)
                std::fprintf(stderr, "  thread %s \"%s\": %lld\n", qPrintable(it.key()), qPrintable(it->name),
                    static_cast<long long>(woken));
        }
        // A thread that ended meanwhile took its last switches with it.
        int ended = 0;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!after.contains(it.key())) {
                ++ended;
                std::fprintf(stderr, "  thread %s \"%s\": ended\n", qPrintable(it.key()), qPrintable(it->name));
            }
        }
        state.counters["ctxt_switches"] = double(total);
        state.counters["threads"] = double(after.size());
        state.counters["threads_ended"] = ended;
        stack->stop(quillbox);
        stack->stop(bus, 1000);
    }
}
BENCHMARK(BM_IdleContextSwitchesIn30s)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QTemporaryDir data;
    dataHome = &data;
    return runOnXSession(argv, stack, {}, false, [&] { writeMixedHistory(data.path()); });
}
