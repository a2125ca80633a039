// A workstation of its own for the two-workstation suite: a program on its own data root, its tables on the
// shared server database.
// Usage: kyx_pg_workstation <socket folder> <port> <database> <data root> <mode> [arguments]
//   draw <count> <go file>  waits for the go file, then keys count deals of company 1 (each with the next id and
//                           the control number IncControlNumber takes), printing "<id> <control>"
//   hold <control>          holds the deal's lock ("held", or "refused <message>"), then waits to be killed
//   daily                   claims the daily pass ("held", or "refused <reason>"), then waits to be killed
// Ends with 0; 2 on wrong arguments, 3 when a message box was shown, 4 when the work failed.
#include "admin/daily/OvernightProgram.h"
#include "framework/cCompany.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/db/WorkstationLocks.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/ui/DialogService.h"
#include "processing/records/DealLock.h"
#include "support/FakeCompanyHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <exception>

namespace
{

using kyx::db::Session;

std::unique_ptr<Session> OpenWorkstation(const QStringList& args)
{
    kyx::db::PgConnectionOptions options;
    options.Host = args.at(1);
    options.Port = args.at(2).toInt();
    options.Database = args.at(3);
    options.User = QStringLiteral("kyx_test");
    auto session = std::make_unique<Session>(std::make_unique<kyx::db::PgEngine>(options));
    session->SetBusyTimeout(30000);
    const QDir root(args.at(4));
    for (const char* folder : {"TBLS", "DATA", "DATA/Company 1"})
        root.mkpath(QString::fromLatin1(folder));
    session->OpenDatabase(Session::dbTbls, root.filePath(QStringLiteral("TBLS")));
    session->OpenDatabase(Session::dbData, root.filePath(QStringLiteral("DATA")));
    session->OpenDatabase(Session::dbCompany, root.filePath(QStringLiteral("DATA/Company 1")));
    return session;
}

bool WaitFor(const QString& goFile)
{
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(goFile)) {
        if (waited.elapsed() > 30000)
            return false;
        QThread::msleep(1);
    }
    return true;
}

void Say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

[[noreturn]] void WaitToBeKilled()
{
    for (;;)
        QThread::sleep(1);
}

int KeyDeals(Session& session, const QString& dataRoot, int count, const QString& goFile)
{
    kyxtest::FakeCompanyHost host;
    host.dataPath = dataRoot + QStringLiteral("/DATA/");
    TCompany company(host, &session);
    if (!company.SetId(1) || !WaitFor(goFile))
        return 2;
    for (int i = 0; i < count; ++i) {
        const QString control = company.IncControlNumber();
        // The id is drawn as the maintenance screens draw theirs: the highest plus one, inside the insert's
        // transaction under the table's draw lock.
        kyx::db::Transaction tx(session, QStringLiteral("Regt"));
        kyx::db::LockDraw(session, Session::dbCompany, QStringLiteral("Regt.db"));
        const qint64 id =
            session.SelectValue(QStringLiteral("select coalesce(max(Id), 0) + 1 from Regt.db"), {}, Session::dbCompany)
                .toLongLong();
        session.ExecSQL(QStringLiteral("insert into Regt.db (Id, Control) values (?, ?)"), {id, control},
                        Session::dbCompany);
        tx.Commit();
        Say(QStringLiteral("%1 %2").arg(id).arg(control));
    }
    return 0;
}

int HoldDeal(Session& session, const QString& control)
{
    TDealLock deal(session, Session::dbCompany, control);
    if (!deal.TryAcquire()) {
        Say(QStringLiteral("refused ") + deal.Refusal());
        return 0;
    }
    Say(QStringLiteral("held"));
    WaitToBeKilled();
}

int HoldDailyPass(Session& session)
{
    kyx::db::WorkstationLock pass(session, kDailyPassLock);
    QString why;
    if (!ClaimDailyPass(pass, why)) {
        Say(QStringLiteral("refused ") + why);
        return 0;
    }
    Say(QStringLiteral("held"));
    WaitToBeKilled();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6)
        return 2;
    bool boxShown = false;
    TDialogService::Instance().SetUnansweredHandler([&boxShown](const QString& description) {
        boxShown = true;
        std::fprintf(stderr, "box: %s\n", qPrintable(description));
    });
    const QString mode = args.at(5);
    int result = 2;
    try {
        auto session = OpenWorkstation(args);
        if (mode == u"draw" && args.size() == 8)
            result = KeyDeals(*session, args.at(4), args.at(6).toInt(), args.at(7));
        else if (mode == u"hold" && args.size() == 7)
            result = HoldDeal(*session, args.at(6));
        else if (mode == u"daily")
            result = HoldDailyPass(*session);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 4;
    }
    return result == 0 && boxShown ? 3 : result;
}
