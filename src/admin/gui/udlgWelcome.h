#pragma once
// "Welcome": the first-run wizard of a workstation without a company. It greets, collects the first company,
// walks the options frame's General to Station pages and closes; Finish stores the company and the options,
// Cancel stores nothing.
#include "admin/gui/ufraOptions.h"
#include "admin/options/WelcomeCompany.h"
#include "admin/options/WelcomeSteps.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TfraCompany;
namespace kyx::db
{
class DataSource;
class Query;
} // namespace kyx::db

class TdlgWelcome : public QDialog
{
public:
    // commSetup: the host library's communication set-up window.
    TdlgWelcome(TOptionsHost host, std::function<void()> commSetup, QWidget* parent = nullptr);
    ~TdlgWelcome() override;

    // 1 when finished (company and options stored), 2 when cancelled.
    int Execute();

    QStackedWidget* pagMain = nullptr;
    QWidget *shtWelcome = nullptr, *shtCompany = nullptr, *shtOptions = nullptr, *shtFinish = nullptr;
    // The company frame of the maintenance screen, over a row that is only stored when the wizard finishes.
    TfraCompany* fraCompany = nullptr;
    QLineEdit *edtName1 = nullptr, *edtXOQCode = nullptr, *edtDMVCode = nullptr;
    QComboBox* cbxCompType = nullptr;
    QLabel* memOptions = nullptr;
    TfraOptions* fraOptions = nullptr;
    QPushButton *btnNext = nullptr, *btnBack = nullptr, *btnCancel = nullptr, *btnCommSetup = nullptr;

    kyx::options::TNewCompany Company() const;

private:
    QWidget* BuildCompany();
    void Next();
    void Back();
    void Show();
    void Finish();

    QString CompanyTypeCode() const;
    void StoreFrameValues(int id);

    kyx::options::TWelcomeSteps m_steps{TfraOptions::kWalkedPages};
    std::unique_ptr<kyx::db::Query> m_company;
    kyx::db::DataSource* m_companySource = nullptr;
};
