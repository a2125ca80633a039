#pragma once
// The driver's-licence verification window with its three faces: the verification of one person through the
// state host (every company but the support company), and for the support company the applicant summary
// (deals recovered by WID, their certificates printed) and the amendment of a deal's EFT amount. Tag 1 shows
// the applicant summary, Tag 2 the amendment.
#include "processing/inquiries/udmProcessDLDVSend.h"
#include "screens/rules/DldvSession.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TCurrencyEdit;
class TDateMaskEdit;
class TDatePickerButton;
class QVBoxLayout;
class TdmProcess;

class TDLDVInq : public QDialog
{
    Q_OBJECT
public:
    // A window of its own: its outcome stays with it.
    explicit TDLDVInq(TdmProcess* process, QWidget* parent = nullptr);
    // A window opened for a caller: the answer's state goes into the caller's session.
    TDLDVInq(TdmProcess* process, TDldvSession& session, QWidget* parent = nullptr);

    TDldvSession& Session() { return m_session; }

    int Tag = 0;
    // A reference preset by a caller (the deal's control number); empty: a fresh inquiry number.
    QString ctrlNumber;
    QString WIDs;

    // The request as the fields hold it.
    TDldvRequest Request() const;
    // Fills the person and the licence (dates as MMDDYYYY).
    void SetPerson(const QString& first, const QString& middle, const QString& last, const QString& suffix);
    void SetDLState(const QString& jurisdiction);
    // The licence the caller already holds: number, date of birth as MMDDYYYY and issuing state; an empty value
    // leaves the window's own.
    void SetLicence(const QString& number, const QString& dobMDY, const QString& state);
    // The verification and its clean-up; the session holds the answer's state afterwards.
    void DoDLDVInquiry(bool cache);
    // The confirmation box; true on "Confirm".
    bool DLDVDataEntered(const TDldvRequest& request);
    // Copies an accepted scan into the page.
    void TakeScan();

    QStackedWidget* pcDLDVSupport;
    QWidget *tsDLDV, *tsAppSum, *tsAmend;
    // DLDV
    QComboBox* DLState;
    QButtonGroup* rgIndicator;
    QRadioButton *rbDriverLicense, *rbIdCard;
    QLabel* lblDLNum;
    QLineEdit *DLNum, *FirstName, *MiddleName, *LastName, *Suffix;
    TDateMaskEdit *edtexp, *edtDOB;
    TDatePickerButton *ExpireDate, *DOB;
    QCheckBox* chkForceDLDV;
    QPushButton *btnDLScan, *BtnInq, *BtnCache, *btnCancel;
    // Applicant summary
    QLineEdit* edtCMF;
    QPlainTextEdit* memWIDs;
    QListWidget* lbErrors;
    QLabel *lblAppSum, *lblProgress, *lblMessages;
    QProgressBar* pbProgress;
    QPushButton *btnReport, *btnAppSumCancel;
    // Amend
    QLineEdit *edtWIDAmend, *edtControlAmend, *edtVINAmend, *edtCMFAmend, *edtOldEFT, *edtLastAmend,
        *edtFirstAmend, *edtMiddleAmend, *edtDINAmend, *edtPlateAmend, *edtTransTypeAmend;
    TCurrencyEdit* edtNewEFT;
    QPlainTextEdit* memCommentAmend;
    QListWidget* lbAmendErrors;
    QLabel* lblAmendMessage;
    QPushButton *btnWID, *btnAmend, *btnAmendCancel;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildDLDVPage();
    QWidget* BuildIndicator();
    void BuildDriverFields();
    void LayDLDVFields(QGridLayout* grid, QWidget* indicator);
    QHBoxLayout* BuildDLDVButtons();
    QWidget* BuildAppSumPage();
    QGridLayout* BuildAppSumFields();
    void BuildAppSumProgress(QVBoxLayout* layout);
    QWidget* BuildAmendPage();
    void BuildAmendFields();
    QGridLayout* LayAmendFields();
    void ConnectDLDV();
    void FieldLeft(QObject* field);
    void RunReport();
    void RecoverAndPrint();
    void RecoverForAmend();
    void RunAmend();
    bool IsSupport() const;

    TdmProcess* m_process;
    TDldvSession m_ownSession;
    TDldvSession& m_session;
};
