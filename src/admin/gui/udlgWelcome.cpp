#include "admin/gui/udlgWelcome.h"

#include "Lib/ddv/uDMDDV.h"
#include "admin/options/WelcomeCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cKyxTypes.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WindowMessage.h"
#include "screens/maint/ufraCompany.h"
#include "Lib/gui/uCDVDBCtrls.h"
#include "Lib/validation/CDVEngine.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using kyx::options::TWelcomeSteps;

namespace
{

const char* const kGreeting = "Thank you for choosing XOQ as your provider of Registration Services!\n\n"
                              "Before you begin using the system, we need to collect some information \n"
                              "from you.  Please take a moment to complete this process.";
const char* const kClosing = "Once again, thank you for choosing XOQ as your provider of  \n"
                             "Registration Services!\n\n"
                             "We look forward to a long and prosperous working relationship with \nyou.";
QWidget* TextPage(const char* name, const char* text)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(QLatin1String(text));
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch(1);
    return page;
}

QPushButton* Button(const char* name, const char* caption)
{
    auto* button = new QPushButton(QLatin1String(caption));
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

TdlgWelcome::TdlgWelcome(TOptionsHost host, std::function<void()> commSetup, TdmDDV* ddv, QWidget* parent)
    : TCustomDialogForm(parent), m_app(host.app), m_ddv(ddv)
{
    setObjectName(QStringLiteral("dlgWelcome"));
    setWindowTitle(QStringLiteral("Welcome"));
    pagMain = new QStackedWidget;
    pagMain->setObjectName(QStringLiteral("pagMain"));
    shtWelcome = TextPage("shtWelcome", kGreeting);
    shtCompany = BuildCompany();
    // The code boxes offer the lists of the module whose companies the wizard sets up, unless told others.
    if (host.codeLists == nullptr && ddv != nullptr)
        host.codeLists = &ddv->CDVComboItems;
    shtOptions = BuildWelcomeOptions(std::move(host));
    shtFinish = TextPage("shtFinish", kClosing);
    for (QWidget* page : {shtWelcome, shtCompany, shtOptions, shtFinish})
        pagMain->addWidget(page);
    BuildWelcomeButtons(std::move(commSetup));
    auto* bar = new QHBoxLayout;
    bar->addWidget(btnCommSetup);
    bar->addStretch(1);
    bar->addWidget(btnBack);
    bar->addWidget(btnNext);
    bar->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pagMain, 1);
    layout->addLayout(bar);
    resize(760, 640);
    SetEnterAsTab(true);
    if (m_app != nullptr)
        KyxCore().SetSpecialChars(edtName1, m_app->NameKeys());
    if (m_check)
        m_check->Start(this);
    Show();
}

// The options frame without its tabs, under a line that says what to set.
QWidget* TdlgWelcome::BuildWelcomeOptions(TOptionsHost host)
{
    // The company being set up decides the customer check of the station page.
    host.companyTypeCode = [this] { return CompanyTypeCode(); };
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("shtOptions"));
    auto* optionsLayout = new QVBoxLayout(page);
    memOptions = new QLabel(
        QStringLiteral("Complete the applicable Import/Export settings and check the Daily Processing values:"));
    memOptions->setObjectName(QStringLiteral("memOptions"));
    fraOptions = new TfraOptions(std::move(host), true);
    fraOptions->pcOptions->tabBar()->hide();
    optionsLayout->addWidget(memOptions);
    optionsLayout->addWidget(fraOptions, 1);
    return page;
}

void TdlgWelcome::BuildWelcomeButtons(std::function<void()> commSetup)
{
    btnNext = Button("btnNext", "&Next");
    btnBack = Button("btnBack", "&Back");
    btnCancel = Button("btnCancel", "&Cancel");
    btnCommSetup = Button("btnCommSetup", "&Communications Setup");
    // A button the clerk has moved to is pressed by Enter, as the keys that lead there promise.
    for (QPushButton* button : {btnNext, btnBack, btnCancel, btnCommSetup})
        KeepEnterIn(button);
    connect(btnNext, &QPushButton::clicked, this, [this] { Next(); });
    connect(btnBack, &QPushButton::clicked, this, [this] { Back(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnCommSetup, &QPushButton::clicked, this, [commSetup = std::move(commSetup)] {
        if (commSetup)
            commSetup();
    });
}

TdlgWelcome::~TdlgWelcome()
{
    if (m_check)
        m_check->Stop();
    if (fraCompany != nullptr)
        fraCompany->SetDataSource(nullptr);
    if (m_companySource != nullptr)
        m_companySource->SetDataSet(nullptr);
    try {
        if (m_company != nullptr && m_company->State() == kyx::db::dsInsert)
            m_company->Cancel(); // a wizard that did not finish stores no company
    } catch (const std::exception&) {
    }
}

// The frame edits a new row of the shared company list, as Company Maintenance's New makes one: the list's
// after-insert event gives it its id and a new company's defaults. It is stored only when the wizard finishes.
QWidget* TdlgWelcome::BuildCompany()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("shtCompany"));
    fraCompany = new TfraCompany(page);
    m_companySource = new kyx::db::DataSource(this);
    if (m_ddv != nullptr) {
        try {
            TCDVQuery& companies = m_ddv->CompanyQuery();
            if (companies.Active()) {
                companies.Append();
                companies.FieldByName(QStringLiteral("CompType"))->SetAsString(QStringLiteral("D"));
                m_company = &companies;
                m_companySource->SetDataSet(m_company);
                fraCompany->SetDataSource(m_companySource);
                m_check.emplace(m_ddv->exCompany);
            }
        } catch (const std::exception& e) {
            m_company = nullptr; // no company list to add a row to: Next stays disabled
            if (m_app != nullptr)
                m_app->LogError(QString::fromLocal8Bit(e.what()), QStringLiteral("TdlgWelcome"));
        }
    }
    // The wizard's own names for the controls it reads.
    edtName1 = fraCompany->edtName;
    edtName1->setObjectName(QStringLiteral("edtName1"));
    edtXOQCode = fraCompany->edtXOQCode;
    edtDMVCode = fraCompany->edtDmvLicense;
    edtDMVCode->setObjectName(QStringLiteral("edtDMVCode"));
    cbxCompType = fraCompany->cbxCompType;
    connect(edtName1, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(fraCompany);
    layout->addStretch(1);
    return page;
}

// Stored as Company Maintenance's Save stores it: the list's after-post event writes the row with an id no
// other workstation has taken. A row that cannot be stored stays as the clerk typed it.
int TdlgWelcome::StoreCompany()
{
    TCustomKYXApplication* app = m_app;
    if (app == nullptr || m_company == nullptr || !CompanyAcceptable())
        return 0;
    emit m_companySource->updateData(); // a control still holding what the clerk typed writes it now
    try {
        if (m_company->State() == kyx::db::dsInsert || m_company->State() == kyx::db::dsEdit)
            m_company->Post();
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("Error captured: ") + QString::fromLocal8Bit(e.what()), mtError, mbOK);
        return 0;
    }
    const int id = m_company->FieldByName(QStringLiteral("Id"))->AsInteger();
    if (!kyx::options::SelectNewCompany(*app, id)) {
        MessageDlg(QStringLiteral("The company could not be stored; see the error log."), mtError, mbOK);
        return 0;
    }
    return id;
}

QString TdlgWelcome::CompanyTypeCode() const
{
    const QString code = fraCompany->cbxCompType->ChosenCode();
    return code.isEmpty() ? QStringLiteral("D") : code;
}

bool TdlgWelcome::CompanyAcceptable() const
{
    return m_check.has_value() && m_check->Acceptable(edtName1->text());
}

bool TdlgWelcome::event(QEvent* event)
{
    if (const TWindowMessage* message = TWindowMessage::From(event); message && message->Msg() == WM_VALIDATE) {
        UpdateButtons();
        return true;
    }
    return TCustomDialogForm::event(event);
}

void TdlgWelcome::Show()
{
    QWidget* pages[] = {shtWelcome, shtCompany, shtOptions, shtFinish};
    pagMain->setCurrentWidget(pages[m_steps.page()]);
    if (m_steps.page() == TWelcomeSteps::Options) {
        fraOptions->pcOptions->setCurrentIndex(m_steps.framePage());
        memOptions->setText(fraOptions->PageHint());
    }
    UpdateButtons();
    FocusPage();
}

// Set after the buttons: a Next that was pressed and is now disabled would hand its focus on to Cancel, where
// the first blank of a name typed would close the wizard.
void TdlgWelcome::FocusPage()
{
    if (!KyxCore().FocusFirstIn(pagMain->currentWidget()) && btnNext->isEnabled())
        btnNext->setFocus(Qt::TabFocusReason);
}

void TdlgWelcome::UpdateButtons()
{
    btnNext->setText(m_steps.OnLastPage() ? QStringLiteral("&Finish") : QStringLiteral("&Next"));
    btnNext->setEnabled(m_steps.NextEnabled(CompanyAcceptable()));
    btnBack->setEnabled(m_steps.BackEnabled());
}

void TdlgWelcome::Next()
{
    const bool wasCompany = m_steps.page() == TWelcomeSteps::Company;
    m_steps.SetFramePage(fraOptions->pcOptions->currentIndex());
    if (!m_steps.Next()) {
        Finish();
        return;
    }
    if (wasCompany)
        fraOptions->SetWelcomeCompany(edtName1->text(), edtXOQCode->text());
    Show();
}

void TdlgWelcome::Back()
{
    m_steps.SetFramePage(fraOptions->pcOptions->currentIndex());
    m_steps.Back();
    Show();
}

void TdlgWelcome::Finish()
{
    if (!fraOptions->SettingsAcceptable())
        return;
    if (StoreCompany() == 0)
        return;
    if (!fraOptions->SaveSettings())
        return;
    accept();
}

int TdlgWelcome::Execute()
{
    return ExecModal(*this) == QDialog::Accepted ? 1 : 2;
}
