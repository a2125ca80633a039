#pragma once
// "Owner Maintenance": the owners the registration screen draws names from (Owner.db), with favourites; the
// salvage fields show for the company types that use them.
#include "screens/maint/ufrmNameMaintenance.h"

class TOwnerMaintArea;

class TfrmOwnerMaintenance : public TfrmNameMaintenance
{
public:
    explicit TfrmOwnerMaintenance(TdmDDV& ddv, QWidget* parent = nullptr);
    TOwnerMaintArea* Area() const { return m_area; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TdmDDV& m_ddv;
    TOwnerMaintArea* m_area;
};
