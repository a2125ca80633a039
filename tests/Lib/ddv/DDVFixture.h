/*
 * Sets up the folders, tables and host that the data module needs, so a test can run it against
 * real files. DataRoot comes first: it lays out the folders in a scratch directory, creates the
 * tables through a session of its own and writes the paths into a HostState. A Workstation then
 * joins a session with a module, whose FakeHost answers from that HostState and records into it.
 * The host holds a reference, so a test can change the state at any time and the module sees it at
 * its next call, and several workstations share one state. A DataRoot has to outlive the
 * workstations built on it.
 */
#pragma once
// A data root with the three folders and the master tables, and a host that records what the module asks.
#include "Lib/ddv/uDMDDV.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "support/TestSupport.h"

#include <QDir>

namespace ddvtest {

// Serves both ways: the paths, ids and flags are answers a test sets, while reloaded,
// activeCompanyWrites, log, errors and provider are what the module left behind. An empty
// companyPath means that no company is chosen yet.
struct HostState {
    QString root, tbls, data, companyPath;
    int companyId = 0;
    TCompanyType companyType = ctDealer;
    int activeCompanyId = 0;
    int activeCompanyWrites = 0;
    bool alwaysUseAutoControl = false, runRegistration = false, runInquiry = false;
    QList<int> reloaded;
    QStringList log, errors;
    TLoadNameValuePairs provider;
};

class FakeHost : public IDDVHost {
public:
    explicit FakeHost(HostState& state) : s(state) {}
    QString ExePath() const override { return s.root; }
    QString TblsPath() const override { return s.tbls; }
    QString DataPath() const override { return s.data; }
    QString CompanyPath() const override { return s.companyPath; }
    int CompanyId() const override { return s.companyId; }
    TCompanyType CompanyType() const override { return s.companyType; }
    // Records the id and reloads nothing, so a test that needs new company values has to set them
    // in the state itself.
    void ResetCompanyValues(int id) override { s.reloaded << id; }
    int ActiveCompanyId() const override { return s.activeCompanyId; }
    void SetActiveCompanyId(int id) override
    {
        s.activeCompanyId = id;
        // Counted apart from the value, because writing 1 over 1 would not show in the id.
        ++s.activeCompanyWrites;
    }
    bool AlwaysUseAutoControl() const override { return s.alwaysUseAutoControl; }
    bool RunRegistration() const override { return s.runRegistration; }
    bool RunInquiry() const override { return s.runInquiry; }
    void SetNamedValuePairsManager(TLoadNameValuePairs provider) override { s.provider = std::move(provider); }
    void Log(const QString& line) override { s.log << line; }
    // The second argument is dropped, so a test can check only the first text of an error.
    void LogError(const QString& line, const QString&) override { s.errors << line; }

private:
    HostState& s;
};

// The master tables as the dictionary lays them out (the columns the module names).
inline void CreateMasterTables(kyx::db::Session& session, const QString& companyFolder)
{
    using namespace kyx::db;
    const IndexDefList byId{{QString(), "Id", ixPrimary | ixUnique}};
    // Some text columns hold amounts in cents whatever their names say, among them Name2, County
    // and MaxPrice. MaxPrice has 8 characters, enough for the default 9999900.
    FieldDefList company{{"Id", ftSmallint, 0, true}, {"CompType", ftString, 1, false}, {"XOQCode", ftString, 8, false},
                         {"Name1", ftString, 30, false}, {"Name2", ftString, 30, false}, {"County", ftString, 20, false},
                         {"MaxPrice", ftString, 8, false}, {"CompM3", ftString, 20, false},
                         {"CompL1", ftString, 80, false}, {"CompL2", ftString, 80, false},
                         {"UseAutoControl", ftBoolean, 0, false},
                         {"UseInqAutoControl", ftBoolean, 0, false}};
    CreateTable(session, Session::dbData, "Company.db", company, byId);
    FieldDefList owner;
    for (const char* name : {"Name", "ResAddress1", "ResAddress2", "ResZip", "ResCity", "ResState", "County",
                             "OwnerType", "License", "SalvageInd", "Migration", "DismantlerNum", "Favorite"})
        owner << FieldDef{QString::fromLatin1(name), ftString, 40, false};
    // Put in front after the loop, because it is the one integer and required column. The loop
    // gives the others one common layout.
    owner.prepend(FieldDef{"Id", ftInteger, 0, true});
    CreateTable(session, Session::dbData, "Owner.db", owner, byId);
    FieldDefList lien{{"Id", ftInteger, 0, true}, {"Name", ftString, 40, false}, {"Address1", ftString, 40, false},
                      {"Address2", ftString, 40, false}, {"City", ftString, 20, false}, {"State", ftString, 2, false},
                      {"Zip", ftString, 10, false}, {"Private", ftBoolean, 0, false}, {"Migration", ftString, 1, false}};
    CreateTable(session, Session::dbData, "Lien.db", lien, byId);
    CreateTable(session, Session::dbData, "InsCo.db",
                {{"Id", ftInteger, 0, true}, {"Code", ftString, 8, false}, {"Name", ftString, 40, false},
                 {"Migration", ftString, 1, false}},
                byId);
    CreateTable(session, Session::dbData, "Make.db",
                {{"ShortName", ftString, 4, true}, {"FullName", ftString, 30, false}},
                {{QString(), "ShortName", ixPrimary | ixUnique}});
    // The folder is made before the company database is opened on it. Defaults.db goes there,
    // while the tables above belong to the shared data folder.
    QDir().mkpath(companyFolder);
    session.OpenDatabase(Session::dbCompany, companyFolder);
    CreateTable(session, Session::dbCompany, "Defaults.db",
                {{"Id", ftInteger, 0, true}, {"DefaultName", ftString, 30, false}, {"EmisInspInd", ftString, 1, false},
                 {"OwnCheck", ftString, 1, false}},
                byId);
}

// One workstation: its own session (connection) on the shared folders and its own module.
struct Workstation {
    Workstation(const QString& name, HostState& state) : session(name)
    {
        // A short wait, so that a test which meets another workstation's lock gets its error soon.
        session.SetBusyTimeout(200);
        module = std::make_unique<TdmDDV>(std::make_unique<FakeHost>(state), &session);
    }
    // The module works on the session through a raw pointer and has to go first. The order of the
    // two members below gives the same result, so keep it if this line is ever dropped.
    ~Workstation() { module.reset(); }
    kyx::db::Session session;
    std::unique_ptr<TdmDDV> module;
};

class DataRoot {
public:
    DataRoot()
    {
        QDir().mkpath(dir.file("TBLS"));
        QDir().mkpath(dir.file("DATA"));
        // All three paths end with a slash, so a file name can be appended directly.
        state.root = dir.path() + QStringLiteral("/");
        state.tbls = dir.file("TBLS/");
        state.data = dir.file("DATA/");
        // Local to the constructor: this connection is closed again before a workstation opens its
        // own.
        kyx::db::Session setup(QStringLiteral("ddv-setup"));
        setup.OpenDatabase(kyx::db::Session::dbData, state.data);
        CreateMasterTables(setup, dir.file("DATA/Company 1"));
        // The dialog service is one object for the whole program. It is reset here and in the
        // destructor, so an answer left over from one test cannot reach the next.
        TDialogService::Instance().Reset();
    }
    ~DataRoot() { TDialogService::Instance().Reset(); }

    kyxtest::ScratchDir dir;
    HostState state;
};

} // namespace ddvtest
