#pragma once
// "Company Maintenance": the companies this workstation serves, edited through the company frame. The active
// company is never deleted (every selected row is checked), and since a company's deletion takes all of its
// data along, the clerk is asked twice, the second time by the companies' names. A saved change to the active
// company is reloaded at once (the data module's after-post event).
#include "screens/maint/uCustomDataEntryForm.h"

class TfraCompany;

class TfrmCompanyMaintenance : public TCustomDataEntryForm
{
public:
    explicit TfrmCompanyMaintenance(TdmDDV& ddv, QWidget* parent = nullptr);

    void MaintDeleteExecute() override;

    TfraCompany* fraCompany;
};
