#pragma once
// The accounting-interface data module (dmdAI): the daily pass asks it whether the interface is enabled and
// posts during the pass, purges old posting status rows through it and runs the unattended posting.
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cDataModule.h"
#include "framework/cServices.h"
#include "integration/AIProgram.h"
#include "integration/AccountingTables.h"
#include "platform/db/Session.h"

#include <stdexcept>

class TdmdAIModule : public TDataModule, public IDealerIntegration
{
public:
    // dictionary: the program's, which the accounting tables are laid out and enciphered by (nullptr: none); app:
    // the application object, whose current company's posting status rows are purged (it outlives the module);
    // webServices: the web-service gateway the unattended posting goes through (it outlives the module).
    TdmdAIModule(const TdmDataDictionary* dictionary, TCustomKYXApplication* app, TWebServiceGateway* webServices,
                 QObject* parent = nullptr)
        : TDataModule(QStringLiteral("dmdAI"), parent), m_dictionary(dictionary), m_app(app), m_webServices(webServices)
    {
    }

    bool accountingEnabled() const override
    {
        try {
            return TdmdAI(ProgramAIEnvironment(m_app, m_dictionary)).GetEnabled();
        } catch (const std::exception&) {
            return false;
        }
    }
    bool overnightPosting() const override
    {
        try {
            return TdmdAI(ProgramAIEnvironment(m_app, m_dictionary)).GetOvernightPosting();
        } catch (const std::exception&) {
            return false;
        }
    }
    int purgeAccounting(int days, const QDateTime& now, const std::function<void(const QString&)>& log) override
    {
        kyx::db::Session* session = DatabaseSessionOf(m_app);
        if (session == nullptr)
            throw std::runtime_error("No database session is open.");
        return PurgeAcct(*session, kyx::db::Session::dbCompany, days, now, m_app->Company()->CompanyPath(), log);
    }
    bool postOvernight(const QString& completeDate) override
    {
        return RunProgramAIJob(m_app, m_dictionary, m_webServices, aiPost, false, true, completeDate,
                               [](TAIAcctgTrans& run) { run.DoAICommTransactions(); });
    }

private:
    const TdmDataDictionary* m_dictionary;
    TCustomKYXApplication* m_app;
    TWebServiceGateway* m_webServices;
};
