// The master-data queries of the shared data module: their datasets, events, update statements and ids.
#include "Lib/ddv/uDMDDV.h"

#include "Lib/ddv/uDMDDVInternal.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Transaction.h"
#include "platform/db/WorkstationLocks.h"
#include "platform/ui/DialogService.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>

#include <exception>

using kyx::db::Session;

namespace {

// The key column of every master table here, used for the update statements as well as for finding
// the id field of a row.
const QString kId = QStringLiteral("Id");

void SetText(kyx::db::Dataset& ds, const QString& field, const QString& value)
{
    ds.FieldByName(field)->SetAsString(value);
}

} // namespace

// Builds the three statements from the column list alone, so they always match what the query
// selected. With quoting left out, table Lien.db and columns Id, Name give "update Lien.db set Id
// = :Id, Name = :Name where Id = :OLD_Id" and "insert into Lien.db (Id, Name) values (:Id,
// :Name)".
kyx::db::UpdateSql DDVMasterUpdateSql(const QString& table, const QStringList& columns)
{
    using kyx::db::QuoteIdent;
    // The lists are filled in step: the insert pairs names and params by position, so both must
    // gain an entry for the same column in each pass.
    QStringList sets, names, params;
    for (const QString& column : columns) {
        sets << QuoteIdent(column) + QStringLiteral(" = :") + QuoteIdent(column);
        names << QuoteIdent(column);
        params << QStringLiteral(":") + QuoteIdent(column);
    }
    // The row is looked for by its id before the change. Id is itself among the columns being set,
    // so a condition on :Id would miss a row whose id was edited.
    const QString where = QStringLiteral(" where ") + QuoteIdent(kId) + QStringLiteral(" = :") +
                          QuoteIdent(QStringLiteral("OLD_Id"));
    kyx::db::UpdateSql update;
    update.ModifySQL = QStringLiteral("update ") + QuoteIdent(table) + QStringLiteral(" set ") +
                       sets.join(QStringLiteral(", ")) + where;
    update.InsertSQL = QStringLiteral("insert into ") + QuoteIdent(table) + QStringLiteral(" (") +
                       names.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                       params.join(QStringLiteral(", ")) + QStringLiteral(")");
    update.DeleteSQL = QStringLiteral("delete from ") + QuoteIdent(table) + where;
    return update;
}

// ---- ids ----------------------------------------------------------------------------------------------------

int TdmDDV::MaxId(const QString& databaseName, const QString& sql) const
{
    // The maximum over an empty table is null, its text is empty and does not parse, so the result
    // is 0 and the first id handed out becomes 1.
    bool ok = false;
    const qlonglong value = m_session->SelectValue(sql, {}, databaseName).toString().trimmed().toLongLong(&ok);
    return ok ? int(value) : 0;
}

// Only a proposal for the new row on screen: no lock is held, so two workstations may be offered
// the same number. GenericPostUpdate settles the final id through DrawId when the row is posted.
int TdmDDV::NextOwner() const
{
    return MaxId(Session::dbData, QStringLiteral("select max(id) from owner.db")) + 1;
}

int TdmDDV::NextLien() const
{
    return MaxId(Session::dbData, QStringLiteral("select max(id) from Lien.db")) + 1;
}

int TdmDDV::NextInsCo() const
{
    return MaxId(Session::dbData, QStringLiteral("select max(id) from InsCo.db")) + 1;
}

int TdmDDV::NextCompany() const
{
    return MaxId(Session::dbData, QStringLiteral("select max(id) from Company.db")) + 1;
}

// Unlike the other proposals this one reads the company database. AlwaysHaveDefault also calls it,
// there under a lock, so that its result can be stored directly.
int TdmDDV::NextDefault() const
{
    return MaxId(Session::dbCompany, QStringLiteral("select max(id) from Defaults.db")) + 1;
}

// Settles an id and has the row stored under it in one transaction. The wanted id is kept if it is
// positive and free, otherwise the highest id plus one is taken: with 42 wanted and 41 the
// highest, 42 stays; if another workstation has stored 42 meanwhile, the result is 43. The
// callback must store the row itself, and an exception from it skips the commit.
int TdmDDV::DrawId(const QString& databaseName, const QString& table, int wanted,
                   const std::function<void(int id)>& write)
{
    const QString quoted = kyx::db::QuoteIdent(table);
    kyx::db::Transaction transaction(*m_session, table);
    // The lock comes before both reads. Taken later, another workstation could store a row between
    // the look at the table and the write, and the id would be used twice.
    kyx::db::LockDraw(*m_session, databaseName, table);
    const int stored = MaxId(databaseName, QStringLiteral("select max(Id) from ") + quoted);
    // A null answer means that no row has the wanted id. Zero or a negative number counts as taken
    // without asking the table.
    const bool taken =
        wanted <= 0 || !m_session
                            ->SelectValue(QStringLiteral("select 1 from ") + quoted + QStringLiteral(" where Id = ?"),
                                          {wanted}, databaseName)
                            .isNull();
    const int id = taken ? stored + 1 : wanted;
    write(id);
    transaction.Commit();
    return id;
}

// ---- the datasets ---------------------------------------------------------------------------------------------

void TdmDDV::CreateDatasets()
{
    // The master queries must exist first, because the Wire methods dereference them and build on
    // the handlers that SetUpMaster has already installed.
    CreateMasterQueries();
    WireOwner();
    WireLien();
    WireInsCo();
    WireDefault();
    WireCompany();
    // Creates qryMake, which WireMake fills with its SQL and handlers; the two calls cannot change
    // places.
    CreatePlainQueries();
    WireMake();
}

// The master queries over the company, owner, lienholder, insurance-company and template tables.
void TdmDDV::CreateMasterQueries()
{
    // Holds the address of the module's own pointer, so that the loop below can create the query
    // right in its member.
    struct Def {
        std::unique_ptr<TCDVQuery>* query;
        const char* name;
        QString database;
        const char* sql;
        const char* table;
    };
    // The company entry has to stay first: WireCompanyPost and WireCompanyDelete fetch its record
    // as the front of m_masters.
    const Def defs[] = {
        {&qryCompany, "qryCompany", Session::dbData, "select * from company.db", "Company.db"},
        {&qryOwner, "qryOwner", Session::dbData, "select * from Owner.db order by Name", "Owner.db"},
        {&qryLien, "qryLien", Session::dbData, "select * from Lien.db order by Name", "Lien.db"},
        {&qryInsCo, "qryInsCo", Session::dbData, "select * from InsCo.DB", "InsCo.db"},
        {&qryDefault, "qryDefault", Session::dbCompany, "select * from Defaults.db", "Defaults.db"},
    };
    for (const Def& def : defs) {
        *def.query = std::make_unique<TCDVQuery>(m_session, def.database, QString::fromLatin1(def.sql));
        TCDVQuery& query = **def.query;
        query.SetName(QString::fromLatin1(def.name));
        // With cached updates a post only leaves the row pending; it reaches the table when
        // GenericPostUpdate applies it.
        query.SetCachedUpdates(true);
        // All master queries share this one filter handler, which leaves rows alone unless the
        // filter field belongs to the dataset being read.
        query.OnFilterRecord = [this](kyx::db::Dataset& ds, bool& accept) { qryDefaultFilterRecord(ds, accept); };
        // Each record lives on the heap because the event handlers keep a reference to it and the
        // query is given the address of its update statements. Growing m_masters moves the
        // pointers but not the records.
        auto master = std::make_unique<Master>();
        master->query = &query;
        master->database = def.database;
        master->table = QString::fromLatin1(def.table);
        SetUpMaster(*master);
        m_masters.push_back(std::move(master));
        AddDataset(&query);
    }
}

// The queries without a validation engine: makes, zip explosion, tables and drop-down lists.
void TdmDDV::CreatePlainQueries()
{
    // These queries get neither a Master record nor the quick filter, so GenericPostUpdate does
    // not handle their posts. The flag decides whether changes are cached.
    const auto plain = [this](std::unique_ptr<kyx::db::Query>& query, const char* name, const QString& db,
                              bool cached) {
        query = std::make_unique<kyx::db::Query>(m_session, db);
        query->SetName(QString::fromLatin1(name));
        query->SetCachedUpdates(cached);
        AddDataset(query.get());
    };
    plain(qryMake, "qryMake", Session::dbData, true);
    plain(qryZipExp, "qryZipExp", Session::dbTbls, false);
    plain(qryTbls, "qryTbls", Session::dbTbls, false);
    // Has no SQL of its own yet: CopyOwnerTo and CopyLienTo set theirs before each use.
    plain(qryDropDown, "qryDropDown", Session::dbData, true);
}

// Every post and delete of a master query reaches its table at once.
void TdmDDV::SetUpMaster(Master& master)
{
    TCDVQuery& query = *master.query;
    // Whether a row is new can be seen only before the post, while the dataset is still in insert
    // state. The answer is kept in the record for the AfterPost handler.
    query.BeforePost = [&master](kyx::db::Dataset& ds) { master.insertPosting = ds.State() == kyx::db::dsInsert; };
    query.AfterPost = [this, &master](kyx::db::Dataset&) { GenericPostUpdate(master); };
    query.AfterDelete = [this, &master](kyx::db::Dataset&) { GenericPostUpdate(master); };
}

// Writes the pending change of one master query to its table. Edits and deletions are applied
// directly; a new row goes through DrawId, so that its id is final before it is stored.
void TdmDDV::GenericPostUpdate(Master& master)
{
    // The flag is read and cleared in one step, ahead of the early return, so that it cannot carry
    // over to a later edit or deletion.
    const bool newRow = std::exchange(master.insertPosting, false);
    TCDVQuery& query = *master.query;
    // Posting the row again with a redrawn id raises AfterPost once more. That inner call ends
    // here, and the outer one applies the row.
    if (m_applying || !query.UpdatesPending())
        return;
    // Puts the flag back on every way out, also when applying throws; otherwise all later posts of
    // all master queries would stay in the cache.
    QScopedValueRollback<bool> guard(m_applying, true);
    // Rebuilt at each post from the columns the query has now. The statements are kept in the
    // record, since the query receives only their address.
    master.update = DDVMasterUpdateSql(master.table, query.GetFieldNames());
    query.SetUpdateObject(&master.update);
    kyx::db::Field* id = query.FindField(kId);
    if (!newRow || !id) {
        query.ApplyUpdates();
        return;
    }
    // A new row: its id is checked, and if another workstation took it meanwhile drawn again, while the
    // write lock is held; the row is stored before the lock is let go.
    DrawId(master.database, master.table, id->AsInteger(), [&](int drawn) {
        // The row is still only in the cache, so a changed id can be corrected by an ordinary edit
        // and post. ApplyUpdates then inserts it once, under the id that was drawn.
        if (drawn != id->AsInteger()) {
            query.Edit();
            id->SetAsInteger(drawn);
            query.Post();
        }
        query.ApplyUpdates();
    });
}

void TdmDDV::WireOwner()
{
    TCDVQuery& q = *qryOwner;
    // The handler from SetUpMaster is copied before it is replaced and is called first below.
    // Without it insertPosting would never be set, and the ids of new owners would go unchecked.
    const auto before = q.BeforePost;
    q.AfterInsert = [this](kyx::db::Dataset& ds) { ds.FieldByName(kId)->SetAsInteger(NextOwner()); };
    q.OnNewRecord = [this](kyx::db::Dataset& ds) {
        // Only a host of the salvage company type gets these two presets; otherwise both columns
        // stay as the new record has them.
        if (m_host->CompanyType() == ctSalvage) {
            SetText(ds, QStringLiteral("OwnerType"), QStringLiteral("C"));
            SetText(ds, QStringLiteral("SalvageInd"), QStringLiteral("P"));
        }
        SetText(ds, QStringLiteral("Migration"), QStringLiteral("Y"));
    };
    q.BeforePost = [before](kyx::db::Dataset& ds) {
        before(ds);
        // Set again at every post, so that rows loaded from the table and edited carry the mark
        // too, not just new ones.
        SetText(ds, QStringLiteral("Migration"), QStringLiteral("Y"));
    };
}

void TdmDDV::WireLien()
{
    TCDVQuery& q = *qryLien;
    // Kept and called first for the same reason as in WireOwner: it notes whether the post stores
    // a new row.
    const auto before = q.BeforePost;
    q.AfterInsert = [this](kyx::db::Dataset& ds) {
        // New lienholders start as private, including those that CreateNewLien appends, as it uses
        // this same query.
        ds.FieldByName(QStringLiteral("Private"))->SetAsBoolean(true);
        ds.FieldByName(kId)->SetAsInteger(NextLien());
    };
    q.BeforePost = [before](kyx::db::Dataset& ds) {
        before(ds);
        SetText(ds, QStringLiteral("Migration"), QStringLiteral("Y"));
    };
}

void TdmDDV::WireInsCo()
{
    TCDVQuery& q = *qryInsCo;
    const auto before = q.BeforePost;
    q.AfterInsert = [this](kyx::db::Dataset& ds) { ds.FieldByName(kId)->SetAsInteger(NextInsCo()); };
    q.BeforePost = [before](kyx::db::Dataset& ds) {
        before(ds);
        SetText(ds, QStringLiteral("Migration"), QStringLiteral("Y"));
    };
}

void TdmDDV::WireDefault()
{
    // Adds no BeforePost of its own, so the one from SetUpMaster stays in force and the proposed
    // id is still checked at the post.
    qryDefault->AfterInsert = [this](kyx::db::Dataset& ds) {
        ds.FieldByName(kId)->SetAsInteger(NextDefault());
        SetText(ds, QStringLiteral("EmisInspInd"), QStringLiteral("N"));
        SetText(ds, QStringLiteral("OwnCheck"), QStringLiteral("N"));
    };
}

void TdmDDV::WireCompany()
{
    TCDVQuery& q = *qryCompany;
    q.AfterInsert = [this](kyx::db::Dataset& ds) { InitNewCompany(ds); };
    WireCompanyCentColumns(q);
    WireCompanyPost(q);
    WireCompanyDelete(q);
}

// A new company: its id, the automatic control numbers as the host's settings want them, the price limit.
void TdmDDV::InitNewCompany(kyx::db::Dataset& ds)
{
    ds.FieldByName(kId)->SetAsInteger(NextCompany());
    // Both switches get a definite false first and are raised only if the host always wants
    // automatic numbers and runs that kind of work. With registration on and inquiry off,
    // UseAutoControl ends true and UseInqAutoControl false.
    ds.FieldByName(QStringLiteral("UseAutoControl"))->SetAsBoolean(false);
    ds.FieldByName(QStringLiteral("UseInqAutoControl"))->SetAsBoolean(false);
    if (m_host->AlwaysUseAutoControl()) {
        if (m_host->RunRegistration())
            ds.FieldByName(QStringLiteral("UseAutoControl"))->SetAsBoolean(true);
        if (m_host->RunInquiry())
            ds.FieldByName(QStringLiteral("UseInqAutoControl"))->SetAsBoolean(true);
    }
    SetText(ds, QStringLiteral("MaxPrice"), QStringLiteral("9999900")); // 99,999.00 in cents
}

// The fields are made anew at every open: the money text of the cent-valued columns is set on each.
void TdmDDV::WireCompanyCentColumns(TCDVQuery& q)
{
    // The handler already installed is copied into the new one and runs first, so wiring the
    // columns does not displace it.
    q.AfterOpen = [this, previous = q.AfterOpen](kyx::db::Dataset& ds) {
        if (previous)
            previous(ds);
        // A column that the result set lacks is passed over instead of failing the open.
        for (const QString& name : CompanyCentColumns()) {
            if (kyx::db::Field* field = ds.FindField(name)) {
                field->OnGetText = [this](kyx::db::Field& f, QString& text, bool display) {
                    DollarGetText(f, text, display);
                };
                field->OnSetText = [this](kyx::db::Field& f, const QString& text) { DollarSetText(f, text); };
            }
        }
    };
}

void TdmDDV::WireCompanyPost(TCDVQuery& q)
{
    Master& master = *m_masters.front();
    // Takes the place of the AfterPost from SetUpMaster, so it has to call GenericPostUpdate
    // itself or the row would never be stored.
    q.AfterPost = [this, &master](kyx::db::Dataset& ds) {
        GenericPostUpdate(master);
        // Read only after the update, because DrawId may have given a new company another id than
        // the one it was posted with.
        const int id = ds.FieldByName(kId)->AsInteger();
        if (id != 0 && id == m_host->CompanyId())
            m_host->ResetCompanyValues(id);
    };
}

// The row goes first, in its own transaction; only once it is gone is the company's folder moved aside
// (kept, not deleted), so a failed delete never leaves a company row without its data.
void TdmDDV::WireCompanyDelete(TCDVQuery& q)
{
    Master& master = *m_masters.front();
    q.BeforeDelete = [this](kyx::db::Dataset& ds) {
        const int id = ds.FieldByName(kId)->AsInteger();
        // Throwing from BeforeDelete is what stops the deletion; the message alone would not.
        if (id == m_host->ActiveCompanyId()) {
            MessageDlg(QStringLiteral("Cannot currently delete the active company."), mtInformation, mbOK);
            throw EDDVAbort("Cannot currently delete the active company.");
        }
        // Noted now because in AfterDelete the row is gone and its id can no longer be read from
        // the dataset.
        m_deletingCompanyId = id;
    };
    q.AfterDelete = [this, &master](kyx::db::Dataset&) {
        // Cleared before the update runs, so that a failure there leaves no old id behind for the
        // next deletion.
        const int id = std::exchange(m_deletingCompanyId, 0);
        GenericPostUpdate(master);
        if (id > 0)
            MoveCompanyFolderAside(id);
    };
}

void TdmDDV::MoveCompanyFolderAside(int id)
{
    // Deleting the company with the highest id frees its number: if 7 was the highest and goes,
    // NextCompany may offer 7 again. A folder left under the name "Company 7" would then be taken
    // for the new company's.
    const QString folder = QDir(m_host->DataPath()).filePath(QStringLiteral("Company %1").arg(id));
    if (!QFileInfo(folder).isDir())
        return;
    const QString trash = QDir(m_host->DataPath()).filePath(QStringLiteral("DELETED"));
    // The time keeps targets apart when the same number is deleted more than once: company 7
    // becomes, for example, "DELETED/Company 7 20240131-142530".
    const QString target = QDir(trash).filePath(
        QStringLiteral("Company %1 %2").arg(id).arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    // By now the row is already deleted, so a failed move is only logged and the folder stays
    // where it was.
    if (QDir().mkpath(trash) && QDir().rename(folder, target))
        m_host->Log(QStringLiteral("The folder of deleted company %1 was moved to %2").arg(id).arg(target));
    else
        m_host->LogError(QStringLiteral("The folder of deleted company %1 could not be moved to %2").arg(id).arg(target),
                         QStringLiteral("TdmDDV.qryCompanyAfterDelete"));
}

void TdmDDV::WireMake()
{
    // The aliases matter: the parameters :Code, :Description and :OLD_Code below and the field
    // names in CreateNewMake refer to them, while the table's own columns are ShortName and
    // FullName.
    qryMake->SetSQL(QStringLiteral("select shortname as code, FullName as description from make"));
    // Changing a code selects the row by its code before the change.
    m_updMake.ModifySQL =
        QStringLiteral("update make set ShortName = :Code, FullName = :Description where ShortName = :OLD_Code");
    m_updMake.InsertSQL = QStringLiteral("insert into make (ShortName, FullName) values (:Code, :Description)");
    m_updMake.DeleteSQL = QStringLiteral("delete from make where ShortName = :OLD_Code");
    qryMake->SetUpdateObject(&m_updMake);
    qryMake->AfterPost = [](kyx::db::Dataset& ds) {
        // The cast holds because this handler is attached to qryMake alone, which
        // CreatePlainQueries makes as a Query.
        auto& query = static_cast<kyx::db::Query&>(ds);
        if (query.UpdatesPending())
            query.ApplyUpdates();
    };
}

// ---- validation objects ---------------------------------------------------------------------------------------

void TdmDDV::SetUpValidation()
{
    // The scheme and the look-up lists are filled in before SetUpEngines passes their addresses to
    // the engines, so all engines work from the same two objects.
    SetUpSchemeColors();
    CDVScheme.LabelAction = claNone;
    CDVScheme.Databases.DataDB = Session::dbData;
    CDVScheme.Databases.CompanyDB = Session::dbCompany;
    CDVScheme.SetProfileName(QStringLiteral("CDV_Profile.txt"));
    CDVComboItems.SetCDVScheme(&CDVScheme);
    CDVComboItems.SetQueryRunner(&m_runner);
    CDVComboItems.SetQueryFileName(QStringLiteral("CDVQuery.Txt"));
    SetUpEngines();
    exGeneralGUI.SetUIMode(true);
    // Only the company engine has its map values translated by the module.
    exCompany.OnMapTranslate = [this](TCDV* sender, const QString& map, QString& value) {
        exCompanyMapTranslate(sender, map, value);
    };
}

// The shared scheme's colours: edits light yellow when invalid, grey when disabled; labels maroon when
// invalid and in the window's text colour when editable.
void TdmDDV::SetUpSchemeColors()
{
    CDVScheme.Colors.ColorInvalid = CDVColor::rgb(255, 255, 183);
    CDVScheme.Colors.ColorDisabled = CDVColor::system(CDVColor::BtnFace);
    CDVScheme.Colors.ColorEditable = CDVColor::system(CDVColor::Window);
    CDVScheme.Colors.ColorAllOthers = CDVColor::system(CDVColor::Window);
    CDVScheme.LabelColors.ColorInvalid = CDVColor::rgb(128, 0, 0);
    CDVScheme.LabelColors.ColorDisabled = CDVColor::system(CDVColor::BtnFace);
    CDVScheme.LabelColors.ColorEditable = CDVColor::system(CDVColor::WindowText);
    CDVScheme.LabelColors.ColorAllOthers = CDVColor::system(CDVColor::Window);
}

// Every engine of the module starts inactive and shares the scheme, the look-up lists and the query runner.
void TdmDDV::SetUpEngines()
{
    struct EngineDef {
        TCDV* engine;
        const char* name;
        const char* hints;
    };
    const EngineDef engines[] = {
        {&exCompany, "exCompany", "frmCompanyMaint HINTS"}, {&exOwner, "exOwner", "frmOwnerMaint HINTS"},
        {&exLien, "exLien", "frmLienMaint HINTS"},          {&exInsurance, "exInsurance", "frmInsuranceMaint HINTS"},
        {&exDefault, "exDefault", "frmRegEntry HINTS"},     {&exGeneralGUI, "exGeneralGUI", ""},
    };
    // All engines get identical settings; only the name and the hint set come from the table
    // above.
    for (const EngineDef& def : engines) {
        TCDV& engine = *def.engine;
        engine.setObjectName(QString::fromLatin1(def.name));
        engine.SetCDVScheme(&CDVScheme);
        engine.SetComboList(&CDVComboItems);
        engine.SetQueryRunner(&m_runner);
        engine.SetActive(false);
        engine.SetValidateOnActive(false);
        engine.SetReadOnly(false);
        engine.SetSilentMode(false);
        engine.SetActivityReport(false);
        engine.SetOverrideVIN(true);
        engine.SetOverrideZIP(true);
        engine.SetHintSet(QString::fromLatin1(def.hints));
    }
}

// Opens the company query on first use and ties it to its engine. The engine's table serves as the
// mark that this was done, so later calls return at once.
TCDVQuery& TdmDDV::CompanyQuery()
{
    if (exCompany.Table() == qryCompany->CDVDataSet())
        return *qryCompany;
    try {
        qryCompany->Open();
        // Attached only after a successful open: if opening fails, the test at the top fails again
        // next time and the open is retried.
        exCompany.SetTable(qryCompany->CDVDataSet());
    } catch (const std::exception& e) {
        m_host->LogError(QStringLiteral("The company list cannot be opened: ") + QString::fromUtf8(e.what()),
                         QStringLiteral("TdmDDV.CompanyQuery"));
    }
    // Also reached after a logged failure, so the caller cannot take it for granted that the query
    // is open.
    return *qryCompany;
}
