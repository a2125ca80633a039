/*
 * Asks for a template's name and deal type, and keeps Done disabled until both are given. The
 * constructor creates the controls, lays them out and only then connects them, because the later
 * steps use the pointers the earlier ones set. The answers live in the controls alone: the getters
 * read them from there, and UpdateDone uses the same getters, so the button follows exactly what a
 * caller would receive.
 */
#include "screens/maint/udlgNewDefault.h"

#include "screens/rules/DefaultMaintRules.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
// A template name is kept in capitals, as the registration screen saves one.
class TUpperEdit : public QLineEdit
{
public:
    explicit TUpperEdit(QWidget* parent) : QLineEdit(parent)
    {
        // textEdited comes from typing and not from setText, so the setText below does not call
        // this handler again. Text set from code is not capitalised here either.
        connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
            // setText moves the cursor to the end. Typing x after the B of ABCD leaves the cursor
            // at 3, and restoring it lets the clerk go on typing in the middle.
            const int at = cursorPosition();
            setText(text.toUpper());
            setCursorPosition(at);
        });
    }
};
} // namespace

TfrmNewDefault::TfrmNewDefault(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmNewDefault"));
    setWindowTitle(QStringLiteral("New Template"));
    QLabel* nameLabel = BuildTemplateName();
    BuildDealTypes();
    btnDone = new QPushButton(QStringLiteral("&Done"), this);
    btnDone->setObjectName(QStringLiteral("btnDone"));
    btnDone->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    LayNewTemplate(nameLabel);

    connect(btnDone, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtDefaultName, &QLineEdit::textChanged, this, [this] { UpdateDone(); });
    // idClicked follows a click, not a setChecked from code, so whoever checks a button in code
    // calls UpdateDone as well.
    connect(m_types, &QButtonGroup::idClicked, this, [this] { UpdateDone(); });
    // A new template starts as the first deal type.
    m_types->buttons().constFirst()->setChecked(true);
    UpdateDone();
}

QLabel* TfrmNewDefault::BuildTemplateName()
{
    auto* nameLabel = new QLabel(QStringLiteral("Template Name:"), this);
    edtDefaultName = new TUpperEdit(this);
    edtDefaultName->setObjectName(QStringLiteral("edtDefaultName"));
    edtDefaultName->setMaxLength(40); // the width of DefaultName
    nameLabel->setBuddy(edtDefaultName);
    return nameLabel;
}

// One radio button per deal type a template can be for.
void TfrmNewDefault::BuildDealTypes()
{
    dbgDealType = new QGroupBox(QStringLiteral(" Deal Type "), this);
    dbgDealType->setObjectName(QStringLiteral("dbgDealType"));
    auto* typesLayout = new QVBoxLayout(dbgDealType);
    m_types = new QButtonGroup(this);
    int id = 0;
    for (const TTemplateDealType& t : TemplateDealTypes()) {
        auto* button = new QRadioButton(QString::fromLatin1(t.Caption), dbgDealType);
        button->setObjectName(QStringLiteral("rbDealType") + QString::fromLatin1(t.Code));
        // DealType reads the code from this property, so the order of the buttons and their ids
        // carry no meaning.
        button->setProperty("code", QString::fromLatin1(t.Code));
        m_types->addButton(button, id++);
        typesLayout->addWidget(button);
    }
}

void TfrmNewDefault::LayNewTemplate(QLabel* nameLabel)
{
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(edtDefaultName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnDone);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(dbgDealType);
    layout->addLayout(buttons);
}

// The setText passes through textChanged and so refreshes Done. Text beyond the edit's maximum
// length is cut off.
void TfrmNewDefault::SetDefaultName(const QString& name)
{
    edtDefaultName->setText(name.toUpper());
}

QString TfrmNewDefault::DefaultName() const
{
    // A name of blanks alone counts as empty and leaves Done disabled.
    return edtDefaultName->text().trimmed();
}

QString TfrmNewDefault::DealType() const
{
    const QAbstractButton* chosen = m_types->checkedButton();
    return chosen != nullptr ? chosen->property("code").toString() : QString();
}

void TfrmNewDefault::SetDealType(const QString& code)
{
    // The group is exclusive: unchecking the checked button has no effect, and checking another
    // releases it. A code that no button carries therefore leaves the earlier choice standing.
    for (QAbstractButton* b : m_types->buttons())
        b->setChecked(b->property("code").toString() == code);
    UpdateDone();
}

void TfrmNewDefault::showEvent(QShowEvent* event)
{
    // The clerk starts with the name.
    QDialog::showEvent(event);
    edtDefaultName->setFocus();
}

// Done stores the template: it needs a name and a deal type.
void TfrmNewDefault::UpdateDone()
{
    btnDone->setEnabled(!DefaultName().isEmpty() && !DealType().isEmpty());
}
