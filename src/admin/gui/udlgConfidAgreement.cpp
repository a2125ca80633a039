/*
 * Leads the clerk through the agreement by enabling one control after another. A long enough name
 * enables the link, following the link locks the name and enables "I Agree", and that button asks
 * for a confirmation before the name is kept. AskConfidAgreement runs the form and turns its
 * result and the accept flag into a name or nullopt.
 */
#include "admin/gui/udlgConfidAgreement.h"

#include "platform/ui/DialogService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

QLabel* Text(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The build calls add to the layout in the order seen on screen. They also create the controls
// connected below, so they must come first.
TfrmUserConfidentialAgreement::TfrmUserConfidentialAgreement(ShowTerms showTerms, QWidget* parent)
    : QDialog(parent), m_showTerms(std::move(showTerms))
{
    setObjectName(QStringLiteral("frmUserConfidentialAgreement"));
    setWindowTitle(QStringLiteral("User Confidentiality Agreement"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text(QStringLiteral("PennDot requires that each year users must review and accept the "
                                          "Confidentiality \nPolicies (MV-751).  You have 30 days to agree to the "
                                          "terms below."),
                           this));
    BuildAgreementName(*layout);
    BuildAgreementTerms(*layout);
    layout->addWidget(Text(QStringLiteral("Press 'I Agree' button to continue."), this));
    layout->addWidget(Text(QStringLiteral("OR"), this));
    layout->addWidget(Text(QStringLiteral("If you hit Cancel you will be prompted again upon login."), this));
    QPushButton* cancel = BuildAgreementButtons(*layout);
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = m_name->cursorPosition();
        // Replacing the text moves the cursor to the end, hence the restore. setText does not emit
        // textEdited, so the handler does not call itself.
        m_name->setText(text.toUpper());
        m_name->setCursorPosition(cursor);
        UpdateLink();
    });
    connect(m_viewTerms, &QPushButton::clicked, this, [this] { ViewTerms(); });
    connect(m_accept, &QPushButton::clicked, this, [this] { Agree(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmUserConfidentialAgreement::BuildAgreementName(QVBoxLayout& layout)
{
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Enter User Name (First Last): "), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtUserName"));
    m_name->setMaxLength(30);
    nameRow->addWidget(m_name);
    layout.addLayout(nameRow);
}

// The link to the terms, and the panel that shows them once followed.
void TfrmUserConfidentialAgreement::BuildAgreementTerms(QVBoxLayout& layout)
{
    m_viewTerms = new QPushButton(QStringLiteral("READ THE TERMS"), this);
    m_viewTerms->setObjectName(QStringLiteral("lblViewUA"));
    m_viewTerms->setFlat(true);
    m_viewTerms->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    // Disabled at first; UpdateLink decides again after each edit of the name.
    m_viewTerms->setEnabled(false);
    layout.addWidget(m_viewTerms);
    layout.addWidget(Text(QStringLiteral("Click READ THE TERMS to view Agreement; Please Print, Sign and Keep for "
                                         "your Records."),
                          this));
    // Hidden until the terms are asked for. Its stretch of 1 gives it the height gained when the
    // form grows.
    m_terms = new QWidget(this);
    m_terms->setObjectName(QStringLiteral("pnlTerms"));
    m_terms->hide();
    layout.addWidget(m_terms, 1);
}

QPushButton* TfrmUserConfidentialAgreement::BuildAgreementButtons(QVBoxLayout& layout)
{
    auto* buttons = new QHBoxLayout;
    m_accept = new QPushButton(QStringLiteral("I Agree"), this);
    m_accept->setObjectName(QStringLiteral("btnAccept"));
    // ViewTerms is the one place that enables this button, so agreeing without following the link
    // is not possible.
    m_accept->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(cancel);
    layout.addLayout(buttons);
    // Cancel is needed just once, for its connection, so it is returned and not kept as a member.
    return cancel;
}

void TfrmUserConfidentialAgreement::UpdateLink()
{
    // At least five characters, spaces included: "ANN B" enables the link, "ANN" does not.
    m_viewTerms->setEnabled(m_name->text().size() > 4);
}

void TfrmUserConfidentialAgreement::ViewTerms()
{
    // Locked before the terms are shown, so the name handed to the printout is the one Agree later
    // keeps. With no more edits UpdateLink does not run again, and the link stays usable for
    // another look.
    m_name->setEnabled(false);
    m_terms->show();
    // Grows the form but never shrinks it: 600 by 400 becomes 900 by 750, while a width of 1000
    // stays. This precedes the callback, so the panel is already shown when the printout is
    // docked.
    resize(qMax(width(), 900), qMax(height(), 750));
    if (m_showTerms)
        m_showTerms(m_name->text(), m_terms);
    m_termsViewed = true;
    m_viewTerms->setStyleSheet(QStringLiteral("color: maroon; text-decoration: underline;"));
    m_accept->setEnabled(true);
}

void TfrmUserConfidentialAgreement::Agree()
{
    if (MessageDlg(QStringLiteral("You have accepted the terms of this agreement.\nIs that Correct?"), mtInformation,
                   mbYesNo) == mrYes) {
        m_acceptStatus = true;
        m_userName = m_name->text();
    }
    // Runs after Yes and No alike, so the dialog result alone does not prove consent; after No the
    // accept flag is still false.
    accept();
}

std::optional<QString> AskConfidAgreement(TfrmUserConfidentialAgreement::ShowTerms showTerms, QWidget* parent)
{
    TfrmUserConfidentialAgreement form(std::move(showTerms), parent);
    // Both conditions count: Cancel fails the first, and "I Agree" answered with No fails the
    // second. The name is returned by value, so it outlives the form, which is destroyed on
    // return.
    if (ExecModal(form) == QDialog::Accepted && form.AcceptStatus())
        return form.UserName();
    return std::nullopt;
}
