#include "DemoSetup.h"

#include "admin/session/AccessCode.h"
#include "framework/cIniFiles.h"
#include "framework/cSecretSettings.h"

#include "framework/CFileUtl.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#include <array>
#include <exception>

namespace
{

// The simulated host's demo company (tools/hostsim), so that the demo's exchanges are accepted.
const QString kDemoDmvCode = QStringLiteral("12345678");

// The id of the company already on file with the demo company's code, or 0.
int ExistingDemoCompany(kyx::db::Session& session, const QString& idColumn)
{
    using kyx::db::Session;
    const QVariant id = session.SelectValue(
        QStringLiteral("select \"%1\" from \"Company.db\" where upper(trim(\"XOQCode\")) = ? order by \"%1\"")
            .arg(idColumn),
        {kDemoCompanyCode.toUpper()}, Session::dbData);
    return id.isValid() && !id.isNull() ? id.toInt() : 0;
}

// The demo company's row, when the company table is there to take it; its id, or 0. A company with the demo
// code that is already on file is used as it is: the demo never adds a second company with one code.
int AddDemoCompanyRow(TCustomKYXApplication& app)
{
    using kyx::db::Session;
    Session* session = app.DatabaseSession();
    if (session == nullptr || !session->IsOpen(Session::dbData) ||
        !session->TableExists(Session::dbData, QStringLiteral("Company.db")))
        return 0;
    TCompany* company = app.GetCompany();
    // The id is taken and its row written in one transaction, so another workstation cannot take it too.
    kyx::db::Transaction tx(*session, QStringLiteral("Demo company"));
    if (const int existing = ExistingDemoCompany(*session, company->idColName()); existing > 0) {
        tx.Commit();
        return company->SetId(existing) ? existing : 0;
    }
    const int id = company->GetNextFreeCompanyId();
    session->ExecSQL(QStringLiteral("insert into \"Company.db\" (\"%1\", \"Name1\", \"XOQCode\", \"DMVCode\", "
                                    "\"CompType\", \"State\") values (?, ?, ?, ?, ?, ?)")
                         .arg(company->idColName()),
                     {id, kDemoCompanyName, kDemoCompanyCode, kDemoDmvCode, QStringLiteral("D"), app.StateCode()},
                     Session::dbData);
    tx.Commit();
    return company->SetId(id) ? id : 0;
}

} // namespace

void SetUpDemoCompany(TCustomKYXApplication& app)
{
    int id = 0;
    try {
        id = AddDemoCompanyRow(app);
    } catch (const std::exception& e) {
        app.LogError(QString::fromLocal8Bit(e.what()), QStringLiteral("SetUpDemoCompany"));
    }
    if (id == 0) {
        // No company table yet: the demo company is the workstation's company id and its folder.
        id = 1;
        if (!MakePath(app.DataPath() + QStringLiteral("Company ") + QString::number(id)))
            return;
        app.SetActiveCompanyId(id);
    }
    app.SetUserId(kDemoUserId);
    app.Log(ltOthers, mtInformation,
            QStringLiteral("Demo company \"%1\" (id %2) and user %3 set up (--demo).")
                .arg(kDemoCompanyName)
                .arg(id)
                .arg(kDemoUserId));
}

bool SetUpDemoSupportKey(const QString& keyFile, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why != nullptr)
            *why = reason;
        return false;
    };
    if (!StoredSupportKey().isEmpty())
        return true;
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    const QByteArray hex =
        QByteArray(reinterpret_cast<const char*>(words.data()), static_cast<int>(sizeof words)).toHex().toUpper();
    try {
        // Sealed, or not written at all: the key never lies in the settings in clear.
        kyx::secrets::WriteSecret(ConfigINI(), kSupportKeySetting, QString::fromLatin1(hex));
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
    if (StoredSupportKey().isEmpty())
        return fail(QStringLiteral("The support key written to the workstation settings does not read back."));
    QSaveFile file(keyFile);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("%1: %2").arg(keyFile, file.errorString()));
    file.write(hex + '\n');
    if (!file.commit())
        return fail(QStringLiteral("%1: %2").arg(keyFile, file.errorString()));
    return QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) ||
           fail(QStringLiteral("%1: its permissions cannot be set.").arg(keyFile));
}
