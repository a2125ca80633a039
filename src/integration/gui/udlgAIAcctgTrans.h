#pragma once
// The "Accounting Interface" dialog: the title of the current activity, one status line and OK. It runs its
// job once, when it is first shown, and OK stays disabled until the job has ended. The caption names the DMS.
#include "integration/AIAcctgTrans.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TCustomKYXApplication;
class TWebServiceGateway;
class TdmDataDictionary;

class TdlgAIAcctgTrans : public QDialog, public IAcctRunView
{
public:
    // run: the job, with its fields set; it must outlive the dialog.
    explicit TdlgAIAcctgTrans(TAIAcctgTrans& run, QWidget* parent = nullptr);
    ~TdlgAIAcctgTrans() override { m_run.SetView(nullptr); }

    QLabel* lbldlgAIAcctgTransAction = nullptr;
    QLabel* CommPanel = nullptr;
    QPushButton* btnOK = nullptr;

    void SetTitle(const QString& title) override;
    void SetStatus(const QString& status) override;
    void SetOkEnabled(bool enabled) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Run();

    TAIAcctgTrans& m_run;
    bool m_started = false;
};

// Runs a job of the accounting interface for the current company in the dialog (attended), over the program's
// application object (app) and dictionary, posting through the gateway webServices.
void RunAccountingInterface(TCustomKYXApplication* app, const TdmDataDictionary* dictionary,
                            TWebServiceGateway* webServices, TAcctInterfaceProcessType job, bool forceResync,
                            const QString& completeDate, QWidget* parent = nullptr);
