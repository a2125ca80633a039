// links: platform_ini platform_db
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
// with an empty window's start, and its "ratio" is the one to read: the machine's speed drifts within a run. The
// same daily start is taken again with the demo company's registrations filled to 10,000, 100,000 and 1,000,000
// deals.
#include "SpeedMain.h"
#include "platform/ini/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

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

// The starts timed: each on a fresh data root, or on `kept`, one a first start has already set up, as a clerk's every
// day. With besideEmpty, an empty window's start follows each timed start: the machine's speed drifts over a run,
// and starts taken in turns compare like with like ("ratio", the medians' quotient).
void TimeEach(benchmark::State& state, const QString& program, const QStringList& arguments, const QByteArray& marker,
              int lines, const DataRoot* kept, bool besideEmpty)
{
    std::vector<double> times;
    std::vector<double> empty;
    for (auto _ : state) {
        // Neither start inherits the other's teardown (the kernel frees an ended process's memory for a while).
        if (besideEmpty)
            QThread::msleep(kSettleMs);
        const double seconds = kept != nullptr ? SecondsToLine(program, arguments, marker, lines, *kept)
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
    state.counters["median_ms"] = kyxspeed::Median(times) * 1000.0;
    if (!empty.empty()) {
        state.counters["empty_median_ms"] = kyxspeed::Median(empty) * 1000.0;
        state.counters["ratio"] = kyxspeed::Median(times) / kyxspeed::Median(empty);
    }
}

// The first starts on a data root: they set up its tables and the demo company. False when one did not get to
// the log-on.
bool SetUp(const QString& program, const QStringList& arguments, const QByteArray& marker, int lines,
           const DataRoot& data)
{
    for (int start = 0; start < 2; ++start) {
        if (SecondsToLine(program, arguments, marker, lines, data) < 0)
            return false;
    }
    return true;
}

// A clerk's daily start comes long after the set-up. A file written less than two seconds ago may still change
// within the same tick of the file system's clock, so a start that soon compares the reference files it installed
// in full instead of trusting their stamps: the timed starts wait until they settled.
void LetTheStampsSettle()
{
    QThread::sleep(3);
}

void TimeStarts(benchmark::State& state, const QString& program, const QStringList& arguments, const QByteArray& marker,
                int lines, bool setUp = false, bool besideEmpty = false)
{
    if (!QFile::exists(program)) {
        state.SkipWithError("the program is not built");
        return;
    }
    const DataRoot kept;
    if (setUp) {
        if (!SetUp(program, arguments, marker, lines, kept)) {
            state.SkipWithError("the first starts did not reach the log-on");
            return;
        }
        LetTheStampsSettle();
    }
    TimeEach(state, program, arguments, marker, lines, setUp ? &kept : nullptr, besideEmpty);
}

// ---- the daily start at a data size -----------------------------------------------------------------------------

// The file of a set-up data root that holds the registrations (the demo company's database); empty when none does.
// The templates new companies are made from (the BASE folder) hold the same tables and are passed over: whichever
// the folder listing gave first, the figure would otherwise fill a file the program never opens.
QString RegistrationDatabase(const QString& root)
{
    QDirIterator it(root, {QStringLiteral("*.sqlite")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.contains(QLatin1String("/BASE/"), Qt::CaseInsensitive))
            continue;
        sqlite3* db = nullptr;
        bool found = false;
        if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* query = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Regt'", -1, &query,
                                   nullptr) == SQLITE_OK)
                found = sqlite3_step(query) == SQLITE_ROW;
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
        if (found)
            return file;
    }
    return {};
}

// A value as wide as the column's declared type allows, for row `row` (unique in every text column of 7 or more
// characters, as the table's unique keys need).
QByteArray FullValue(const QByteArray& declared, long row)
{
    const QByteArray type = declared.toUpper();
    const QByteArray number = QByteArray::number(qlonglong(row));
    if (type.startsWith("VARCHAR") || type.startsWith("CHAR")) {
        const qsizetype open = type.indexOf('(');
        const qsizetype close = type.indexOf(')', open);
        const int width = open < 0 || close < 0 ? 1 : type.mid(open + 1, close - open - 1).trimmed().toInt();
        return number.leftJustified(std::max(width, 1), 'X', true);
    }
    if (type.startsWith("MEMO") || type.startsWith("TEXT"))
        return number.leftJustified(240, 'M', true);
    if (type == "DATE")
        return "2025-01-15";
    if (type == "TIME")
        return "10:30:00";
    if (type.startsWith("TIMESTAMP") || type.startsWith("DATETIME"))
        return "2025-01-15T10:30:00";
    if (type == "BOOLEAN")
        return QByteArray::number(qlonglong(row % 2));
    if (type == "CURRENCY")
        return QByteArray::number(qlonglong(row % 500) * 10000);
    return QByteArray::number(qlonglong(row % 30000));
}

// Adds registrations until the table holds `rows`, every column filled to its width, in one transaction through
// one prepared statement (the table's own indexes and triggers kept up as rows come). What SQLite refused, or empty.
std::string FillRegistrations(const QString& file, long rows)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    std::vector<std::pair<QByteArray, QByteArray>> columns; // name, declared type
    sqlite3_stmt* statement = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "PRAGMA table_info(Regt)", -1, &statement, nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(statement) == SQLITE_ROW)
        columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)),
                             reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)));
    sqlite3_finalize(statement);
    long have = 0, last = 0;
    ok = ok && !columns.empty() &&
         sqlite3_prepare_v2(db, "SELECT count(*), coalesce(max(rowid), 0) FROM Regt", -1, &statement, nullptr) ==
             SQLITE_OK &&
         sqlite3_step(statement) == SQLITE_ROW;
    if (ok) {
        have = long(sqlite3_column_int64(statement, 0));
        last = long(sqlite3_column_int64(statement, 1));
    }
    sqlite3_finalize(statement);
    QByteArray names, marks;
    for (const auto& [name, type] : columns) {
        names += (names.isEmpty() ? "\"" : ", \"") + name + '"';
        marks += marks.isEmpty() ? "?" : ", ?";
    }
    const QByteArray insert = "INSERT INTO Regt (" + names + ") VALUES (" + marks + ")";
    ok = ok && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db, insert.constData(), -1, &statement, nullptr) == SQLITE_OK;
    for (long row = last + 1; ok && have < rows; ++row, ++have) {
        for (int c = 0; c < int(columns.size()); ++c) {
            if (columns[std::size_t(c)].first.compare("Id", Qt::CaseInsensitive) == 0) {
                sqlite3_bind_int64(statement, c + 1, row);
                continue;
            }
            const QByteArray value = FullValue(columns[std::size_t(c)].second, row);
            sqlite3_bind_text(statement, c + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }
        ok = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    const std::string why = ok ? std::string() : file.toStdString() + ": " + sqlite3_errmsg(db);
    sqlite3_close(db);
    return why;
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

// The daily start with the demo company's registrations filled to width: 10,000, 100,000 and 1,000,000 deals (the
// sizes of the other figures), in turns with an empty window's start. One data root grows from size to size; the
// first start after it grew looks at the company's changed file, as the clerk's first start after a busy day would,
// and the figure is taken after it.
void BM_Start_ToLogOnWindow_Deals(benchmark::State& state)
{
    static std::unique_ptr<DataRoot> kept;
    const QString program = BenchDir() + QStringLiteral("/../bin/XOQKYX");
    const QStringList arguments{QStringLiteral("--demo")};
    const QByteArray marker = "propagateSizeHints";
    if (!QFile::exists(program)) {
        state.SkipWithError("the program is not built");
        return;
    }
    if (!kept) {
        kept = std::make_unique<DataRoot>();
        if (!SetUp(program, arguments, marker, 2, *kept)) {
            kept.reset();
            state.SkipWithError("the first starts did not reach the log-on");
            return;
        }
    }
    const QString file = RegistrationDatabase(kept->root.path());
    const std::string refused = file.isEmpty() ? std::string("the demo company has no registrations table")
                                               : FillRegistrations(file, long(state.range(0)));
    if (!refused.empty()) {
        state.SkipWithError(("the registrations could not be filled: " + refused).c_str());
        return;
    }
    if (SecondsToLine(program, arguments, marker, 2, *kept) < 0) {
        state.SkipWithError("the first start after the fill did not reach the log-on");
        return;
    }
    LetTheStampsSettle();
    TimeEach(state, program, arguments, marker, 2, kept.get(), true);
    state.counters["deals"] = double(state.range(0));
}
BENCHMARK(BM_Start_ToLogOnWindow_Deals)
    ->Apply(kyxspeed::AtRowCounts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);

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
