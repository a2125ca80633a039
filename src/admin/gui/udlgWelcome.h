#pragma once
// "Welcome": the first-run wizard of a workstation without a company. It greets, collects the first company,
// walks the options frame's General to Station pages and closes; Finish stores the company and the options,
// Cancel stores nothing. The company page is Company Maintenance's frame over a new row of the shared company
// list, checked by the same rules: Next waits until they pass, and Finish stores the row as that screen's Save
// does (the new company's id and defaults come from the list's own events).
#include "Lib/ddv/CompanyCheck.h"
#include "admin/gui/ufraOptions.h"
#include "admin/options/WelcomeSteps.h"
#include "framework/gui/uCustomDialog.h"

#include <QDialog>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TCustomKYXApplication;
class TdmDDV;
class TfraCompany;
namespace kyx::db
{
class DataSource;
class Dataset;
} // namespace kyx::db

// A window of the program's own kind: Enter moves to the next control (a focused button takes it and is
// pressed), each page opens with the focus on its first control, and the company name takes the product's
// name characters.
class TdlgWelcome : public TCustomDialogForm
{
public:
    // commSetup: the host library's communication set-up window; ddv: the shared data module whose company list
    // and engine the company page uses (none: there is no company to set up and Next stays off).
    TdlgWelcome(TOptionsHost host, std::function<void()> commSetup, TdmDDV* ddv, QWidget* parent = nullptr);
    ~TdlgWelcome() override;

    // 1 when finished (company and options stored), 2 when cancelled.
    int Execute();

    QStackedWidget* pagMain = nullptr;
    QWidget *shtWelcome = nullptr, *shtCompany = nullptr, *shtOptions = nullptr, *shtFinish = nullptr;
    // The company frame of the maintenance screen, over a new row that is only stored when the wizard finishes.
    TfraCompany* fraCompany = nullptr;
    QLineEdit *edtName1 = nullptr, *edtXOQCode = nullptr, *edtDMVCode = nullptr;
    QComboBox* cbxCompType = nullptr;
    QLabel* memOptions = nullptr;
    TfraOptions* fraOptions = nullptr;
    QPushButton *btnNext = nullptr, *btnBack = nullptr, *btnCancel = nullptr, *btnCommSetup = nullptr;

protected:
    // The company engine's passes: Next follows its verdict.
    bool event(QEvent* event) override;

private:
    QWidget* BuildCompany();
    QWidget* BuildWelcomeOptions(TOptionsHost host);
    void BuildWelcomeButtons(std::function<void()> commSetup);
    void Next();
    void Back();
    void Show();
    // The focus on the first control of the page shown; Next when the page has none.
    void FocusPage();
    void Finish();
    void UpdateButtons();

    QString CompanyTypeCode() const;
    bool CompanyAcceptable() const;
    // Stores the new company's row; its id, or 0 when it could not be stored (the clerk was told).
    int StoreCompany();

    kyx::options::TWelcomeSteps m_steps{TfraOptions::kWalkedPages};
    // The application object the host handed, whose company the wizard stores (nullptr: none).
    TCustomKYXApplication* m_app;
    TdmDDV* m_ddv;
    kyx::db::Dataset* m_company = nullptr;
    std::optional<TCompanyCheck> m_check;
    kyx::db::DataSource* m_companySource = nullptr;
};
