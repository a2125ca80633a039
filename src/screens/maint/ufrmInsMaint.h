#pragma once
// "Insurance Maintenance": the insurance companies (InsCo.DB) the registration screen draws insurers from.
#include "screens/maint/uCustomDataEntryForm.h"

class TInsMaintArea;

class TfrmInsuranceMaintenance : public TCustomDataEntryForm
{
public:
    explicit TfrmInsuranceMaintenance(TdmDDV& ddv, QWidget* parent = nullptr);
    TInsMaintArea* Area() const { return m_area; }

private:
    TInsMaintArea* m_area;
};
