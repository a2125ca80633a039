#pragma once
// "Choose Transaction Type": the deal type the registration list gives the selected deals. An F&I station
// offers only the in-transit choice (when in-transit deals are allowed there).
#include "framework/cKyxTypes.h"

#include <QDialog>

class QRadioButton;

class TdlgDealType : public QDialog
{
public:
    // fnIStation, allowInTransit: the workstation's station type is F&I, and it allows in-transit deals.
    TdlgDealType(bool fnIStation, bool allowInTransit, QWidget* parent = nullptr);

    // The checked choice; "1 Step Title and Registration" when none is checked.
    TDealType DealType() const;
    // Checks the choice of the type; the types the dialog does not offer check "1 Step Title and Registration".
    void SetDealType(TDealType value);

    QRadioButton* rbTitleRegOne;
    QRadioButton* rbTitleOnly;
    QRadioButton* rbTitleRegTwo;
    QRadioButton* rbInTransit;
};
