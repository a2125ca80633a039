/*
 * Runs a settings page for one accounting interface row, ADP or R&R, over a data module it is
 * given. The constructor opens the table, builds the controls and calls ReadRow, which fills them
 * from m_row. A field left or a choice made goes through Write, which updates the table, notes the
 * change and reads the row back. When focus moves out of the frame, Leave stamps the version, does
 * the follow-up work on the template header and refreshes the enabled state; Send, Recover and the
 * posting-template editor call it first as well. On the ADP page a shortcut uncovers the product
 * values for a limited time.
 */
#include "integration/gui/ufraAIOptions.h"

#include "integration/AIOptionsRules.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace kyx::ai;

namespace
{

const QString kCovered(15, QLatin1Char('*'));
// 30000 ms, so uncovered product values go back behind asterisks after 30 seconds.
constexpr int kRevealMs = 30000;

// Describes one text field tied to a table column: field is the column and name the object name. A
// maxLength of 0 sets no limit, and a row with enabled false is shown but cannot be typed into.
struct FieldRow {
    const char* field;
    const char* name;
    const char* caption;
    int maxLength;
    bool password, enabled;
};

const FieldRow kAdpFields[] = {
    {"UserID", "dbedADPUserID", "User ID:", 0, false, true},
    {"LoginName", "dbedADPLogin", "User Name:", 0, false, true},
    {"LoginPassword", "dbedADPPassword", "Login Password:", 0, true, true},
    {"HostDmsIpAddress", "dbedHostDmsIpAddress", "Host DMS IP Address:", 0, false, true},
    {"TimeOut", "dbedTimeOut", "Time Out (seconds):", 4, false, true},
    {"GroupName", "dbedADPGroupName", "Group Name:", 0, false, true},
};
const FieldRow kRrFields[] = {
    {"ProcSysID", "dbedProcSysID", "System Identifier:", 25, false, true},
    {"HostDmsIpAddress", "dbedHostDmsIpAddress", "Host DMS IP Address:", 0, false, true},
    {"PortNumber", "dbedPortNumber", "Port Number:", 0, false, true},
    {"ScriptName", "dbedScriptName", "Script Name:", 0, false, true},
    {"TimeOut", "dbedTimeOut", "Time Out (seconds):", 4, false, true},
    {"LoginName", "dbedRRUserID", "User ID:", 0, false, true},
    {"LoginPassword", "dbedRRPassword", "Login Password:", 0, true, true},
    {"BranchNo", "dbedBranchNo", "Branch Number:", 15, false, true},
    {"OrigSysID", "dbedOrigSysID", "Origin Identifier:", 0, false, false},
    {"TransOptType", "dbedTransactionOperationType", "Transaction Operation Type:", 0, false, false},
    {"ClientID", "dbedCreatedBy", "Created By:", 0, false, false},
    {"VCFlag", "dbedVCFlag", "VC Flag:", 0, false, false},
};

QComboBox* Choices(const char* name, const QStringList& items)
{
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    // No entry is chosen yet; ReadRow later selects the one that matches the stored code.
    box->setCurrentIndex(-1);
    return box;
}

} // namespace

// The table must be open and the controls built before ReadRow runs, because it walks m_edits and
// takes cbGeneratePosting as present. The data module is held by reference and must outlive the
// frame.
TfraAIOptions::TfraAIOptions(Kind kind, TdmdAI& dmd, TAIOptionsLinks links, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_data(dmd), m_links(std::move(links))
{
    setObjectName(kind == Kind::Adp ? QStringLiteral("fraAdpAIOptions") : QStringLiteral("fraRrAIOptions"));
    m_data.Open(Table());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildFields());
    layout->addWidget(BuildTemplates());
    layout->addStretch(1);
    ReadRow();
    // Only the ADP frame gets the shortcut and the timer. On the R&R frame m_hideTimer stays null,
    // which is why ToggleProductValues returns early there.
    if (kind == Kind::Adp) {
        auto* reveal = new QAction(this);
        reveal->setObjectName(QStringLiteral("actShowProduct"));
        reveal->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
        reveal->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(reveal);
        connect(reveal, &QAction::triggered, this, [this] { ToggleProductValues(); });
        m_hideTimer = new QTimer(this);
        m_hideTimer->setSingleShot(true);
        m_hideTimer->setInterval(kRevealMs);
        connect(m_hideTimer, &QTimer::timeout, this, [this] { CoverProductValues(); });
    }
    // Moving between two fields of the frame does not count as leaving; focus must go from inside
    // to outside, or to no widget at all. Qt sends the focus-out event before this signal, so
    // EditLeft has already written the last field when Leave looks at m_changed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old != nullptr && isAncestorOf(old) && (now == nullptr || !isAncestorOf(now)))
            Leave();
    });
}

TfraAIOptions::~TfraAIOptions() = default;

QString TfraAIOptions::Table() const
{
    return m_kind == Kind::Adp ? TdmdAI::AdpAcctgIntrfc : TdmdAI::RrAcctgIntrfc;
}

// Searches by column name, not by object name. Columns shown in a combo box and the ADP product
// values are not in m_edits, so asking for them gives nullptr.
QLineEdit* TfraAIOptions::Edit(const QString& field) const
{
    for (const auto& [name, edit] : m_edits)
        if (name == field)
            return edit;
    return nullptr;
}

QWidget* TfraAIOptions::BuildFields()
{
    const bool adp = m_kind == Kind::Adp;
    // A group box title takes a single ampersand as a shortcut mark, so it is doubled to show as
    // one.
    auto* group = new QGroupBox(adp ? QStringLiteral("ADP Accounting Interface Information")
                                    : QStringLiteral("R&&R Accounting Interface Information"));
    auto* form = new QFormLayout(group);
    const auto addEdits = [this, form](const FieldRow* begin, const FieldRow* end) {
        for (const FieldRow* f = begin; f != end; ++f) {
            auto* edit = new QLineEdit;
            edit->setObjectName(QLatin1String(f->name));
            if (f->maxLength > 0)
                edit->setMaxLength(f->maxLength);
            edit->setEchoMode(f->password ? QLineEdit::Password : QLineEdit::Normal);
            edit->setEnabled(f->enabled);
            // The column name is copied into its own string, and the handler captures that copy,
            // because the handler runs long after this loop has ended.
            const QString field = QLatin1String(f->field);
            connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] { EditLeft(edit, field); });
            m_edits.append({field, edit});
            form->addRow(QLatin1String(f->caption), edit);
        }
    };
    if (adp) {
        addEdits(std::begin(kAdpFields), std::end(kAdpFields));
        AddPostingOptionChoice(*form);
    } else {
        AddTransactionCodeChoice(*form);
        addEdits(std::begin(kRrFields), std::end(kRrFields));
    }
    AddGeneratePostingChoice(*form);
    if (adp)
        AddProductFields(*form);
    return group;
}

void TfraAIOptions::AddPostingOptionChoice(QFormLayout& form)
{
    cbPostingOption = Choices("cbPostingOption", PostingOptionChoices());
    form.addRow(QStringLiteral("Posting Option:"), cbPostingOption);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so filling
    // the box in ReadRow writes nothing back.
    connect(cbPostingOption, &QComboBox::activated, this,
            [this](int i) { Write(QStringLiteral("PostingOption"), PostingOptionCode(i)); });
}

void TfraAIOptions::AddTransactionCodeChoice(QFormLayout& form)
{
    cbTransactionCode = Choices("cbTransactionCode", TransCodeChoices());
    form.addRow(QStringLiteral("Transaction Code:"), cbTransactionCode);
    connect(cbTransactionCode, &QComboBox::activated, this, [this](int i) {
        // Compared before Write, because Write reads the row again and m_row would then already
        // hold the new code. The mark is not taken back when the user returns to the first code:
        // going from A to B and back to A still leaves it set for Leave.
        if (TransCodeCode(i) != m_row.Text(QStringLiteral("TransCode")).trimmed())
            m_transCodeChanged = true;
        Write(QStringLiteral("TransCode"), TransCodeCode(i));
    });
}

void TfraAIOptions::AddGeneratePostingChoice(QFormLayout& form)
{
    cbGeneratePosting = Choices("cbGeneratePosting", PostingTriggerChoices());
    form.addRow(QStringLiteral("Generate Posting:"), cbGeneratePosting);
    connect(cbGeneratePosting, &QComboBox::activated, this,
            [this](int i) { Write(QStringLiteral("PostingTrigger"), PostingTriggerCode(i)); });
}

// The product values stay covered until the access code is given.
void TfraAIOptions::AddProductFields(QFormLayout& form)
{
    // Each entry pairs the member to fill with its object name; captions below is matched to it by
    // position, so both must keep the same order.
    const std::pair<QLineEdit**, const char*> product[] = {{&edProductName, "edProductName"},
                                                           {&edProductServerName, "edProductServerName"},
                                                           {&edProductServerPassword, "edProductServerPassword"},
                                                           {&edPortNumber, "edPortNumber"}};
    const char* captions[] = {"Product Name:", "Product Server Name:", "Product Server Password:", "Port Number:"};
    for (int i = 0; i < 4; ++i) {
        // These edits hold asterisks as plain text and stay out of m_edits, so ReadRow does not
        // put the real values into them and nothing typed or shown here is written back.
        auto* edit = new QLineEdit(QString(14, QLatin1Char('*')));
        edit->setObjectName(QLatin1String(product[i].second));
        edit->setEnabled(false);
        *product[i].first = edit;
        form.addRow(QLatin1String(captions[i]), edit);
    }
}

QWidget* TfraAIOptions::BuildTemplates()
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    auto* group = new QGroupBox(QStringLiteral("Define Posting Templates"));
    auto* inner = new QHBoxLayout(group);
    rbDefinitions = new QRadioButton(QStringLiteral("Posting Template Definitions"));
    rbDefinitions->setObjectName(QStringLiteral("rbDefinitions"));
    rbTemplate = new QRadioButton(QStringLiteral("Posting Template"));
    rbTemplate->setObjectName(QStringLiteral("rbTemplate"));
    btnUpdate = new QPushButton(QStringLiteral("&Update"));
    btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    btnUpdate->setEnabled(false);
    inner->addWidget(rbDefinitions);
    inner->addWidget(rbTemplate);
    inner->addWidget(btnUpdate);
    // Update stays disabled until one of the two buttons is clicked, which lets Update() take "not
    // definitions" to mean the posting template.
    for (QRadioButton* r : {rbDefinitions, rbTemplate})
        connect(r, &QRadioButton::clicked, btnUpdate, [this] { btnUpdate->setEnabled(true); });
    btnSend = new QPushButton(QStringLiteral("&Send"));
    btnSend->setObjectName(QStringLiteral("btnSend"));
    btnRecover = new QPushButton(QStringLiteral("&Recover"));
    btnRecover->setObjectName(QStringLiteral("btnRecover"));
    connect(btnUpdate, &QPushButton::clicked, this, [this] { Update(); });
    connect(btnSend, &QPushButton::clicked, this, [this] { Send(); });
    connect(btnRecover, &QPushButton::clicked, this, [this] { Recover(); });
    row->addWidget(group, 1);
    row->addWidget(btnSend);
    row->addWidget(btnRecover);
    return box;
}

void TfraAIOptions::ReadRow()
{
    const QList<TAIRow> rows = m_data.Rows(Table());
    // With an empty table, value(0) gives a default-built row instead of reading past the end.
    m_row = rows.value(0);
    // While this is set, Write and EditLeft return at once, so filling the controls cannot be
    // taken for an edit.
    m_filling = true;
    for (const auto& [field, edit] : m_edits)
        edit->setText(m_data.IsPasswordColumn(Table(), field) ? m_data.ClearPassword(m_row.Value(field))
                                                               : m_row.Text(field));
    if (cbPostingOption != nullptr)
        cbPostingOption->setCurrentIndex(PostingOptionIndex(m_row.Text(QStringLiteral("PostingOption"))));
    if (cbTransactionCode != nullptr)
        cbTransactionCode->setCurrentIndex(TransCodeIndex(m_row.Text(QStringLiteral("TransCode"))));
    cbGeneratePosting->setCurrentIndex(PostingTriggerIndex(m_row.Text(QStringLiteral("PostingTrigger"))));
    m_filling = false;
}

void TfraAIOptions::Write(const QString& field, const QVariant& value)
{
    // A RowId of 0 means there is no stored row to update, so the value is dropped.
    if (m_filling || m_row.RowId == 0)
        return;
    m_data.Update(Table(), m_row.RowId, {{field, value}});
    m_changed = true;
    // Reading back makes m_row and the controls show what the table now holds, and later
    // comparisons in EditLeft are made against that.
    ReadRow();
}

void TfraAIOptions::EditLeft(QLineEdit* edit, const QString& field)
{
    if (m_filling)
        return;
    QString text = edit->text();
    // Refused text stays in the field with focus returned to it, so the user can correct it; the
    // table and m_row keep the old value.
    if (!ExchangeTextAllowed(text)) {
        MessageDlg(kExchangeCharsRefused, mtError, mbOK);
        edit->setFocus();
        return;
    }
    if (m_kind == Kind::Adp && field == QLatin1String("LoginName"))
        text = AdpLoginNameOnLeave(text);
    const QString stored = m_data.IsPasswordColumn(Table(), field) ? m_data.ClearPassword(m_row.Value(field))
                                                                    : m_row.Text(field);
    // Only a real difference is written. Tabbing through a field that holds 30 and still holds 30
    // leaves m_changed alone, so Leave does not stamp a new version. The other branch still puts
    // back the text, since AdpLoginNameOnLeave may have altered it.
    if (text != stored)
        Write(field, text);
    else
        edit->setText(text);
}

void TfraAIOptions::Leave()
{
    // Several writes made during one visit share a single version stamp, and leaving again without
    // a change adds none.
    if (m_changed) {
        m_data.UpdateVersion(Table());
        m_changed = false;
    }
    // The mark falls only when the rule says the fields are to be cleared; otherwise it stays set
    // for the next Leave. It also falls when there is no header row, as there is then nothing to
    // clear.
    if (m_kind == Kind::Rr &&
        ClearsCashDisbursementFields(m_transCodeChanged, m_row.Text(QStringLiteral("TransCode")))) {
        m_data.Open(TdmdAI::AIPostTmpltHdr);
        const QList<TAIRow> header = m_data.Rows(TdmdAI::AIPostTmpltHdr);
        if (!header.isEmpty()) {
            m_data.Update(TdmdAI::AIPostTmpltHdr, header.first().RowId,
                          {{QStringLiteral("BankCode"), QString()},
                           {QStringLiteral("JournalNo"), QString()},
                           {QStringLiteral("VendorNo"), QString()}});
            m_data.UpdateVersion(TdmdAI::AIPostTmpltHdr);
        }
        m_transCodeChanged = false;
    }
    // The enabled state is worked out before the callback, which relies on it to show or hide the
    // button.
    m_data.SetEnabled();
    if (m_links.refreshAccountingButton)
        m_links.refreshAccountingButton();
}

void TfraAIOptions::ToggleProductValues()
{
    if (edProductName == nullptr)
        return;
    // A second press covers the values at once, without asking for the code again.
    if (m_revealed) {
        CoverProductValues();
        return;
    }
    // The server password is a secret of the product: shown only to support, with the code of the day.
    if (!m_links.askAccessCode || !m_links.askAccessCode())
        return;
    edProductName->setText(m_row.Text(QStringLiteral("ProductName")));
    edProductServerName->setText(m_row.Text(QStringLiteral("ProductServerName")));
    edProductServerPassword->setText(m_data.ClearPassword(m_row.Value(QStringLiteral("ProductServerPassword"))));
    edPortNumber->setText(m_row.Text(QStringLiteral("PortNumber")));
    m_revealed = true;
    m_hideTimer->start();
}

void TfraAIOptions::CoverProductValues()
{
    // This is reached by the shortcut as well as by the timeout. Stopping the timer means that
    // values covered by hand after 10 seconds leave no timeout pending for the other 20.
    m_hideTimer->stop();
    m_revealed = false;
    for (QLineEdit* e : {edProductName, edProductServerName, edProductServerPassword, edPortNumber})
        e->setText(kCovered);
}

void TfraAIOptions::Send()
{
    if (MessageDlg(kSendQuestion, mtConfirmation, mbYesNo) != mrYes)
        return;
    // Pending version stamps and header changes must be in the tables before the run starts.
    Leave();
    if (m_links.run)
        m_links.run(aiSend);
}

void TfraAIOptions::Recover()
{
    if (MessageDlg(kRecoverQuestion, mtConfirmation, mbYesNo) != mrYes)
        return;
    Leave();
    if (m_links.run)
        m_links.run(aiRestore);
    // The run may have replaced the row, so the controls and m_row are filled afresh afterwards.
    ReadRow();
}

void TfraAIOptions::Update()
{
    // The definitions editor opens without the access code; the posting template needs it, and
    // there Leave also runs before the editor opens.
    if (rbDefinitions->isChecked()) {
        if (m_links.openEditor)
            m_links.openEditor(true);
        return;
    }
    if (!m_links.askAccessCode || !m_links.askAccessCode())
        return;
    Leave();
    if (m_links.openEditor)
        m_links.openEditor(false);
}
