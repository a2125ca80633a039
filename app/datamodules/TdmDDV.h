#pragma once
// The shared data module: opens the three databases (an empty shell until it is built).
#include "framework/cDataModule.h"

class TdmDDV : public TDataModule
{
public:
    explicit TdmDDV(QObject* parent = nullptr) : TDataModule(QStringLiteral("dmDDV"), parent) {}
};
