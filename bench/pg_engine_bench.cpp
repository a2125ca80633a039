// links: framework platform_db kyx_test_support
// The database server beside the embedded files in the same run: a registration table of 100,000 deals on each
// (the server a private one on loopback, started for the run, durable as an installation runs it), then the same
// operations on both: open the table, walk it, Locate a deal, post one changed row, draw a control number, and the
// registration list's open, filter and sort (a query of the list's columns, the same query with a filter on the
// status, and one in another order). At the end the figures stand side by side with the server's ratio to the
// files (with --benchmark_repetitions, the medians: on a machine others share, one run says little). Without the
// server's binaries the server half is skipped with a message.
#include "DurableServer.h"
#include "QtBenchmarkMain.h"

#include "framework/cCompany.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/db/pg/PgEngine.h"
#include "support/CompanyFixture.h"
#include "support/FakeCompanyHost.h"
#include "support/PgTestCluster.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

using namespace kyx::db;

namespace
{

constexpr int kRows = 100000;
constexpr int kColumns = 40;

FieldDefList Layout()
{
    FieldDefList fields{{QStringLiteral("Id"), ftInteger, 0, false},
                        {QStringLiteral("Control"), ftString, 8, false},
                        {QStringLiteral("TransactionStatus"), ftString, 1, false},
                        {QStringLiteral("OwnerName"), ftString, 30, false}};
    for (int i = int(fields.size()); i < kColumns; ++i)
        fields << FieldDef{QStringLiteral("Col%1").arg(i), i % 3 == 0 ? ftInteger : ftString, i % 3 == 0 ? 0 : 20,
                           false};
    return fields;
}

QString ControlOf(int id)
{
    return QStringLiteral("C%1").arg(id, 7, 10, QLatin1Char('0'));
}

struct Workstation {
    QTemporaryDir dir;
    std::unique_ptr<Session> session;
    kyxtest::FakeCompanyHost host;
    std::unique_ptr<TCompany> company;
};

void Fill(Workstation& w)
{
    Session& s = *w.session;
    CreateTable(s, Session::dbCompany, QStringLiteral("Regt.db"), Layout(),
                {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique},
                 {QStringLiteral("ByControl"), QStringLiteral("Control"), ixUnique},
                 {QStringLiteral("ByOwner"), QStringLiteral("OwnerName"), {}}});
    const FieldDefList fields = Layout();
    QStringList names, marks;
    for (const FieldDef& f : fields) {
        names << f.Name;
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("insert into Regt.db (%1) values (%2)")
                               .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    Transaction tx(s, QStringLiteral("Regt"));
    for (int id = 1; id <= kRows; ++id) {
        QList<QVariant> values{id, ControlOf(id), QString(QLatin1Char("PTEC"[id % 4])),
                               QStringLiteral("OWNER %1").arg((id * 7919) % kRows, 6, 10, QLatin1Char('0'))};
        for (int c = int(values.size()); c < int(fields.size()); ++c)
            values << (fields[c].DataType == ftInteger ? QVariant(id + c) : QVariant(QStringLiteral("text %1").arg(id)));
        s.ExecSQL(insert, values, Session::dbCompany);
    }
    tx.Commit();
    // A table the move fills is analysed by it (and any large load by the server's background analysis within a
    // minute): the server's figures are those of a table with its statistics.
    if (s.GetEngine().EngineKind() == Engine::Kind::Postgres)
        s.ExecSQL(QStringLiteral("ANALYZE %1.%2").arg(QuoteIdent(s.Schema(Session::dbCompany)), QuoteIdent(QStringLiteral("regt"))));
    kyxtest::CreateCompanyTable(s);
    s.ExecSQL(QStringLiteral("insert into Company.db (Id, Name1, CompM1, UseAutoControl) values (1, 'Acme', 'A00', 1)"),
              {}, Session::dbData);
    w.host.dataPath = w.dir.filePath(QStringLiteral("DATA")) + QLatin1Char('/');
    w.company = std::make_unique<TCompany>(w.host, &s);
    w.company->SetId(1);
}

std::unique_ptr<Session> NewSession(bool server, const QString& why)
{
    if (!server)
        return std::make_unique<Session>();
    QString reason;
    kyxtest::PgTestCluster* cluster = kyxtest::PgTestCluster::Shared(&reason);
    if (!cluster || !cluster->CreateDatabase(QStringLiteral("engine_bench"), &reason))
        throw std::runtime_error((why + reason).toStdString());
    kyxbench::MakeDurable(*cluster);
    PgConnectionOptions o;
    o.Host = cluster->SocketDir();
    o.Port = cluster->Port();
    o.Database = QStringLiteral("engine_bench");
    o.User = kyxtest::PgTestCluster::Role();
    return std::make_unique<Session>(std::make_unique<PgEngine>(o));
}

// Built on first use; they go while the application still stands (their sessions need it).
std::map<bool, std::unique_ptr<Workstation>>& Made()
{
    static std::map<bool, std::unique_ptr<Workstation>> made;
    return made;
}

Workstation* Data(bool server)
{
    auto& w = Made()[server];
    if (!w) {
        w = std::make_unique<Workstation>();
        w->session = NewSession(server, QStringLiteral("no private server: "));
        for (const char* folder : {"TBLS", "DATA", "DATA/Company 1"})
            QDir().mkpath(w->dir.filePath(QString::fromLatin1(folder)));
        w->session->OpenDatabase(Session::dbTbls, w->dir.filePath(QStringLiteral("TBLS")));
        w->session->OpenDatabase(Session::dbData, w->dir.filePath(QStringLiteral("DATA")));
        w->session->OpenDatabase(Session::dbCompany, w->dir.filePath(QStringLiteral("DATA/Company 1")));
        Fill(*w);
    }
    return w.get();
}

// The workstation of the run's engine (range 0: the files, 1: the server), or nullptr with the state skipped.
Workstation* Of(benchmark::State& state)
{
    const bool server = state.range(0) == 1;
    if (server && kyxtest::PgTestCluster::FindBinDir().isEmpty()) {
        state.SkipWithError("no PostgreSQL server binaries on this machine: the server half is skipped");
        return nullptr;
    }
    try {
        return Data(server);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

// Runs the figure's work; an operation the engine refuses skips the figure with the reason.
template <typename Fn> void Guarded(benchmark::State& state, Fn fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void DoOpenTable(benchmark::State& state)
{
    Workstation* w = Of(state);
    if (!w)
        return;
    for (auto _ : state) {
        Table t(w->session.get(), Session::dbCompany, QStringLiteral("Regt.db"));
        t.SetIndexName(QStringLiteral("ByControl"));
        t.Open();
        benchmark::DoNotOptimize(t.FieldByName(QStringLiteral("Control"))->AsString());
    }
}

void DoWalkTable(benchmark::State& state)
{
    Workstation* w = Of(state);
    if (!w)
        return;
    for (auto _ : state) {
        Table t(w->session.get(), Session::dbCompany, QStringLiteral("Regt.db"));
        t.Open();
        qint64 sum = 0;
        for (t.First(); !t.Eof(); t.Next())
            sum += t.FieldByName(QStringLiteral("Id"))->AsInteger();
        benchmark::DoNotOptimize(sum);
    }
}

void DoLocate(benchmark::State& state)
{
    Workstation* w = Of(state);
    if (!w)
        return;
    Table t(w->session.get(), Session::dbCompany, QStringLiteral("Regt.db"));
    t.SetIndexName(QStringLiteral("ByControl"));
    t.Open();
    int id = 1;
    for (auto _ : state) {
        id = (id * 7919) % kRows + 1;
        if (!t.Locate(QStringLiteral("Control"), ControlOf(id)))
            state.SkipWithError("a deal was not found");
    }
}

void DoPostOneRow(benchmark::State& state)
{
    Workstation* w = Of(state);
    if (!w)
        return;
    Table t(w->session.get(), Session::dbCompany, QStringLiteral("Regt.db"));
    t.Open();
    t.Locate(QStringLiteral("Control"), ControlOf(kRows / 2));
    int n = 0;
    for (auto _ : state) {
        t.Edit();
        t.FieldByName(QStringLiteral("Col5"))->SetAsString(QStringLiteral("posted %1").arg(++n));
        t.Post();
    }
}

void DoDrawControlNumber(benchmark::State& state)
{
    Workstation* w = Of(state);
    if (!w)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(w->company->IncControlNumber());
}

// The registration list: its columns in control order, then filtered on the status, then in owner order.
void ListQuery(benchmark::State& state, const QString& where, const QString& order)
{
    Workstation* w = Of(state);
    if (!w)
        return;
    for (auto _ : state) {
        Query q(w->session.get(), Session::dbCompany,
                QStringLiteral("select Control, TransactionStatus, OwnerName, Col5, Col6 from Regt %1 order by %2")
                    .arg(where, order));
        q.Open();
        for (int i = 0; i < 40 && !q.Eof(); ++i)
            q.Next();
        benchmark::DoNotOptimize(q.FieldByName(QStringLiteral("Control"))->AsString());
    }
}

void DoListOpen(benchmark::State& state)
{
    ListQuery(state, QString(), QStringLiteral("Control"));
}

void DoListFilter(benchmark::State& state)
{
    ListQuery(state, QStringLiteral("where TransactionStatus = 'P'"), QStringLiteral("Control"));
}

void DoListSort(benchmark::State& state)
{
    ListQuery(state, QString(), QStringLiteral("OwnerName"));
}

void BM_OpenTable(benchmark::State& state)
{
    Guarded(state, [&state] { DoOpenTable(state); });
}

void BM_WalkTable(benchmark::State& state)
{
    Guarded(state, [&state] { DoWalkTable(state); });
}

void BM_Locate(benchmark::State& state)
{
    Guarded(state, [&state] { DoLocate(state); });
}

void BM_PostOneRow(benchmark::State& state)
{
    Guarded(state, [&state] { DoPostOneRow(state); });
}

void BM_DrawControlNumber(benchmark::State& state)
{
    Guarded(state, [&state] { DoDrawControlNumber(state); });
}

void BM_ListOpen(benchmark::State& state)
{
    Guarded(state, [&state] { DoListOpen(state); });
}

void BM_ListFilter(benchmark::State& state)
{
    Guarded(state, [&state] { DoListFilter(state); });
}

void BM_ListSort(benchmark::State& state)
{
    Guarded(state, [&state] { DoListSort(state); });
}

// Collects the figures for the table printed after the run.
class SideBySide : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // with repetitions, the median of them stands for the figure (the other aggregates are not times)
            if (run.error_occurred || run.iterations == 0 ||
                (!run.aggregate_name.empty() && run.aggregate_name != "median"))
                continue;
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            const bool server = name.compare(slash + 1, 1, "1") == 0;
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            m_figures[name.substr(0, slash)][server] = seconds * 1e6;
        }
    }
    void Print() const
    {
        std::printf("\n%-24s %14s %14s %8s\n", "operation", "embedded (us)", "server (us)", "ratio");
        for (const auto& [name, pair] : m_figures) {
            const auto files = pair.find(false);
            const auto server = pair.find(true);
            const double a = files != pair.end() ? files->second : 0;
            const double b = server != pair.end() ? server->second : 0;
            std::printf("%-24s %14.1f %14.1f %8.2f\n", name.c_str(), a, b, a > 0 && b > 0 ? b / a : 0);
        }
    }

private:
    std::map<std::string, std::map<bool, double>> m_figures;
};

} // namespace

BENCHMARK(BM_OpenTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Locate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostOneRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawControlNumber)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListSort)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    SideBySide reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print();
    std::fflush(stdout);
    benchmark::Shutdown();
    Made().clear();
    return 0;
}
