#include "admin/gui/udlgWelcome.h"

#include "framework/cCustomKyxAppl.h"
#include "framework/cKyxTypes.h"
#include "platform/ui/DialogService.h"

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
// The company types in the order of their stored letters.
const char* const kCompanyTypes[] = {"Dealer",       "Rental",       "Fleet",          "Title Service",
                                     "Salvage",      "Recreational Vehicle", "Motorcycle", "Multi Dealer",
                                     "Out of State", "Consignment Dealer",   "Tag Agent",  "DLDV",
                                     "DLDV Out of State", "Support"};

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

TdlgWelcome::TdlgWelcome(TOptionsHost host, std::function<void()> commSetup, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgWelcome"));
    setWindowTitle(QStringLiteral("Welcome"));
    pagMain = new QStackedWidget;
    pagMain->setObjectName(QStringLiteral("pagMain"));
    shtWelcome = TextPage("shtWelcome", kGreeting);
    shtCompany = BuildCompany();
    // The company being set up decides the customer check of the station page.
    host.companyTypeCode = [this] { return cbxCompType->currentData().toString(); };
    shtOptions = new QWidget;
    shtOptions->setObjectName(QStringLiteral("shtOptions"));
    auto* optionsLayout = new QVBoxLayout(shtOptions);
    memOptions = new QLabel(
        QStringLiteral("Complete the applicable Import/Export settings and check the Daily Processing values:"));
    memOptions->setObjectName(QStringLiteral("memOptions"));
    fraOptions = new TfraOptions(std::move(host), true);
    fraOptions->pcOptions->tabBar()->hide();
    optionsLayout->addWidget(memOptions);
    optionsLayout->addWidget(fraOptions, 1);
    shtFinish = TextPage("shtFinish", kClosing);
    for (QWidget* page : {shtWelcome, shtCompany, shtOptions, shtFinish})
        pagMain->addWidget(page);

    btnNext = Button("btnNext", "&Next");
    btnBack = Button("btnBack", "&Back");
    btnCancel = Button("btnCancel", "&Cancel");
    btnCommSetup = Button("btnCommSetup", "&Communications Setup");
    connect(btnNext, &QPushButton::clicked, this, [this] { Next(); });
    connect(btnBack, &QPushButton::clicked, this, [this] { Back(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnCommSetup, &QPushButton::clicked, this, [commSetup] {
        if (commSetup)
            commSetup();
    });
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
    Show();
}

QWidget* TdlgWelcome::BuildCompany()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("shtCompany"));
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("fraCompany"));
    auto* form = new QFormLayout(frame);
    edtName1 = new QLineEdit;
    edtName1->setObjectName(QStringLiteral("edtName1"));
    edtName1->setMaxLength(30);
    edtXOQCode = new QLineEdit;
    edtXOQCode->setObjectName(QStringLiteral("edtXOQCode"));
    edtXOQCode->setMaxLength(8);
    edtDMVCode = new QLineEdit;
    edtDMVCode->setObjectName(QStringLiteral("edtDMVCode"));
    edtDMVCode->setMaxLength(9);
    cbxCompType = new QComboBox;
    cbxCompType->setObjectName(QStringLiteral("cbxCompType"));
    for (int i = 0; i < int(std::size(kCompanyTypes)); ++i)
        cbxCompType->addItem(QLatin1String(kCompanyTypes[i]), CompanyTypeChar.mid(i, 1));
    form->addRow(QStringLiteral("Company Name:"), edtName1);
    form->addRow(QStringLiteral("XOQ Code:"), edtXOQCode);
    form->addRow(QStringLiteral("DMV Code:"), edtDMVCode);
    form->addRow(QStringLiteral("Company Type:"), cbxCompType);
    for (QLineEdit* edit : {edtName1, edtXOQCode, edtDMVCode})
        connect(edit, &QLineEdit::textChanged, this, [this] { Show(); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    layout->addStretch(1);
    return page;
}

kyx::options::TNewCompany TdlgWelcome::Company() const
{
    return {edtName1->text(), edtXOQCode->text(), edtDMVCode->text(), cbxCompType->currentData().toString()};
}

void TdlgWelcome::Show()
{
    QWidget* pages[] = {shtWelcome, shtCompany, shtOptions, shtFinish};
    pagMain->setCurrentWidget(pages[m_steps.page()]);
    if (m_steps.page() == TWelcomeSteps::Options) {
        fraOptions->pcOptions->setCurrentIndex(m_steps.framePage());
        memOptions->setText(fraOptions->PageHint());
    }
    btnNext->setText(m_steps.OnLastPage() ? QStringLiteral("&Finish") : QStringLiteral("&Next"));
    btnNext->setEnabled(m_steps.NextEnabled(kyx::options::NewCompanyComplete(Company())));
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
    TCustomKYXApplication* app = CustomKYXApplication;
    if (!fraOptions->SettingsAcceptable())
        return;
    if (app == nullptr || kyx::options::PostNewCompany(*app, Company()) == 0) {
        MessageDlg(QStringLiteral("The company could not be stored; see the error log."), mtError, mbOK);
        return;
    }
    if (!fraOptions->SaveSettings())
        return;
    accept();
}

int TdlgWelcome::Execute()
{
    return ExecModal(*this) == QDialog::Accepted ? 1 : 2;
}
