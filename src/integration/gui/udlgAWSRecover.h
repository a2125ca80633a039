#pragma once
// The "ADP Recover Deal Records" window: the clerk types deal numbers into the grid (upper case, only letters,
// digits and "-" kept), and Send fetches each from the ADP web suite into the import folder, showing each row's
// outcome in "Recover Status". The work list is the company's AdpGetDeal table, emptied when the window goes.
#include "framework/gui/uCustomDialog.h"
#include "integration/udmdAWS.h"

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;
class TCustomKYXApplication;
class TdmDataDictionary;

class TdlgAWSRecover : public TCustomDialogForm
{
public:
    // makeSetup: the recovery's settings, read when Send is clicked.
    TdlgAWSRecover(TdmdAWS& data, IDmsSocket& socket, std::function<TAWSRecoverySetup()> makeSetup,
                   QWidget* parent = nullptr);

    QTableWidget* AdpGetDealGrid = nullptr;
    QPushButton *SendBtn = nullptr, *NewBtn = nullptr, *DeleteBtn = nullptr, *ExitBtn = nullptr;
    QLabel* CommPanel = nullptr;

    void SendBtnClick();
    void NewBtnClick();
    void DeleteBtnClick();
    // Appends one row per deal number of the list.
    void SetRecoverList(const QStringList& dealNumbers);
    QList<TAWSDealRow> Rows() const;

private:
    void Fill(const QList<TAWSDealRow>& rows);
    void CellChanged(int row, int column);
    void UpdateButtons();
    void SetControlsEnabled(bool enabled);

    TdmdAWS& m_data;
    IDmsSocket& m_socket;
    std::function<TAWSRecoverySetup()> m_makeSetup;
    bool m_filling = false;
};

// Shows the window when the web suite is enabled for the company; the work list is emptied afterwards, also
// after an error. The entry of the list screen's import road. dictionary: the program's, whose encryptor the
// stored deals go through; app: the running program's application object, whose settings, folders and error log
// the recovery uses (nothing is shown without one).
void DoAWSRecover(TCustomKYXApplication* app, const TdmDataDictionary* dictionary);

// The current company's web-suite tables as the running program (app) reaches them; throws without app.
TdmdAWS::Environment ProgramWebSuiteEnvironment(TCustomKYXApplication* app, const TdmDataDictionary* dictionary);
