#pragma once
// "DLDVPOA": the holder of a power of attorney for an owner or lessee (names, licence or ID card, address),
// optionally verified through the licence-verification window, saved as one power-of-attorney record into the
// session for the registration screen to store.
#include "screens/entry/ValForm.h"
#include "screens/rules/DldvPoaData.h"
#include "screens/rules/DldvSession.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDateMaskEdit;
class TDatePickerButton;
class TdmProcess;

class TDLDVPOA : public TValForm
{
    Q_OBJECT
public:
    // session: whose power of attorney this is (poaFor), the exception code the list last chose, and where
    // Save leaves the record; the verification window it opens shares it.
    TDLDVPOA(TdmProcess* process, TDldvSession& session, QWidget* parent = nullptr);

    TDldvSession& Session() { return m_session; }

    // Fills the window from a stored record (the party's record of Section9).
    void Populate(const dldv::TPoaRecord& record);
    // The record the fields make now.
    dldv::TPoaRecord Record() const;
    // Save: the record into the session and the clerk told.
    void Save();
    // The ZIP look-up (five digits only).
    void LookUpZip();
    // RUN DLDV: the verification window with this holder's data, and its corrections taken back.
    void RunDLDV();

    QString DLDV_Status;
    QString DL_type;

    QComboBox* cmbPOAOwner;
    QLineEdit *FirstName, *MiddleName, *LastName, *Suffix, *DLNum;
    QButtonGroup* rgIndicator;
    QRadioButton *rbDriverLicense, *rbIdCard;
    QLabel* lblDLNum;
    QComboBox* DLState;
    TDateMaskEdit *edtDOB, *edtexp;
    TDatePickerButton *DOB, *ExpireDate;
    QLineEdit *edtAddress1, *edtAddress2, *edtZip, *edtCmbState;
    QComboBox *edtCityCmb, *cmbDLDVException;
    QCheckBox* chkRUNDLDV;
    QPushButton *btnSave, *btnCancel;

private:
    void BuildControls();
    void BuildHolderFields();
    void BuildAddressFields();
    void BuildButtons();
    void ConnectControls();
    void LayControls();
    QGridLayout* LayFieldGrid();
    void SetType(bool idCard);

    TdmProcess* m_process;
    TDldvSession& m_session;
};

// "Power of Attorney Information": the four parties' texts.
void DisplayPOA(QWidget* parent, const QString& own1, const QString& own2, const QString& lessee1,
                const QString& lessee2);
