#include "admin/gui/udlgWelcome.h"

#include "framework/cCustomKyxAppl.h"
#include "framework/cKyxTypes.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/ui/DialogService.h"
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

TdlgWelcome::TdlgWelcome(TOptionsHost host, std::function<void()> commSetup, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgWelcome"));
    setWindowTitle(QStringLiteral("Welcome"));
    pagMain = new QStackedWidget;
    pagMain->setObjectName(QStringLiteral("pagMain"));
    shtWelcome = TextPage("shtWelcome", kGreeting);
    shtCompany = BuildCompany();
    // The company being set up decides the customer check of the station page.
    host.companyTypeCode = [this] { return CompanyTypeCode(); };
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

TdlgWelcome::~TdlgWelcome()
{
    if (fraCompany != nullptr)
        fraCompany->SetDataSource(nullptr);
    if (m_companySource != nullptr)
        m_companySource->SetDataSet(nullptr);
    if (m_company != nullptr && m_company->Active())
        m_company->Cancel(); // the row the frame edited is never stored from here
}

// The frame edits a new company row that is never posted: Finish stores the company from the values shown.
QWidget* TdlgWelcome::BuildCompany()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("shtCompany"));
    fraCompany = new TfraCompany(page);
    m_companySource = new kyx::db::DataSource(this);
    using kyx::db::Session;
    Session* session = Session::Default();
    if (session != nullptr && session->IsOpen(Session::dbData) &&
        session->TableExists(Session::dbData, QStringLiteral("Company.db"))) {
        try {
            m_company = std::make_unique<kyx::db::Query>(session, Session::dbData,
                                                         QStringLiteral("select * from Company.db where 1 = 0"));
            m_company->SetCachedUpdates(true);
            m_company->Open();
            m_company->Append();
            m_company->FieldByName(QStringLiteral("CompType"))->SetAsString(QStringLiteral("D"));
            m_companySource->SetDataSet(m_company.get());
            fraCompany->SetDataSource(m_companySource);
        } catch (const std::exception&) {
            m_company.reset(); // no company table to edit a row of: Next stays disabled
        }
    }
    // The wizard's own names for the controls it reads.
    edtName1 = fraCompany->edtName;
    edtName1->setObjectName(QStringLiteral("edtName1"));
    edtName1->setMaxLength(30);
    edtXOQCode = fraCompany->edtXOQCode;
    edtXOQCode->setMaxLength(8);
    edtDMVCode = fraCompany->edtDmvLicense;
    edtDMVCode->setObjectName(QStringLiteral("edtDMVCode"));
    edtDMVCode->setMaxLength(9);
    cbxCompType = fraCompany->cbxCompType;
    for (QLineEdit* edit : {edtName1, edtXOQCode, edtDMVCode})
        connect(edit, &QLineEdit::textChanged, this, [this] { Show(); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(fraCompany);
    layout->addStretch(1);
    return page;
}

// The rest of what the clerk filled in on the company frame goes into the stored row, as bound values.
void TdlgWelcome::StoreFrameValues(int id)
{
    using kyx::db::Session;
    if (m_company == nullptr || !m_company->Active() || Session::Default() == nullptr)
        return;
    emit m_companySource->updateData(); // a control still holding what the clerk typed writes it now
    static const char* const columns[] = {"Address1", "Address2", "City",     "State",  "ZIP",
                                          "Phone",    "PhoneFax", "Contact",  "MaxPrice", "UseAutoControl",
                                          "CompM1",   "UseInqAutoControl",    "CompM2", "County", "Name2",
                                          "CompM3",   "CompL1"};
    QStringList sets;
    QList<QVariant> values;
    for (const char* column : columns) {
        const kyx::db::Field* field = m_company->FindField(QLatin1String(column));
        if (field == nullptr || field->IsNull())
            continue;
        sets << kyx::db::QuoteIdent(QLatin1String(column)) + QStringLiteral(" = ?");
        values << field->Value();
    }
    if (sets.isEmpty())
        return;
    values << id;
    try {
        Session::Default()->ExecSQL(QStringLiteral("update \"Company.db\" set ") + sets.join(QStringLiteral(", ")) +
                                        QStringLiteral(" where Id = ?"),
                                    values, Session::dbData);
    } catch (const std::exception& e) {
        if (CustomKYXApplication != nullptr)
            CustomKYXApplication->LogError(QString::fromLocal8Bit(e.what()), QStringLiteral("TdlgWelcome.Finish"));
    }
}

QString TdlgWelcome::CompanyTypeCode() const
{
    const QString code = fraCompany->cbxCompType->ChosenCode();
    return code.isEmpty() ? QStringLiteral("D") : code;
}

kyx::options::TNewCompany TdlgWelcome::Company() const
{
    return {edtName1->text(), edtXOQCode->text(), edtDMVCode->text(), CompanyTypeCode()};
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
    const int id = app == nullptr ? 0 : kyx::options::PostNewCompany(*app, Company());
    if (id == 0) {
        MessageDlg(QStringLiteral("The company could not be stored; see the error log."), mtError, mbOK);
        return;
    }
    StoreFrameValues(id);
    if (!fraOptions->SaveSettings())
        return;
    accept();
}

int TdlgWelcome::Execute()
{
    return ExecModal(*this) == QDialog::Accepted ? 1 : 2;
}
