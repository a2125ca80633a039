#pragma once
// "Name Maintenance": the maintenance screen of the owner and lienholder lists, which adds favourites. The tool
// button "&Favorites" drops down "Add" and "Remove", which mark or unmark every selected row at once; a
// favourite row of the pick list has a background of its own.
#include "screens/maint/uCustomDataEntryForm.h"

class QToolButton;

class TfrmNameMaintenance : public TCustomDataEntryForm
{
public:
    explicit TfrmNameMaintenance(TdmDDV& ddv, QWidget* parent = nullptr);

    // "Y" for Add, empty for Remove: stored in every selected row (the current row's when none is selected).
    void ChangeFavoriteStatus(const QString& value);
    void UpdateActions() override;

    QAction *actAddFavorites, *actRemoveFavorites;
    QToolButton* tlbFavorites;

protected:
    // Called after the marks changed (the lienholder screen takes the edited row back into edit mode).
    virtual void FavoritesChanged() {}
    // Whether Add and Remove may be used for the current row; both while there is a row.
    virtual void EnableFavorites();
    // The lienholder screen also writes a favourite's text in green.
    void SetFavoriteTextColoured(bool coloured);

private:
    class TFavoriteDelegate;
    TFavoriteDelegate* m_delegate;
};
