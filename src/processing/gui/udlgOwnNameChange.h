#pragma once
// "Name Change Confirmation": the state's answer names other owners than the clerk entered; the clerk keeps
// the entered names or takes the state's.
#include "processing/records/udmProcessInventory.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;
class QRadioButton;

class TdlgNameChange : public QDialog
{
public:
    explicit TdlgNameChange(QWidget* parent = nullptr);
    // Fills the four name labels.
    void AddNames(const TNameChoice& names);

    QLabel *lblConfirmation, *lblEntered1, *lblEntered2, *lblPennDOT1, *lblPennDOT2;
    QRadioButton *rdbEntered, *rdbPennDOT;
    QPushButton *btnContinue, *btnCancel;

private:
    QGroupBox* BuildSelection();
    QLayout* BuildButtons();
};

// Shows the dialog: 1 (OK) or 2 (Cancel); takeState when the state's names were chosen.
int RunNameChange(const TNameChoice& names, bool& takeState);
