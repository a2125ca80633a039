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
#include <QTcpServer>
#include <cstdio>
#include <optional>

namespace
{

// Returns 1 so that a caller can report and give up in one statement; the start functions pass
// this value up and main makes it the exit code.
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
    // Only the date is fixed. With day 2024-03-29, a call at 14:05 gives 2024-03-29 14:05; past
    // midnight the time starts again at 00:00 while the date stays, so the result steps back by
    // almost a day.
    QDateTime Now() const override { return QDateTime(m_day, QTime::currentTime()); }

private:
    QDate m_day;
};

bool writePortFile(const QString& path, quint16 port)
{
    // written whole or not at all, so a reader never sees half a number
    return kyx::WriteFileSafely(path, QByteArray::number(port) + '\n');
}

// Whether nothing listens on the loopback port now.
bool loopbackPortFree(quint16 port)
{
    // The probe gives the port up again when it goes out of scope. The answer therefore holds only
    // for this moment, and the caller's own listen still has to check for failure.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

// One row per command-line option, in the order --help lists them; an empty value name marks a switch.
struct OptionRow {
    // Without the leading dashes; the lookups through Options must spell it exactly like this.
    const char* name;
    const char* description;
    const char* valueName;
    // Options::value returns this when the option was not given, so a caller that must tell the
    // two apart asks isSet or valueIfSet. Not used for switches.
    const char* defaultValue;
};

// An empty default matters for the ports: it converts to 0, so giving only a port file starts that
// listener on a free port.
constexpr OptionRow kOptionRows[] = {
    {"port", "Port to listen on; 0 picks a free one.", "N", "0"},
    {"port-file", "File that receives the port once listening.", "FILE", ""},
    {"db", "SQLite file of the host's state.", "FILE", ":memory:"},
    {"demo", "Seed the demo company DEMO01.", "", ""},
    {"demo-password", "Password of the demo users.", "TEXT", "demo"},
    {"state", "State code of the host.", "XX", "PA"},
    {"page-size", "Control numbers per recover-list answer (1-255).", "N", "255"},
    {"fault",
     "Misbehave on purpose: mode[:count[:delayMs]]; modes drop, garbage, noise, late, oversize, bigframe, "
     "othercontrol, "
     "badresult, heldwid, refused (a registration refused), dldvrefused.",
     "SPEC", ""},
    {"web-port", "Port of the web services (HTTP); 0 picks a free one.", "N", ""},
    {"web-port-file", "File that receives the web services' port.", "FILE", ""},
    {"vpic", "VIN data file of the VIN service.", "FILE", ""},
    {"adp-port", "Port of the simulated ADP accounting peer; 0 picks a free one.", "N", ""},
    {"adp-port-file", "File that receives the ADP accounting peer's port.", "FILE", ""},
    {"adp-port-else-any", "When the ADP peer's port is taken, listen on a free one (the port file tells which).", "",
     ""},
    {"adp-fault",
     "Misbehaviour of the ADP peer, one or several joined by \",\": silent, garbage, refuseheader, "
     "loseheader, latedetail, dropremoval.",
     "MODE", ""},
    {"adp-log", "File that receives one line per request the ADP peer got.", "FILE", ""},
    {"adp-books", "File the ADP peer writes the journal entries it holds to, whole after every change.", "FILE", ""},
    {"adp-delay-ms", "Milliseconds the ADP peer takes before each answer.", "N", "0"},
    {"aws-port-file", "Run the simulated ADP web-suite peer; the file receives its port.", "FILE", ""},
    {"aws-log", "File that receives one line per request the web-suite peer got.", "FILE", ""},
    {"quiet", "Log nothing.", "", ""},
    {"today", "The host's business day instead of the system's date.", "yyyy-MM-dd", ""},
    {"ua-port-file", "Run the simulated user-agreement service; the file receives its port.", "FILE", ""},
    {"ua-log", "File that receives one line per request the user-agreement service got.", "FILE", ""},
};

void describeOptions(QCommandLineParser& cli)
{
    cli.setApplicationDescription(QStringLiteral("Simulated state host for XOQKYX (loopback only)."));
    cli.addHelpOption();
    for (const OptionRow& row : kOptionRows) {
        const QString name = QString::fromLatin1(row.name);
        const QString description = QString::fromLatin1(row.description);
        // The test looks at the first character, since the rows hold plain C strings. An option
        // registered without a value name takes no value on the command line.
        if (*row.valueName == '\0')
            cli.addOption(QCommandLineOption(name, description));
        else
            cli.addOption(QCommandLineOption(name, description, QString::fromLatin1(row.valueName),
                                             QString::fromLatin1(row.defaultValue)));
    }
}

// The values of a parsed command line, looked up by the names of the option table.
class Options
{
public:
    // Keeps a reference to the parser, which must outlive this object and must have parsed the
    // command line before the first lookup.
    explicit Options(const QCommandLineParser& cli) : m_cli(cli) {}
    bool isSet(const char* name) const { return m_cli.isSet(QString::fromLatin1(name)); }
    QString value(const char* name) const { return m_cli.value(QString::fromLatin1(name)); }
    // Text that is not a number, the empty default included, becomes 0, which the listeners take
    // as "pick a free port".
    quint16 port(const char* name) const { return static_cast<quint16>(value(name).toUInt()); }
    // Empty when the option was not given, even if the table has a default for it; startListener
    // then writes no port file.
    std::optional<QString> valueIfSet(const char* name) const
    {
        return isSet(name) ? std::optional<QString>(value(name)) : std::nullopt;
    }
    bool quiet() const { return isSet("quiet"); }

private:
    const QCommandLineParser& m_cli;
};

// How one listener is started: what its failure to listen says and the line that announces it (none if empty).
struct ListenerStart {
    quint16 port;
    std::optional<QString> portFile;
    // Holds a %1 that is replaced by the listener's own error text.
    QString listenError;
    QString announcement;
};

// Works for any type with listen, errorString and port. The order matters: with port 0 the real
// number exists only after listen succeeded, and whoever finds the port file can count on the port
// being bound.
template <class Listener> int startListener(Listener& listener, const ListenerStart& how, const Options& options)
{
    if (!listener.listen(how.port))
        return fail(how.listenError.arg(listener.errorString()));
    // Takes the number from the listener, not from how.port, which may be 0.
    if (how.portFile && !writePortFile(*how.portFile, listener.port()))
        return fail(QStringLiteral("cannot write %1").arg(*how.portFile));
    // Quiet silences only this announcement; failures are still printed through fail.
    if (!how.announcement.isEmpty() && !options.quiet())
        std::fprintf(stderr, "hostsim: %s%u\n", how.announcement.toLocal8Bit().constData(), listener.port());
    return 0;
}

// Both optionals belong to the caller, because the override has to stay in force after this
// function returns. Without --today they stay empty and the system's date applies.
int standOnBusinessDay(const Options& options, std::optional<BusinessDayClock>& businessDay,
                       std::optional<kyx::ClockOverride>& onBusinessDay)
{
    if (!options.isSet("today"))
        return 0;
    // A day that does not exist, such as 2024-02-30, gives an invalid date and ends the start
    // instead of falling back to today.
    const QDate day = QDate::fromString(options.value("today"), Qt::ISODate);
    if (!day.isValid())
        return fail(QStringLiteral("not a day: %1").arg(options.value("today")));
    // The clock must exist first, as the override is built from it.
    businessDay.emplace(day);
    onBusinessDay.emplace(*businessDay);
    return 0;
}

int openState(const Options& options, hostsim::SimState& simState)
{
    QString error;
    // With the default :memory: the state lives only as long as the process; a file name keeps it
    // for the next run.
    if (!simState.open(options.value("db"), &error))
        return fail(QStringLiteral("cannot open %1: %2").arg(options.value("db"), error));
    if (options.isSet("demo"))
        simState.seedDemo(options.value("demo-password"));
    hostsim::setRecoverListPageSize(options.value("page-size").toInt());
    return 0;
}

int startHost(const Options& options, hostsim::SimServer& server)
{
    server.setQuiet(options.quiet());
    // The option wins over the environment variable even when its value is empty, so an empty
    // --fault turns off what HOSTSIM_FAULT asks for.
    const QString faultSpec = options.isSet("fault") ? options.value("fault") : qEnvironmentVariable("HOSTSIM_FAULT");
    if (!faultSpec.isEmpty()) {
        const auto f = hostsim::Fault::parse(faultSpec);
        // A misspelt mode stops the start, so a test never runs against a host that behaves
        // normally by mistake.
        if (!f)
            return fail(QStringLiteral("unknown fault %1").arg(faultSpec));
        // Set before listening, so that it already applies to the first connection.
        server.setFault(*f);
    }
    return startListener(server,
                         {options.port("port"), options.valueIfSet("port-file"), QStringLiteral("cannot listen: %1"),
                          QStringLiteral("listening on 127.0.0.1:")},
                         options);
}

// The web services run when asked for (--web-port or --web-port-file).
int startWeb(const Options& options, hostsim::SimWeb& web)
{
    web.setQuiet(options.quiet());
    if (!options.isSet("web-port") && !options.isSet("web-port-file"))
        return 0;
    return startListener(web,
                         {options.port("web-port"), options.valueIfSet("web-port-file"),
                          QStringLiteral("cannot listen for the web services: %1"),
                          QStringLiteral("web services on http://127.0.0.1:")},
                         options);
}

// The simulated ADP accounting peer runs when asked for (--adp-port or --adp-port-file).
int startAdp(const Options& options, hostsim::SimAdp& adp)
{
    adp.setFault(options.value("adp-fault"));
    adp.setLogFile(options.value("adp-log"));
    adp.setBooksFile(options.value("adp-books"));
    adp.setReplyDelay(options.value("adp-delay-ms").toInt());
    // The settings above open no port; without either option the peer stays idle and the start
    // counts as successful.
    if (!options.isSet("adp-port") && !options.isSet("adp-port-file"))
        return 0;
    // Not const, unlike the temporaries of the other start functions, because the port may still
    // be changed below.
    ListenerStart how{options.port("adp-port"), options.valueIfSet("adp-port-file"),
                      QStringLiteral("cannot listen for the ADP peer: %1"),
                      QStringLiteral("simulated ADP accounting peer on 127.0.0.1:")};
    // The port every ADP row names may be held by another program on the machine (another demo): a demo's peer
    // then takes a free one, and the port file tells the demo which.
    if (how.port != 0 && options.isSet("adp-port-else-any") && !loopbackPortFree(how.port))
        how.port = 0;
    return startListener(adp, how, options);
}

// This peer has no port option: it always takes a free port, so the port file is the only place
// that tells the number, and the empty announcement prints no line.
int startAws(const Options& options, hostsim::SimAws& aws)
{
    aws.setLogFile(options.value("aws-log"));
    if (!options.isSet("aws-port-file"))
        return 0;
    return startListener(
        aws,
        {0, options.valueIfSet("aws-port-file"), QStringLiteral("cannot listen for the web-suite peer: %1"), QString()},
        options);
}

// Started like the web-suite peer: on a free port, without an announcement, and only when a port
// file is named to receive the number.
int startAgreement(const Options& options, hostsim::SimAgreement& agreement)
{
    agreement.setLogFile(options.value("ua-log"));
    if (!options.isSet("ua-port-file"))
        return 0;
    return startListener(agreement,
                         {0, options.valueIfSet("ua-port-file"),
                          QStringLiteral("cannot listen for the user-agreement service: %1"), QString()},
                         options);
}

} // namespace

// Builds the parts in order of dependence and starts each before the next is made; the first
// nonzero result ends the program. All are locals, so they are destroyed in reverse order and none
// outlives what it refers to.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hostsim"));
    QCommandLineParser cli;
    describeOptions(cli);
    // Ends the process itself for --help and for unknown options, so the code below sees only a
    // command line that parsed.
    cli.process(app);
    const Options options(cli);

    // Declared before the state and the listeners, so the chosen day is in force while they are
    // built and until they are gone. The override comes second and is thus removed before its
    // clock.
    std::optional<BusinessDayClock> businessDay;
    std::optional<kyx::ClockOverride> onBusinessDay;
    if (const int rc = standOnBusinessDay(options, businessDay, onBusinessDay))
        return rc;
    hostsim::SimState simState;
    if (const int rc = openState(options, simState))
        return rc;
    // Upper case lets --state pa mean the same as PA.
    hostsim::SimRules rules(simState, options.value("state").toUpper());
    hostsim::SimServer server(simState, rules);
    if (const int rc = startHost(options, server))
        return rc;
    // The web services ask the host about a ticket at the time of each lookup, so tickets issued
    // later are found too. The lambda holds the server by reference, which works because the
    // server is declared earlier and destroyed later.
    hostsim::SimWeb web([&server](const QString& ticket) { return server.ticketHolder(ticket); },
                        options.value("vpic"));
    if (const int rc = startWeb(options, web))
        return rc;
    hostsim::SimAdp adp;
    if (const int rc = startAdp(options, adp))
        return rc;
    hostsim::SimAws aws;
    if (const int rc = startAws(options, aws))
        return rc;
    hostsim::SimAgreement agreement;
    if (const int rc = startAgreement(options, agreement))
        return rc;
    // Reached only when every start function returned 0; the event loop then runs until the
    // application quits, and its result is the exit code.
    return app.exec();
}
