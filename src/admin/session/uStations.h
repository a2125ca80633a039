#pragma once
// The company's station table "STATIONS.DB": one row per workstation of the company, names and terminal ids
// unique, row 1 the title-clerk station whose terminal id this workstation uses for inventory orders.
#include "platform/db/DbError.h"

#include <QString>
#include <functional>
#include <memory>

namespace kyx::db
{
class Session;
class Table;
class Query;
class Field;
} // namespace kyx::db

// A row refused by the station rules; the clerk has been told why already.
class TStationRefused : public kyx::db::DbError
{
public:
    explicit TStationRefused(const QString& text) : DbError(DbError::Kind::General, text) {}
};

class TStationTable
{
public:
    static const QString NameTaken;
    static const QString TerminalTaken;
    static const QString FirstUndeletable;

    // workstationId: what fills an empty terminal id of row 1 (at most 8 characters).
    TStationTable(kyx::db::Session* session, std::function<QString()> workstationId);
    ~TStationTable();

    // The station table with its rules: a name or terminal id that another row holds is refused at post; row 1
    // cannot be deleted; Name is read-only while row 1 is current.
    kyx::db::Table& tblStation() { return *m_table; }
    // While this answers true (the clerk edits the stations on the options' Station page) every row stored is
    // also checked: row 1 keeps the name "THIS STATION" (another name is put back with a warning), and a row
    // without a name or without a terminal id is refused. A row added to an empty table without a name is
    // named "THIS STATION" in any case.
    void SetRowChecks(std::function<bool()> active) { m_rowChecks = std::move(active); }
    // Deletes the current row after "Delete Record?" was answered OK; false when the clerk cancelled.
    bool DeleteCurrent();
    // Row 1's terminal id, filled with this workstation's identifier first when empty (an empty table gets its
    // row 1, "THIS STATION", with it); empty on any error.
    QString GetTerminalID();

private:
    void BeforePost();
    void CheckRow(kyx::db::Field* id, kyx::db::Field* name, kyx::db::Field* terminal);
    void BeforeDelete();
    void AfterScroll();
    // Whether a row other than `self` has this name (or, with an empty name, this terminal id).
    bool Taken(const QString& name, const QString& terminalId, qint64 self);

    kyx::db::Session* m_session;
    std::function<QString()> m_workstationId;
    std::function<bool()> m_rowChecks;
    std::unique_ptr<kyx::db::Table> m_table;
    std::unique_ptr<kyx::db::Query> m_query;
};

// The workstation identifier put in an empty terminal id: 8 hexadecimal characters derived from the machine's
// identification, the same on every run.
QString StationTerminalId(const QString& machineId);
