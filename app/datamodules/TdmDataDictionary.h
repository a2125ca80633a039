#pragma once
// The data dictionary module: checks and migrates every table against the dictionary (an empty shell until the
// dictionary is built).
#include "framework/cDataModule.h"

class TdmDataDictionary : public TDataModule
{
public:
    explicit TdmDataDictionary(QObject* parent = nullptr) : TDataModule(QStringLiteral("dmDataDictionary"), parent) {}
};
