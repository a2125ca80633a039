#include "Lib/ddv/uDMDDV.h"

#include "Lib/ddv/uDMDDVInternal.h"
#include "Lib/dictionary/uDMDataDictionary.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/ui/DialogService.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace {

const QString kDefaultCompanyFolder = QStringLiteral("Company 1");

QString ErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

TdmDDV::TdmDDV(TCustomKYXApplication* app, TdmDataDictionary* dictionary, QObject* parent)
    : TdmDDV(MakeApplicationDDVHost(app), DatabaseSessionOf(app), dictionary, parent)
{
}

TdmDDV::TdmDDV(std::unique_ptr<IDDVHost> host, kyx::db::Session* session, TdmDataDictionary* dictionary,
               QObject* parent)
    : TDataModule(QStringLiteral("dmDDV"), parent), m_host(std::move(host)), m_session(session),
      m_dictionary(dictionary), m_runner(session)
{
    if (!m_session)
        throw std::logic_error("The shared data module needs the program's database session");
    OpenConnections();
    CreateDatasets();
    SetUpValidation();
    WireExplosions();
    m_host->SetNamedValuePairsManager(
        [this](const QString& key, QStringList& list) { FillNameValuePair(key, list); });
}

TdmDDV::~TdmDDV()
{
    CancelPendingEdits();
    m_host->SetNamedValuePairsManager(nullptr);
}

// Half-edited master rows are dropped, never stored unvalidated.
void TdmDDV::CancelPendingEdits()
{
    for (const auto& master : m_masters) {
        try {
            if (master->query->State() == kyx::db::dsEdit || master->query->State() == kyx::db::dsInsert)
                master->query->Cancel();
        } catch (const std::exception& e) {
            m_host->LogError(ErrorText(e), QStringLiteral("TdmDDV.DataModuleDestroy"));
        }
    }
}

// ---- connections ------------------------------------------------------------------------------------------

QString TdmDDV::CompanyFolder() const
{
    return CompanyFolderOf(*m_host);
}

QString TdmDDV::CompanyFolderOf(const IDDVHost& host)
{
    const QString folder = host.CompanyPath();
    return folder.isEmpty() ? QDir(host.DataPath()).filePath(kDefaultCompanyFolder) : folder;
}

void TdmDDV::OpenConnections()
{
    SetPdxDatabasePath(m_session, kyx::db::Session::dbData, m_host->DataPath());
    ResetCompanyDBPath();
    SetPdxDatabasePath(m_session, kyx::db::Session::dbTbls, m_host->TblsPath());
}

void TdmDDV::ResetCompanyDBPath()
{
    const QString folder = CompanyFolder();
    // The first start has no company folder yet; the company database needs one to live in.
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            throw kyx::db::DbError(kyx::db::DbError::Kind::General,
                                   QStringLiteral("The company folder %1 cannot be created").arg(folder));
        m_host->Log(QStringLiteral("The company folder %1 was created").arg(folder));
    }
    // A company that becomes current has its tables checked first (once per run): an update that an earlier
    // start could not take to every company reaches it here at the latest.
    if (m_dictionary != nullptr)
        m_dictionary->CheckCompanyBecameCurrent(folder);
    SetPdxDatabasePath(m_session, kyx::db::Session::dbCompany, folder);
}

// ---- path macros --------------------------------------------------------------------------------------------

QString TdmDDV::SQLStringReplace(const QString& aSQL, const QString& oldpattern, const QString& newpattern,
                                 TReplaceType replaceType) const
{
    QString sql = aSQL;
    if ((replaceType == rrtParameter || replaceType == rrtParamNPath) && !oldpattern.isEmpty())
        sql.replace(oldpattern, kyx::db::QuoteLiteral(newpattern), Qt::CaseInsensitive);
    // A path expansion leaves a company id of at least 1 in the settings (written only when it was below 1).
    if ((replaceType == rrtPath || replaceType == rrtParamNPath) && m_host->ActiveCompanyId() < 1)
        m_host->SetActiveCompanyId(1);
    // The macros stay in the text: the database layer binds ":TBLS:", ":DATA:" and ":COMPANY:" (any letter
    // case) to the database open under that name when the statement runs, so no folder text enters the SQL
    // and a statement follows the company database wherever it was re-pointed.
    return sql;
}

void TdmDDV::FixDataModule(TDataModule* aDM) const
{
    if (!aDM)
        return;
    for (kyx::db::Dataset* dataset : aDM->Datasets()) {
        auto* query = dynamic_cast<kyx::db::Query*>(dataset);
        if (!query)
            continue;
        const QString expanded = SQLStringReplace(query->SQL(), QString(), QString(), rrtPath);
        if (expanded != query->SQL())
            query->SetSQL(expanded);
    }
}

// ---- small services -------------------------------------------------------------------------------------------

void TdmDDV::FillNameValuePair(const QString& key, QStringList& list) const
{
    list.clear();
    list << key + QStringLiteral("=Nice");
}

void TdmDDV::exCompanyMapTranslate(TCDV*, const QString& aMap, QString& aValue) const
{
    if (!aMap.isEmpty())
        return;
    aValue = !aValue.isEmpty() && QStringLiteral("CVFILRVS").contains(aValue) ? QStringLiteral("R")
                                                                               : QStringLiteral("O");
}

void TdmDDV::DoDataChange(TCDV* sender, kyx::db::Field* field) const
{
    if (sender && !field)
        sender->RecordValidations(false);
}

void CheckDBBrowseMode(kyx::db::Dataset& dataSet)
{
    try {
        dataSet.CheckBrowseMode();
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("Error captured: ") + ErrorText(e), mtError, mbOK);
        if (dataSet.State() == kyx::db::dsEdit || dataSet.State() == kyx::db::dsInsert)
            dataSet.Cancel();
    }
}
