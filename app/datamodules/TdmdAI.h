#pragma once
// The accounting-interface module, standing in until the dealer integration is built: no accounting
// interface is enabled.
#include "framework/cDataModule.h"
#include "framework/cServices.h"

class TdmdAI : public TDataModule, public IDealerIntegration
{
public:
    explicit TdmdAI(QObject* parent = nullptr) : TDataModule(QStringLiteral("dmdAI"), parent)
    {
        setDealerIntegration(this);
    }
    ~TdmdAI() override { releaseDealerIntegration(this); }

    bool accountingEnabled() const override { return false; }
};
