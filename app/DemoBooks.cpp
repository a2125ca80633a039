#include "DemoBooks.h"

#include "framework/cCustomKyxAppl.h"
#include "framework/cKyxSettings.h"
#include "integration/AIProgram.h"
#include "integration/udmdAI.h"

#include <exception>

bool DemoDealerPeersRun()
{
    return qEnvironmentVariableIntValue("KYX_DEMO_DEALER_PEERS") == 1;
}

bool SetUpDemoBooks(TCustomKYXApplication& app)
{
    try {
        TKyxSettings settings;
        const int chosen = settings.GetAcctInterface();
        if (chosen != aiNone && chosen != aiADP)
            return false;
        TdmdAI data(ProgramAIEnvironment());
        if (chosen == aiNone) {
            data.Open(TdmdAI::AdpAcctgIntrfc);
            const QList<TAIRow> rows = data.Rows(TdmdAI::AdpAcctgIntrfc);
            // The password is the simulator's demo password; the module keeps it enciphered.
            const QHash<QString, QVariant> values{{QStringLiteral("UserID"), QString::fromLatin1(kDemoAdpUser)},
                                                  {QStringLiteral("LoginPassword"), QStringLiteral("demo")},
                                                  {QStringLiteral("HostDmsIpAddress"), QString::fromLatin1(kDemoAdpHost)},
                                                  {QStringLiteral("GroupName"), QString::fromLatin1(kDemoAdpGroup)}};
            if (rows.isEmpty())
                data.Append(TdmdAI::AdpAcctgIntrfc, values);
            else
                data.Update(TdmdAI::AdpAcctgIntrfc, rows.first().RowId, values);
            data.SetEnabled();
            settings.SetAcctInterface(aiADP);
        }
        return data.GetEnabled();
    } catch (const std::exception& e) {
        app.LogError(QString::fromLocal8Bit(e.what()), QStringLiteral("SetUpDemoBooks"));
        return false;
    }
}

void SetUpDemoDirectImport(const QString& companyCode)
{
    TKyxSettings settings;
    if (companyCode.trimmed().isEmpty() || !settings.GetDUQDMS(companyCode).trimmed().isEmpty())
        return;
    settings.SetDUQDMS(companyCode, QString::fromLatin1(kDemoDirectDms));
    settings.SetEnterpriseID(companyCode, QString::fromLatin1(kDemoEnterpriseId));
    settings.SetStoreID(companyCode, QString::fromLatin1(kDemoStoreId));
    if (settings.GetImportExtension().trimmed().isEmpty())
        settings.SetImportDUQType(QStringLiteral("D"));
}
