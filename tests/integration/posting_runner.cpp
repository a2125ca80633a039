// A company's posting of a day to its ADP system in a process of its own, as the daily pass runs it, for the suite
// that ends it at an answer of the DMS: the process kills itself (SIGKILL, nothing tidied up) at the first call on
// the DMS connection after the given number of answers came, or, with "end", once the posting returned.
//   kyx_posting_runner <company folder> <exchange folder> <host port> <voucher date> <answers|end>
#include "Lib/encryption/CDVEncBase.h"
#include "integration/AIAcctgTrans.h"
#include "integration/AIDmsConversation.h"
#include "platform/db/Session.h"
#include "platform/vantrel/Vantrel.h"
#include "support/ChildServerSession.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <memory>

namespace
{

// The program's DMS connection, ended with the process once the given number of answers was read.
class EndingSocket : public IDmsSocket
{
public:
    explicit EndingSocket(int answers) : m_answersLeft(answers) {}
    bool Open(const QString& host, int port) override
    {
        EndIfDue();
        return m_relay.Open(host, port);
    }
    bool WriteFromFileDelim(const QString& path, const QByteArray& delimiter) override
    {
        EndIfDue();
        return m_relay.WriteFromFileDelim(path, delimiter);
    }
    bool ReadUntilToFileDelim(const QString& path, const QByteArray& delimiter, int timeoutSeconds) override
    {
        EndIfDue();
        const bool read = m_relay.ReadUntilToFileDelim(path, delimiter, timeoutSeconds);
        if (read)
            --m_answersLeft;
        return read;
    }
    void Close() override
    {
        EndIfDue();
        m_relay.Close();
    }
    QString LastError() const override { return m_relay.LastError(); }

private:
    void EndIfDue() const
    {
        if (m_answersLeft == 0)
            ::raise(SIGKILL);
    }

    TVantrelDmsSocket m_relay;
    int m_answersLeft;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<QStringList> args = kyxtest::ChildArguments(
        5, "usage: kyx_posting_runner <company folder> <exchange folder> <host port> <voucher date> <answers|end>\n");
    if (!args)
        return 2;
    kyxtest::ChildCompanySession company(args->at(0));
    kyx::VantrelConfig host;
    host.port = static_cast<quint16>(args->at(2).toUInt());
    kyx::vantrel().configure(host);
    TCDVEncBase encryptor;
    encryptor.SetKey(QByteArray(32, 'k')); // the suite's company key
    TAIEnvironment env;
    env.Session = &company.Get();
    env.Database = kyx::db::Session::dbCompany;
    env.Encryptor = &encryptor;
    env.AcctInterface = [] { return int(aiADP); };
    env.CompanyCode = [] { return QStringLiteral("DEMO01"); };
    TdmdAI data(env);
    TVantrelAcctHost library;
    const bool untilTheEnd = args->at(4) == QLatin1String("end");
    EndingSocket socket(untilTheEnd ? -1 : args->at(4).toInt());
    TDmsConversation dms(socket, {});
    TAIRunContext context;
    context.Data = &data;
    context.Host = &library;
    context.Dms = &dms;
    context.CompanyName = QStringLiteral("DEMO01");
    context.ExchangePath = args->at(1);
    context.Log = [](TLogType, TMsgDlgType, const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    TAIAcctgTrans run(context);
    run.AcctInterfaceProcessType = aiPost;
    run.bIsOvernight = true;
    run.CompleteDate = args->at(3);
    run.DoAICommTransactions();
    if (untilTheEnd)
        ::raise(SIGKILL);
    return run.Posted() ? 0 : 1;
}
