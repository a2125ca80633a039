#pragma once
// The host session module (an empty shell until host communication is built).
#include "framework/cDataModule.h"

class TdmHost : public TDataModule
{
public:
    explicit TdmHost(QObject* parent = nullptr) : TDataModule(QStringLiteral("dmHost"), parent) {}
};
