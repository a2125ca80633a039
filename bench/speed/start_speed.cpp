// links: platform_ini
// How soon the program is ready for the clerk, beside an empty Qt window's start, and what one settings read
// costs, beside one `stat` of the same file.
//
// The start is timed from the moment the program is started (a child process, a fresh data root, --demo,
// offscreen) to the moment its log-on window shows. The program gives no sign of its own then; what it does
// write is the window system's note on stderr as each fixed-size dialog shows ("This plugin does not support
// propagateSizeHints()"): the first is the splash, the second the log-on. The empty window writes one line when
// it shows. Each start is then ended. A first start on a fresh data root also sets up the tables and the demo
// company; the starts after it, on the data root it set up, are the ones a clerk sees every day. The first of
// those still looks at every table of every folder (the tables were new) and notes that it found them in line;
// every day from then on the start looks only at what changed since, so the figure is taken after that look, and
// once the files the set-up wrote are old enough for their stamps to be trusted. That daily start is taken in turns
// with an empty window's start, and its "ratio" is the one to read: the machine's speed drifts within a run.
#include "platform/ini/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>
#include <sys/stat.h>

namespace
{

constexpr int kStartTimeoutMs = 60'000;
constexpr int kSettleMs = 250;

QString BenchDir()
{
    return QCoreApplication::applicationDirPath();
}

// A data root for the program: its common application data folder and a private runtime folder.
struct DataRoot {
    QTemporaryDir root;
    DataRoot()
    {
        QDir(root.path()).mkpath(QStringLiteral("common"));
        QDir(root.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// Runs the program until stderr has carried `lines` lines containing `marker`; the seconds that took, or a
// negative number when the program ended or timed out first.
double SecondsToLine(const QString& program, const QStringList& arguments, const QByteArray& marker, int lines,
                     const DataRoot& data = DataRoot())
{
    const QTemporaryDir& root = data.root;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KYX_COMMON_APPDATA"), root.filePath(QStringLiteral("common")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(root.path());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    int seen = 0;
    QByteArray pending;
    while (seen < lines && clock.elapsed() < kStartTimeoutMs) {
        if (!process.canReadLine() && !process.waitForReadyRead(kStartTimeoutMs))
            break;
        while (seen < lines && process.canReadLine())
            if (process.readLine().contains(marker))
                ++seen;
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    process.kill();
    process.waitForFinished(10'000);
    return seen == lines ? seconds : -1.0;
}

QString EmptyWindow()
{
    return BenchDir() + QStringLiteral("/speed_emptywindow");
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Each start on a fresh data root, or (setUp) on one a first start has already set up, as a clerk's every day.
// With besideEmpty, an empty window's start follows each timed start: the machine's speed drifts over a run, and
// starts taken in turns compare like with like ("ratio", the medians' quotient).
void TimeStarts(benchmark::State& state, const QString& program, const QStringList& arguments,
                const QByteArray& marker, int lines, bool setUp = false, bool besideEmpty = false)
{
    if (!QFile::exists(program)) {
        state.SkipWithError("the program is not built");
        return;
    }
    const DataRoot kept;
    for (int start = 0; setUp && start < 2; ++start) {
        if (SecondsToLine(program, arguments, marker, lines, kept) < 0) {
            state.SkipWithError("the first starts did not reach the log-on");
            return;
        }
    }
    // A clerk's daily start comes long after the set-up. A file written less than two seconds ago may still
    // change within the same tick of the file system's clock, so a start that soon compares the reference
    // files it installed in full instead of trusting their stamps: the timed starts wait until they settled.
    if (setUp)
        QThread::sleep(3);
    std::vector<double> times;
    std::vector<double> empty;
    for (auto _ : state) {
        // Neither start inherits the other's teardown (the kernel frees an ended process's memory for a while).
        if (besideEmpty)
            QThread::msleep(kSettleMs);
        const double seconds = setUp ? SecondsToLine(program, arguments, marker, lines, kept)
                                     : SecondsToLine(program, arguments, marker, lines);
        if (seconds < 0) {
            state.SkipWithError("the window did not show");
            return;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds);
        if (besideEmpty) {
            QThread::msleep(kSettleMs);
            const double baseline = SecondsToLine(EmptyWindow(), {}, "shown", 1);
            if (baseline < 0) {
                state.SkipWithError("the empty window did not show");
                return;
            }
            empty.push_back(baseline);
        }
    }
    // The mean above takes in a start the machine happened to slow down; the median beside it does not.
    state.counters["median_ms"] = Median(times) * 1000.0;
    if (!empty.empty()) {
        state.counters["empty_median_ms"] = Median(empty) * 1000.0;
        state.counters["ratio"] = Median(times) / Median(empty);
    }
}

void BM_Start_ToLogOnWindow(benchmark::State& state)
{
    TimeStarts(state, BenchDir() + QStringLiteral("/../bin/XOQKYX"), {QStringLiteral("--demo")},
               "propagateSizeHints", 2);
}
BENCHMARK(BM_Start_ToLogOnWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Start_ToLogOnWindow_SetUpDataRoot(benchmark::State& state)
{
    TimeStarts(state, BenchDir() + QStringLiteral("/../bin/XOQKYX"), {QStringLiteral("--demo")},
               "propagateSizeHints", 2, true, true);
}
BENCHMARK(BM_Start_ToLogOnWindow_SetUpDataRoot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

void BM_Start_EmptyWindow_Baseline(benchmark::State& state)
{
    TimeStarts(state, EmptyWindow(), {}, "shown", 1);
}
BENCHMARK(BM_Start_EmptyWindow_Baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// A workstation INI as a dealership's grows: the application's settings and a section per company.
class WorkstationIni
{
public:
    WorkstationIni()
    {
        QByteArray text = "[APPLICATION]\r\n";
        for (int i = 0; i < 80; ++i)
            text += "Setting" + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\r\n";
        text += "UserID=CLERK1\r\nActiveCompanyId=3\r\n\r\n";
        for (int c = 0; c < 6; ++c) {
            text += "[C" + QByteArray::number(100 + c) + "]\r\n";
            for (int i = 0; i < 12; ++i)
                text += "Key" + QByteArray::number(i) + "=v" + QByteArray::number(i) + "\r\n";
        }
        QFile file(path());
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
    QString path() const { return m_dir.filePath(QStringLiteral("XOCONFIG.INI")); }

private:
    QTemporaryDir m_dir;
};

void BM_SettingsRead(benchmark::State& state)
{
    const WorkstationIni file;
    const kyx::IniFile ini(file.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.readInteger(u"C105", u"Key11", 0));
}
BENCHMARK(BM_SettingsRead)->Unit(benchmark::kMicrosecond);

void BM_SettingsRead_Stat_Baseline(benchmark::State& state)
{
    const WorkstationIni file;
    const QByteArray native = QFile::encodeName(file.path());
    for (auto _ : state) {
        struct stat st {};
        benchmark::DoNotOptimize(::stat(native.constData(), &st));
    }
}
BENCHMARK(BM_SettingsRead_Stat_Baseline)->Unit(benchmark::kMicrosecond);

} // namespace
