// A second workstation for the control-number test: a program of its own on the same data folder, drawing
// registration control numbers of company 1 as fast as it can.
// Usage: kyx_control_number_drawer <data folder> <count> <inc|put> <go file>
// Waits until the go file exists (so that two of them start drawing together), then draws count numbers and
// prints each on a line: "inc" takes them with IncControlNumber; "put" reads the proposal with GetNextCntrl and
// uses it with PutNextCntrl inside one write transaction, as the registration screen does. Ends with 0; with 3
// when a message box was shown (a number changed under it, or the row was gone), with 2 on wrong arguments and
// with 4 when a draw failed.
#include "framework/cCompany.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "support/ChildServerSession.h"
#include "support/FakeCompanyHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <exception>
#include <memory>

namespace
{

QString Draw(TCompany& company, kyx::db::Session& session, bool put)
{
    if (!put)
        return company.IncControlNumber();
    kyx::db::Transaction tx(session, QStringLiteral("Control number"));
    const QString number = company.GetNextCntrl();
    company.PutNextCntrl(number);
    tx.Commit();
    return number;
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5 || (args.at(3) != u"inc" && args.at(3) != u"put"))
        return 2;
    bool boxShown = false;
    TDialogService::Instance().SetUnansweredHandler([&boxShown](const QString& description) {
        boxShown = true;
        std::fprintf(stderr, "box: %s\n", qPrintable(description));
    });
    try {
        kyxtest::FakeCompanyHost host;
        host.dataPath = args.at(1);
        const std::unique_ptr<kyx::db::Session> server = kyxtest::ServerSessionFromEnvironment();
        kyx::db::Session embedded;
        kyx::db::Session& session = server ? *server : embedded;
        session.OpenDatabase(kyx::db::Session::dbData, host.dataPath);
        TCompany company(host, &session);
        company.SetId(1);
        if (!WaitFor(args.at(4)))
            return 2;
        const int count = args.at(2).toInt();
        const bool put = args.at(3) == u"put";
        for (int i = 0; i < count; ++i)
            std::printf("%s\n", qPrintable(Draw(company, session, put)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "draw failed: %s\n", e.what());
        return 4;
    }
    std::fflush(stdout);
    return boxShown ? 3 : 0;
}
