#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>
#include <cctype>

// A running program's memory in MB as one figure that other processes do not move: the
// proportional share (PSS) of each mapping of /proc/PID/smaps, but Qt's libraries counted in full
// (their RSS), since how many other processes on a shared machine map them changes from moment to
// moment. The program's own pages count as PSS, so a buffer shared with the X server counts half.
// 0 when the program is gone.
inline double steadyMegabytes(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    double kilobytes = 0;
    bool isQt = false;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // A mapping's header starts with its address range, its fields with a capitalised name.
        const QByteArray first = line.left(line.indexOf(' '));
        if (first.contains('-') && !first.isEmpty() && std::isxdigit(uchar(first.front()))
            && !std::isupper(uchar(first.front()))) {
            isQt = line.contains("/libQt6");
            continue;
        }
        if (line.startsWith(isQt ? "Rss:" : "Pss:"))
            kilobytes += line.mid(4).trimmed().split(' ').value(0).toDouble();
    }
    return kilobytes / 1024.0;
}

// A running program's memory from /proc/PID/smaps_rollup, as the benchmark's counters in MB:
// pss_MB and rss_MB, and anon_MB, the program's own pages without the shared libraries' pages that
// PSS divides among whatever other processes map them, so steady from run to run on a busy machine.
inline void reportMemory(benchmark::State &state, qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    const auto megabytes = [&lines](const QByteArray &key) {
        for (const QByteArray &line : lines) {
            if (line.startsWith(key))
                return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
        return 0.0;
    };
    state.counters["pss_MB"] = megabytes("Pss:");
    state.counters["rss_MB"] = megabytes("Rss:");
    state.counters["anon_MB"] = megabytes("Pss_Anon:");
    state.counters["steady_MB"] = steadyMegabytes(pid);
}
