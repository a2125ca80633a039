#pragma once
// The accounting-interface module, standing in until the accounting interface is built: none is enabled; the
// status rows of the accounting tables are purged all the same.
#include "framework/cDataModule.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cServices.h"
#include "integration/AccountingTables.h"
#include "platform/db/Session.h"

class TdmdAI : public TDataModule, public IDealerIntegration
{
public:
    explicit TdmdAI(QObject* parent = nullptr) : TDataModule(QStringLiteral("dmdAI"), parent)
    {
        setDealerIntegration(this);
    }
    ~TdmdAI() override { releaseDealerIntegration(this); }

    bool accountingEnabled() const override { return false; }
    int purgeAccounting(int days, const QDateTime& now, const std::function<void(const QString&)>& log) override
    {
        return PurgeAcct(*kyx::db::Session::Default(), kyx::db::Session::dbCompany, days, now,
                         CustomKYXApplication->Company()->CompanyPath(), log);
    }
};
