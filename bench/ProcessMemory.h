#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>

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
}
