#pragma once
// "Lien Maintenance": the lienholders (Lien.db), with favourites written in green, Add only for a row that is
// no favourite and Remove only for one that is; every new lienholder is private.
#include "screens/maint/ufrmNameMaintenance.h"

class TLienMaintArea;

class TfrmLienMaintenance : public TfrmNameMaintenance
{
public:
    explicit TfrmLienMaintenance(TdmDDV& ddv, QWidget* parent = nullptr);
    TLienMaintArea* Area() const { return m_area; }

    QAction* actELTLiens;

protected:
    void FavoritesChanged() override;
    void EnableFavorites() override;

private:
    TLienMaintArea* m_area;
};
