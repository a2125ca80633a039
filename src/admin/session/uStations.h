#pragma once
// The company's station table "STATIONS.DB": one row per workstation of the company, names and terminal ids
// unique, row 1 the title-clerk station whose terminal id this workstation uses for inventory orders.
#include <QString>
#include <functional>
#include <memory>

namespace kyx::db
{
class Session;
class Table;
class Query;
} // namespace kyx::db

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
    // Deletes the current row after "Delete Record?" was answered OK; false when the clerk cancelled.
    bool DeleteCurrent();
    // Row 1's terminal id, filled with this workstation's identifier first when empty; empty on any error.
    QString GetTerminalID();

private:
    void BeforePost();
    void BeforeDelete();
    void AfterScroll();
    // Whether a row other than `self` has this name (or, with an empty name, this terminal id).
    bool Taken(const QString& name, const QString& terminalId, qint64 self);

    kyx::db::Session* m_session;
    std::function<QString()> m_workstationId;
    std::unique_ptr<kyx::db::Table> m_table;
    std::unique_ptr<kyx::db::Query> m_query;
};

// The workstation identifier put in an empty terminal id: 8 hexadecimal characters derived from the machine's
// identification, the same on every run.
QString StationTerminalId(const QString& machineId);
