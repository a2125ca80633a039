#pragma once
// The services the framework, the dictionary and processing need from the screens, the reports, the
// workstation administration and the dealer integration. The program's composition root hands each module the
// services it needs through its constructor (or a link, when the service's module is made later); a lower one
// copes with nullptr (a unit test, a module released after a failed login).
#include "framework/LogFile.h"
#include "framework/cKyxTypes.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <optional>

class QObject;
class QWidget;

// The action hub: opens every screen and dialog by action name.
class IActionHub
{
public:
    virtual ~IActionHub() = default;
    // Runs the action of that name; a name the hub does not hold does nothing.
    virtual void makeCall(const QString& actionName) = 0;
    // A child screen was activated (the form), deactivated (its navigation panel) or closed (nullptr).
    virtual void callback(QObject* formOrPanelOrNull) = 0;
    // The session changed: bind the hub to the main window again (which opens the start view once bound).
    virtual void onSessionChanged() = 0;
    // After a company change: re-fix the transaction data module.
    virtual void fixDataModules() = 0;
};

using ReportSource = TReportSource;
using ReportType = TReportType;
using ReportDestination = TReportDestination;
using ReportReturnStatus = TReportReturnStatus;
using DealerInfo = TDealerInfo;

// The report dispatcher (the report data module, created eighth).
class IReportService
{
public:
    virtual ~IReportService() = default;
    // The rows the following reports read: current, archive, communication or test tables.
    virtual void setReportSource(TReportSource source) = 0;
    // Runs a report kind for the rows whose key is in keys, sorted by orderBy (nullptr: the default order).
    virtual TReportReturnStatus executeReport(TReportType type, const QStringList& keys, const QStringList* orderBy,
                                              TReportDestination destination, int copies = 1, int pageIdx = 1,
                                              int pageMax = 1, QWidget* parent = nullptr) = 0;
    // The current company as the reports print it.
    virtual TDealerInfo dealerInfo() const = 0;
    // Whether this build has a report for the kind. A kind without one fails when run (the clerk is told which
    // paper that was); a caller that runs several papers tells that apart from a paper that failed to print.
    virtual bool hasReport(TReportType type) const
    {
        (void)type;
        return true;
    }
};

// Log-on, stations and the daily processing pass (the administration data module, created third).
class ISessionAdmin
{
public:
    virtual ~ISessionAdmin() = default;
    // Logs on (the welcome dialog first when no company is on file); on success makes the chosen company
    // current and posts WM_SESSIONCHANGED to every form. False when the log-on failed or was cancelled.
    virtual bool login(bool allowCancel) = 0;
    // Points the company database at the current company's folder.
    virtual void resetCompanyDbPath() = 0;
    // The daily processing pass. False when it failed: the program must then end (through its orderly
    // shutdown), so that the next start repeats the pass.
    virtual bool overnight() = 0;
    virtual bool isDoingOvernight() const = 0;
    // Closes every form except the main window and except; true when all of them closed.
    virtual bool killAll(QWidget* except = nullptr) = 0;
    // The options dialog; true when closed with OK.
    virtual bool showOptions() = 0;
    // The workstation's inventory terminal id; nullopt when it cannot be read (the inventory action fails).
    virtual std::optional<QString> terminalId() = 0;
    // The log viewer.
    virtual void displayTextFile(TLogType logType, bool allowClear) = 0;
};

// The dealer integration (the accounting interface module, created tenth).
class IDealerIntegration
{
public:
    virtual ~IDealerIntegration() = default;
    // An accounting interface is chosen, its table exists and it is enabled.
    virtual bool accountingEnabled() const = 0;
    // Deletes the current company's accounting status rows older than days before now, logging each step through
    // log; the number deleted.
    virtual int purgeAccounting(int days, const QDateTime& now, const std::function<void(const QString&)>& log) = 0;
    // The chosen interface posts during the daily pass.
    virtual bool overnightPosting() const { return false; }
    // The unattended posting run of the current company for completeDate ("MM/dd/yyyy"); true when the day is
    // posted on the DMS (now or by an earlier run).
    virtual bool postOvernight(const QString& completeDate)
    {
        Q_UNUSED(completeDate);
        return false;
    }
};

// One acceptance of a user agreement as the agreement service lists it (dates as the service sends them).
struct TAgreementAcceptance {
    QString userId, userName, jurisdiction, hardwareId, cmf, compDin, contractName, contractRev, acceptDate;
};

// What an acceptance list is asked for; an empty value or null date does not narrow the list.
struct TAgreementListQuery {
    QString cmf, jurisdiction, contractRev, userId, hardwareId;
    QDate beginDate, endDate;
};

// The user-agreement service's acceptance lists: the confidentiality agreement and the NMVTIS opt-in.
class IAgreementLists
{
public:
    virtual ~IAgreementLists() = default;
    // nullopt: the service could not be asked or answered an error (message holds the clerk's text).
    virtual std::optional<QList<TAgreementAcceptance>> confidAgreementList(const TAgreementListQuery& query,
                                                                          QString* message = nullptr) = 0;
    virtual std::optional<QList<TAgreementAcceptance>> nmvtisAgreementList(const TAgreementListQuery& query,
                                                                          QString* message = nullptr) = 0;
};

// ---- handing a service over ----------------------------------------------------------------------------------
// A service another module implements, found each time it is asked for: the module may be made after the one
// that holds the link and may go before it, and the link then finds nullptr. A link made from a pointer always
// finds that one (a fake in a test); an empty link finds nothing.
template <class Service> class TServiceLink
{
public:
    TServiceLink() = default;
    TServiceLink(std::nullptr_t) {}
    TServiceLink(Service* fixed)
    {
        if (fixed != nullptr)
            m_find = [fixed] { return fixed; };
    }
    explicit TServiceLink(std::function<Service*()> find) : m_find(std::move(find)) {}

    Service* Get() const { return m_find ? m_find() : nullptr; }

private:
    std::function<Service*()> m_find;
};
