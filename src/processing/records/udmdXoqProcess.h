#pragma once
// The base of the transaction data module: it hands out the numbers new rows need (registration, inquiry and
// template ids, the eight-digit references of inquiries), each unique over a table and its archive, and renames
// the control number of the current registration or the reference of the current inquiry after checking that
// the new value is free.
//
// Several workstations share the tables. Ids come from an in-memory counter per kind, seeded from the highest
// id of the table and its archive of the company database open at the time (the counters start afresh when
// another company's database is opened), and every candidate is checked against both tables; a row that draws its id
// is posted with PostNewReg / PostNewInq, which hold the database's write lock from the check to the insert and
// draw again when another workstation took the id meanwhile. After 50 taken candidates in a row no number is
// handed out: the error log has a line and TNumberingError is thrown (nothing is posted with a taken number).
// Every value reaches SQL as a bound parameter.
#include "framework/cDataModule.h"
#include "platform/db/Query.h"

#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace kyx::db
{
class Dataset;
class Session;
class Table;
} // namespace kyx::db
class TCustomKYXApplication;

// No free number within the bounded number of tries.
class TNumberingError : public std::runtime_error
{
public:
    explicit TNumberingError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class TdmdXoqProcess : public TDataModule
{
public:
    // session: the databases of the tables (nullptr: none, "No databases are open." when used); app: the running
    // program's settings, company, clerk and error log (nullptr: none, as in the engine's tests).
    explicit TdmdXoqProcess(const QString& name, kyx::db::Session* session, TCustomKYXApplication* app = nullptr,
                            QObject* parent = nullptr);
    ~TdmdXoqProcess() override;

    // The application object the module was handed (nullptr without one).
    TCustomKYXApplication* Application() const { return m_application; }

    // The tables the numbering and renaming work on.
    virtual kyx::db::Dataset* InqTable() = 0;
    virtual kyx::db::Dataset* InqArchTable() = 0;
    virtual kyx::db::Dataset* RegTable() = 0;
    virtual kyx::db::Dataset* RegCommTable() = 0;
    virtual kyx::db::Dataset* RegPgTable() = 0;

    // A new registration / inquiry id, free in the table and its archive; TNumberingError after 50 taken ones.
    int NextReg();
    int NextInq();
    // The id of a deal staged for import: above every registration, archived registration and staged deal. Staged
    // rows outlive the run that staged them (deals left for a later pick, an import ended half-way), so the id is
    // read from the tables at every call, under the staging table's draw lock when inside a transaction.
    int NextStagedReg();
    // A new template id of the open company: above the highest stored one and above every id handed out before
    // (templates are not archived). Drawn inside a transaction, no other workstation draws one until that
    // transaction ends (LockError when the wait runs out), so the template saved with it keeps it.
    int NextDefault();
    // Eight random digits, each 0 to 8.
    QString GetRandomInq();
    // Eight random digits that no inquiry or archived inquiry has as its reference; TNumberingError after 50.
    QString NextRandomInq();

    // Steps MaxId (aRefNo) past values taken in either table, at most 50 times. False, with a line in the error
    // log, when every value tried was taken.
    bool SkipDupId(const QString& aMainTable, const QString& aArchTable, int& MaxId);
    bool SkipDupRefNo(const QString& aMainTable, const QString& aArchTable, QString& aRefNo);

    // Renames the current registration's Control (inquiry's Reference) when no registration, processed or not
    // (no inquiry), has the new value; the row is left in edit state for the caller to post. True when the
    // field now holds the new value.
    bool ChangeRegtCtrlNumber(const QString& NewControlNumber);
    bool ChangeInqCtrlNumber(const QString& NewControlNumber);

    // Posts the row of RegTable() (InqTable()) while holding the write lock, so that the id it has or draws in
    // its before-post event is checked and written in one transaction; an id another workstation took meanwhile
    // is drawn again (a few times at most).
    void PostNewReg();
    void PostNewInq();
    // The same for a registration row of another dataset over the registrations (an imported deal), which draws
    // its id in its own before-post event: it draws under the lock, from the highest id stored.
    void PostNewReg(kyx::db::Dataset& registration);

    kyx::db::Query& qryRegtCtrlNumber() { return *m_qryRegtCtrlNumber; }
    kyx::db::Query& qryInqCtrlNumber() { return *m_qryInqCtrlNumber; }

    // The session the module was handed (nullptr: none).
    kyx::db::Session* SessionPtr() const { return m_session; }

    // For tests: the source of random digits (bound: 9); by default the system's generator.
    void SetRandomDigits(std::function<quint32(quint32 bound)> source) { m_random = std::move(source); }

protected:
    kyx::db::Session& DbSession() const;
    // The first column of the first row as an integer; 0 when there is none.
    int MaxId(const QString& sql) const;
    // A line in the error log.
    virtual void LogError(const QString& message) const;

    int fMaxReg = -1;
    int fMaxDefault = -1;
    int fMaxInq = -1;

private:
    // Starts the counters afresh when the company database is another than the one they were read from.
    void followCompany();
    int nextId(int& counter, const QString& table, const QString& archive);
    bool idTaken(const QString& table, int id) const;
    bool referenceTaken(const QString& table, const QString& reference) const;
    void postNew(kyx::db::Dataset* dataset, const QString& table, const QString& archive,
                 const std::function<int()>& next, const QString& context);
    bool changeKey(kyx::db::Query& query, const QString& param, kyx::db::Dataset* table, const QString& field,
                   const QString& value);

    kyx::db::Session* m_session;
    TCustomKYXApplication* m_application;
    QString m_countedFolder; // the company database folder the counters belong to
    std::unique_ptr<kyx::db::Query> m_qryRegtCtrlNumber;
    std::unique_ptr<kyx::db::Query> m_qryInqCtrlNumber;
    std::function<quint32(quint32)> m_random;
};


// The tables of the numbering, as the statements name them.
inline const QString kRegtTable = QStringLiteral("RegT.db");
inline const QString kRegtPgTable = QStringLiteral("RegtPg.db");
inline const QString kRegtImportTable = QStringLiteral("RegtImport.db");
inline const QString kInquiryTable = QStringLiteral("Inquiry.db");
inline const QString kInquiryArchTable = QStringLiteral("InquiryArch.db");
inline const QString kDefaultsTable = QStringLiteral("Defaults.db");
