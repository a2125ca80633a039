// hostsim: the simulated state host. See README.md for its options, protocol and rules.
#include "SimAdp.h"
#include "SimAgreement.h"
#include "SimAws.h"
#include "SimRules.h"
#include "SimServer.h"
#include "SimState.h"
#include "SimWeb.h"
#include "platform/text/Clock.h"
#include "platform/text/SafeFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <optional>

namespace
{

int fail(const QString& text)
{
    std::fprintf(stderr, "hostsim: %s\n", text.toLocal8Bit().constData());
    return 1;
}

// The host standing on a business day other than the system's; its time of day runs on.
class BusinessDayClock final : public kyx::Clock
{
public:
    explicit BusinessDayClock(const QDate& day) : m_day(day) {}
    QDateTime Now() const override { return QDateTime(m_day, QTime::currentTime()); }

private:
    QDate m_day;
};

bool writePortFile(const QString& path, quint16 port)
{
    // written whole or not at all, so a reader never sees half a number
    return kyx::WriteFileSafely(path, QByteArray::number(port) + '\n');
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hostsim"));
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Simulated state host for XOQKYX (loopback only)."));
    cli.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on; 0 picks a free one."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption portFile(QStringLiteral("port-file"),
                                      QStringLiteral("File that receives the port once listening."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("SQLite file of the host's state."),
                                QStringLiteral("FILE"), QStringLiteral(":memory:"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Seed the demo company DEMO01."));
    const QCommandLineOption demoPassword(QStringLiteral("demo-password"),
                                          QStringLiteral("Password of the demo users."), QStringLiteral("TEXT"),
                                          QStringLiteral("demo"));
    const QCommandLineOption state(QStringLiteral("state"), QStringLiteral("State code of the host."),
                                   QStringLiteral("XX"), QStringLiteral("PA"));
    const QCommandLineOption pageSize(QStringLiteral("page-size"),
                                      QStringLiteral("Control numbers per recover-list answer (1-255)."),
                                      QStringLiteral("N"), QStringLiteral("255"));
    const QCommandLineOption fault(QStringLiteral("fault"),
                                   QStringLiteral("Misbehave on purpose: mode[:count[:delayMs]]; modes drop, garbage, noise, late, "
                                                  "oversize, bigframe, othercontrol, badresult, heldwid, refused "
                                                  "(a registration refused), dldvrefused."),
                                   QStringLiteral("SPEC"));
    const QCommandLineOption webPort(QStringLiteral("web-port"),
                                     QStringLiteral("Port of the web services (HTTP); 0 picks a free one."),
                                     QStringLiteral("N"));
    const QCommandLineOption webPortFile(QStringLiteral("web-port-file"),
                                         QStringLiteral("File that receives the web services' port."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption vpic(QStringLiteral("vpic"), QStringLiteral("VIN data file of the VIN service."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption adpPort(QStringLiteral("adp-port"),
                                     QStringLiteral("Port of the simulated ADP accounting peer; 0 picks a free one."),
                                     QStringLiteral("N"));
    const QCommandLineOption adpPortFile(QStringLiteral("adp-port-file"),
                                         QStringLiteral("File that receives the ADP accounting peer's port."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption adpFault(QStringLiteral("adp-fault"),
                                      QStringLiteral("Misbehaviour of the ADP peer: silent, garbage, refuseheader."),
                                      QStringLiteral("MODE"));
    const QCommandLineOption adpLog(QStringLiteral("adp-log"),
                                    QStringLiteral("File that receives one line per request the ADP peer got."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption awsPortFile(QStringLiteral("aws-port-file"),
                                         QStringLiteral("Run the simulated ADP web-suite peer; the file receives its port."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption awsLog(QStringLiteral("aws-log"),
                                    QStringLiteral("File that receives one line per request the web-suite peer got."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption uaPortFile(QStringLiteral("ua-port-file"),
                                        QStringLiteral("Run the simulated user-agreement service; the file receives its port."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption uaLog(QStringLiteral("ua-log"),
                                   QStringLiteral("File that receives one line per request the user-agreement service got."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Log nothing."));
    const QCommandLineOption today(QStringLiteral("today"),
                                   QStringLiteral("The host's business day instead of the system's date."),
                                   QStringLiteral("yyyy-MM-dd"));
    cli.addOptions({port, portFile, db, demo, demoPassword, state, pageSize, fault, webPort, webPortFile, vpic, adpPort,
                    adpPortFile, adpFault, adpLog, awsPortFile, awsLog, quiet, today});
    cli.addOptions({uaPortFile, uaLog});
    cli.process(app);

    std::optional<BusinessDayClock> businessDay;
    std::optional<kyx::ClockOverride> onBusinessDay;
    if (cli.isSet(today)) {
        const QDate day = QDate::fromString(cli.value(today), Qt::ISODate);
        if (!day.isValid())
            return fail(QStringLiteral("not a day: %1").arg(cli.value(today)));
        businessDay.emplace(day);
        onBusinessDay.emplace(*businessDay);
    }

    hostsim::SimState simState;
    QString error;
    if (!simState.open(cli.value(db), &error))
        return fail(QStringLiteral("cannot open %1: %2").arg(cli.value(db), error));
    if (cli.isSet(demo))
        simState.seedDemo(cli.value(demoPassword));
    hostsim::setRecoverListPageSize(cli.value(pageSize).toInt());
    hostsim::SimRules rules(simState, cli.value(state).toUpper());
    hostsim::SimServer server(simState, rules);
    server.setQuiet(cli.isSet(quiet));
    const QString faultSpec = cli.isSet(fault) ? cli.value(fault) : qEnvironmentVariable("HOSTSIM_FAULT");
    if (!faultSpec.isEmpty()) {
        const auto f = hostsim::Fault::parse(faultSpec);
        if (!f)
            return fail(QStringLiteral("unknown fault %1").arg(faultSpec));
        server.setFault(*f);
    }
    if (!server.listen(static_cast<quint16>(cli.value(port).toUInt())))
        return fail(QStringLiteral("cannot listen: %1").arg(server.errorString()));
    if (cli.isSet(portFile) && !writePortFile(cli.value(portFile), server.port()))
        return fail(QStringLiteral("cannot write %1").arg(cli.value(portFile)));
    if (!cli.isSet(quiet))
        std::fprintf(stderr, "hostsim: listening on 127.0.0.1:%u\n", server.port());
    // The web services run when asked for (--web-port or --web-port-file).
    hostsim::SimWeb web([&server](const QString& ticket) { return server.ticketHolder(ticket); }, cli.value(vpic));
    web.setQuiet(cli.isSet(quiet));
    if (cli.isSet(webPort) || cli.isSet(webPortFile)) {
        if (!web.listen(static_cast<quint16>(cli.value(webPort).toUInt())))
            return fail(QStringLiteral("cannot listen for the web services: %1").arg(web.errorString()));
        if (cli.isSet(webPortFile) && !writePortFile(cli.value(webPortFile), web.port()))
            return fail(QStringLiteral("cannot write %1").arg(cli.value(webPortFile)));
        if (!cli.isSet(quiet))
            std::fprintf(stderr, "hostsim: web services on http://127.0.0.1:%u\n", web.port());
    }
    // The simulated ADP accounting peer runs when asked for (--adp-port or --adp-port-file).
    hostsim::SimAdp adp;
    adp.setFault(cli.value(adpFault));
    adp.setLogFile(cli.value(adpLog));
    if (cli.isSet(adpPort) || cli.isSet(adpPortFile)) {
        if (!adp.listen(static_cast<quint16>(cli.value(adpPort).toUInt())))
            return fail(QStringLiteral("cannot listen for the ADP peer: %1").arg(adp.errorString()));
        if (cli.isSet(adpPortFile) && !writePortFile(cli.value(adpPortFile), adp.port()))
            return fail(QStringLiteral("cannot write %1").arg(cli.value(adpPortFile)));
        if (!cli.isSet(quiet))
            std::fprintf(stderr, "hostsim: simulated ADP accounting peer on 127.0.0.1:%u\n", adp.port());
    }
    hostsim::SimAws aws;
    aws.setLogFile(cli.value(awsLog));
    if (cli.isSet(awsPortFile)) {
        if (!aws.listen(0))
            return fail(QStringLiteral("cannot listen for the web-suite peer: %1").arg(aws.errorString()));
        if (!writePortFile(cli.value(awsPortFile), aws.port()))
            return fail(QStringLiteral("cannot write %1").arg(cli.value(awsPortFile)));
    }
    hostsim::SimAgreement agreement;
    agreement.setLogFile(cli.value(uaLog));
    if (cli.isSet(uaPortFile)) {
        if (!agreement.listen(0))
            return fail(QStringLiteral("cannot listen for the user-agreement service: %1").arg(agreement.errorString()));
        if (!writePortFile(cli.value(uaPortFile), agreement.port()))
            return fail(QStringLiteral("cannot write %1").arg(cli.value(uaPortFile)));
    }
    return app.exec();
}
