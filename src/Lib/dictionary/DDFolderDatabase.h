#pragma once
// The database of a data folder for the length of one piece of work. A folder that no database of the session
// was open on is attached for the work and detached afterwards: one connection holds only a few attached
// files at once, and a company folder's file must not stay attached under its path when the program later
// opens it as "dbCompany".
#include <QString>

namespace kyx::db
{
class Session;
}

class TDDFolderDatabase
{
public:
    TDDFolderDatabase(kyx::db::Session& session, const QString& folder);
    ~TDDFolderDatabase();
    TDDFolderDatabase(const TDDFolderDatabase&) = delete;
    TDDFolderDatabase& operator=(const TDDFolderDatabase&) = delete;

    // The registered name of the folder's database.
    QString Name() const { return m_name; }

private:
    kyx::db::Session& m_session;
    QString m_name;
    bool m_opened = false;
};
