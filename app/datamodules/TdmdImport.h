#pragma once
// The deal-import module (an empty shell until the dealer integration is built).
#include "framework/cDataModule.h"

class TdmdImport : public TDataModule
{
public:
    explicit TdmdImport(QObject* parent = nullptr) : TDataModule(QStringLiteral("dmdImport"), parent) {}
};
