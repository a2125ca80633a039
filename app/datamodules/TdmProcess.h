#pragma once
// The transaction data module (an empty shell until transaction processing is built).
#include "framework/cDataModule.h"

class TdmProcess : public TDataModule
{
public:
    explicit TdmProcess(QObject* parent = nullptr) : TDataModule(QStringLiteral("dmProcess"), parent) {}
};
