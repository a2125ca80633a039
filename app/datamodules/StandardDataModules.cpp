#include "datamodules/StandardDataModules.h"

#include "Lib/ddv/uDMDDV.h"
#include "Lib/dictionary/uDMDataDictionary.h"
#include "Lib/gui/DDVMultiValueDialog.h"
#include "datamodules/HubRegistration.h"
#include "datamodules/TdmdAI.h"
#include "datamodules/TdmdPIM.h"
#include "datamodules/TdmdParent.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "integration/gui/udlgImport.h"
#include "integration/udmdImport.h"
#include "processing/gui/ProcessingGui.h"
#include "processing/host/uDMHost.h"
#include "processing/records/udmProcess.h"
#include "processing/recovery/uRecover.h"
#include "reports/udmReports.h"

const QStringList& DataModuleOrder()
{
    static const QStringList order = {
        QStringLiteral("dmDataDictionary"), QStringLiteral("dmDDV"),
        QStringLiteral("dmdParent"),        QStringLiteral("dmdPIM"),
        QStringLiteral("dmProcess"),        QStringLiteral("dmHost"),
        QStringLiteral("dmdHub"),           QStringLiteral("dmReports"),
        QStringLiteral("dmdImport"),        QStringLiteral("dmdAI"),
    };
    return order;
}

std::unique_ptr<TDataModule> CreateStandardDataModule(const QString& name, bool demo)
{
    if (name == QLatin1String("dmDataDictionary"))
        return CreateDataDictionaryModule();
    if (name == QLatin1String("dmDDV"))
        return std::make_unique<TdmDDV>();
    if (name == QLatin1String("dmdParent"))
        return std::make_unique<TdmdParent>(demo);
    if (name == QLatin1String("dmdPIM"))
        return std::make_unique<TdmdPIM>();
    if (name == QLatin1String("dmProcess")) {
        auto process = std::make_unique<TdmProcess>();
        // A transmit whose outcome the host left unknown queues its control in the current company's recovery list.
        process->CompanyFolder = [] {
            TCustomKYXApplication* app = CustomKYXApplication;
            return app != nullptr && app->HasCompany() && app->GetCompany() != nullptr ? app->GetCompany()->CompanyPath()
                                                                                        : QString();
        };
        return process;
    }
    if (name == QLatin1String("dmHost")) {
        // A record the host accepted but whose answer could not be stored goes to the recovery list.
        auto host = std::make_unique<TdmHost>();
        host->SetRecoveryQueue(QueueForRecovery);
        return host;
    }
    if (name == QLatin1String("dmdHub"))
        return CreateActionHub();
    if (name == QLatin1String("dmReports"))
        return std::make_unique<TdmReports>();
    if (name == QLatin1String("dmdImport"))
        return std::make_unique<TdmdImport>();
    if (name == QLatin1String("dmdAI"))
        return std::make_unique<TdmdAIModule>();
    return nullptr;
}
