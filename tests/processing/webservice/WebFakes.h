/*
 * Lets a test drive code that needs a host library and web services without either being there.
 * The test sets the public fields of the credentials to choose what the library answers or whether
 * it throws, and fills a queue with one function per expected web call. A call takes the front
 * function, which edits the caller's record in place and returns the outcome of the transport, so
 * a call can succeed while its record reports a failure. The counters, passwords, tickets and
 * folder noted along the way are there for the test's assertions.
 */
#pragma once
// A host library that counts what it is asked, and web services that answer from a script.
#include "platform/pelkrin/Pelkrin.h"
#include "processing/webservice/HostCredentials.h"

#include <deque>
#include <functional>
#include <stdexcept>

namespace wstest
{

struct FakeCredentials : IHostCredentials {
    QString cmf = QStringLiteral("CMF01"), jurisdiction = QStringLiteral("PA"), password = QStringLiteral("secret"),
            region = QStringLiteral("TEST");
    // Setting fail makes the methods that go through check() throw; the region, the proxy values
    // and PreAuthenticate still answer. A refused pre-authentication is scripted with accept
    // instead.
    bool accept = true, fail = false;
    int tickets = 0, tokens = 0, preAuths = 0, cmfReads = 0;
    QStringList preAuthPasswords;

    void check() const
    {
        if (fail)
            throw std::runtime_error("library failure");
    }
    // The read is counted before check(), so one that throws is counted too.
    QString GetCMF() override { ++cmfReads; check(); return cmf; }
    QString GetJurisdiction() override { check(); return jurisdiction; }
    QString GetLastPassword() override { check(); return password; }
    QString GetRegion() override { return region; }
    QString GetToken(const QString&, const QString&, const QString&) override
    {
        check();
        return QStringLiteral("TOKEN-%1").arg(++tokens);
    }
    // One counter serves every service name: POLK-TICKET-1 may be followed by NMVTIS-TICKET-2. No
    // two tickets are alike, so a test can tell a renewed ticket from the old one. A request that
    // throws uses up no number.
    QString GetTicket(const QString& service) override
    {
        check();
        return QStringLiteral("%1-TICKET-%2").arg(service).arg(++tickets);
    }
    bool PreAuthenticate(const QString&, const QString&, const QString& pw, const QString&, const QString&) override
    {
        ++preAuths;
        preAuthPasswords << pw;
        return accept;
    }
    bool UseProxyServer() override { return false; }
    QString ProxyServer() override { return {}; }
    int ProxyPort() override { return 0; }
    QString ProxyUser() override { return {}; }
    QString ProxyPassword() override { return {}; }
};

// Each call takes the next step of its script; a step fills the record as a service answer would, or returns a
// failed result. An empty script fails the call.
struct ScriptedWeb : kyx::IWebServices {
    template <class P> using Step = std::function<kyx::WebCallResult(P&)>;
    std::deque<Step<kyx::TVinParams>> vin;
    std::deque<Step<kyx::TJOFParams>> jof;
    std::deque<Step<kyx::TDUQParams>> duq;
    std::deque<Step<kyx::TJEXParams>> jex;
    std::deque<Step<kyx::TNMVTISParams>> nmvtis;
    QStringList ticketsSent;
    QString duqFolder;

    // The step is copied out before pop_front destroys the queued one, and it is off the queue
    // before it runs.
    template <class P> static kyx::WebCallResult Take(std::deque<Step<P>>& script, P& p)
    {
        if (script.empty())
            return {false, 0, QStringLiteral("no scripted answer")};
        auto step = script.front();
        script.pop_front();
        return step(p);
    }
    kyx::WebCallResult NMVTIS(kyx::TNMVTISParams& p, const QString&) override { return Take(nmvtis, p); }
    kyx::WebCallResult Vevorizovezod(kyx::TVinParams& p) override
    {
        // Noted before the step runs, so the list has one entry per VIN call, even when the script
        // is empty or the step changes the record.
        ticketsSent << p.FVantrelTicket;
        return Take(vin, p);
    }
    kyx::WebCallResult JEXPostRnR(kyx::TJEXParams& p) override { return Take(jex, p); }
    kyx::WebCallResult DUQDealImport(kyx::TDUQParams& p, const QString& folder) override
    {
        // Stored before the step runs, so the step can write its answer files into the folder the
        // caller chose.
        duqFolder = folder;
        return Take(duq, p);
    }
    // Both JOF calls draw on the same queue, so their steps must be queued in the order in which
    // the calls will be made.
    kyx::WebCallResult SSOInJOF(kyx::TJOFParams& p) override { return Take(jof, p); }
    kyx::WebCallResult SendToJOF(kyx::TJOFParams& p) override { return Take(jof, p); }
};

inline kyx::WebCallResult Ok()
{
    return {true, 200, {}};
}

} // namespace wstest
