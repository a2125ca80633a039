/*
 * Shows a settings row and a list of groups from one data module, and stores the two by different
 * routes. Typing in a settings field only sets m_settingsEdited, and PostEdits later saves the
 * fields together; a group is stored by GroupEdited as soon as its cell changes. m_filling is
 * raised around the code's own grid changes so that they are not taken for typing. The product
 * values stay behind asterisks until actPasswordExecute has run twice, first for the access code
 * and then for the product name, with AWSProductFieldTexts deciding what is shown.
 */
#include "integration/gui/ufraAWSOptions.h"

#include "admin/gui/udlgPassword.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/gui/uCustomKyxForm.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace
{
const QString kHidden(15, QLatin1Char('*'));
// Longer group names are cut to this many characters before they are stored.
constexpr int kGroupNameSize = 35;

// One field of the frame: its name, caption and the most characters typed into it. The product fields other
// than the name are never typed into; a limit there would only cut off the asterisks or the value shown.
struct FieldRowAWSOptions {
    // A pointer to member lets one loop create each edit and store it in the frame's own field.
    // Bound fields are enabled and mark the settings as edited; the others start disabled and are
    // not part of what PostEdits saves.
    QLineEdit* TfraAWSOptions::*Member;
    const char* Name;
    const char* Caption;
    int MaxLength;
    bool Bound;
};

const FieldRowAWSOptions kFields[] = {
    {&TfraAWSOptions::dbedADPLogin, "dbedADPLogin", "Login Name:", 35, true},
    {&TfraAWSOptions::dbedADPPassword, "dbedADPPassword", "Login Password:", 15, true},
    {&TfraAWSOptions::dbedHostDmsIpAddress, "dbedHostDmsIpAddress", "Host DMS IP Address:", 35, true},
    {&TfraAWSOptions::dbedTimeOut, "dbedTimeOut", "Time Out (seconds):", 4, true},
    {&TfraAWSOptions::edProductName, "edProductName", "Product Name:", 15, false},
    {&TfraAWSOptions::edProductServerName, "edProductServerName", "Product Server Name:", 0, false},
    {&TfraAWSOptions::edProductServerPassword, "edProductServerPassword", "Product Server Password:", 0, false},
    {&TfraAWSOptions::edPortNumber, "edPortNumber", "Port Number:", 0, false},
};

// Small letters become capitals as they are typed; the cursor stays where it was.
void KeepUpperCase(QLineEdit* edit)
{
    // setText does not raise textEdited, so the handler does not call itself. It does move the
    // cursor to the end, hence the saved position: typing x between A and B gives AxB with the
    // cursor at 2, and AXB gets it back at 2.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        if (text == text.toUpper())
            return;
        const int at = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(at);
    });
}

QTableWidgetItem* GroupItem(const TAWSGroup& group)
{
    auto* item = new QTableWidgetItem(group.GroupName);
    // The code travels with the cell, so a rename or delete finds its group whatever row it stands
    // in. GroupEdited and DeleteBtnClick take a code above 0 as a stored group.
    item->setData(Qt::UserRole, group.GroupCode);
    return item;
}
} // namespace

QStringList AWSProductFieldTexts(const TAWSSettingsRow& stored, const QString& typedProductName, bool accessGiven)
{
    // The comparison is exact, so a difference in case or a trailing space also hides the values.
    if (!accessGiven || typedProductName != stored.ProductName)
        return {kHidden, kHidden, kHidden, kHidden};
    // ShowProductTexts hands these out by position, so the order here must match its list of
    // fields.
    return {stored.ProductName, stored.ProductServerName, stored.ProductServerPassword, stored.PortNumber};
}

TfraAWSOptions::TfraAWSOptions(TdmdAWS& dmd, QWidget* parent) : QWidget(parent), m_data(dmd)
{
    setObjectName(QStringLiteral("fraAWSOptions"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildSettingsGroup());
    layout->addWidget(BuildGroupsGroup(), 1);
    actPassword = new QAction(this);
    actPassword->setObjectName(QStringLiteral("actPassword"));
    actPassword->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
    actPassword->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(actPassword);
    connect(actPassword, &QAction::triggered, this, [this] { actPasswordExecute(); });
    // The tables must exist before they are read, and the widgets must be built before they are
    // filled.
    m_data.VerifyTableExists();
    LoadSettings();
    LoadGroups();
}

QWidget* TfraAWSOptions::BuildSettingsGroup()
{
    auto* box = new QGroupBox(QStringLiteral("ADP Web Suite Interface Information"), this);
    auto* form = new QFormLayout(box);
    for (const FieldRowAWSOptions& row : kFields) {
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QString::fromLatin1(row.Name));
        if (row.MaxLength > 0)
            edit->setMaxLength(row.MaxLength);
        edit->setEnabled(row.Bound);
        // The member is set here, so the lines after the loop can use the fields by name.
        this->*row.Member = edit;
        form->addRow(QString::fromLatin1(row.Caption), edit);
        // textEdited comes from the user's typing only; the setText calls in LoadSettings do not
        // mark the settings as edited.
        if (row.Bound)
            connect(edit, &QLineEdit::textEdited, this, [this] { m_settingsEdited = true; });
    }
    KeepUpperCase(dbedADPLogin);
    KeepUpperCase(dbedHostDmsIpAddress);
    dbedADPPassword->setEchoMode(QLineEdit::Password);
    dbedADPPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
    // Up to four digits keeps the number at 9999 or less, and an empty field is accepted too;
    // PostEdits deals with that case.
    dbedTimeOut->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), dbedTimeOut));
    return box;
}

QWidget* TfraAWSOptions::BuildGroupsGroup()
{
    auto* box = new QGroupBox(QStringLiteral(" Define ADP Web Suite Groups"), this);
    AdpGroupsDisplayGrid = new QTableWidget(0, 1, box);
    AdpGroupsDisplayGrid->setObjectName(QStringLiteral("AdpGroupsDisplayGrid"));
    AdpGroupsDisplayGrid->setHorizontalHeaderLabels({QStringLiteral("Group Name")});
    AdpGroupsDisplayGrid->horizontalHeader()->setStretchLastSection(true);
    AddBtn = new QPushButton(QStringLiteral("&Add"), box);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    DeleteBtn = new QPushButton(QStringLiteral("&Delete"), box);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(AddBtn);
    buttons->addWidget(DeleteBtn);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(AdpGroupsDisplayGrid, 1);
    layout->addLayout(buttons);
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    // cellChanged is raised by changes made in code as well as by typing, so code that touches the
    // grid has to raise m_filling first.
    connect(AdpGroupsDisplayGrid, &QTableWidget::cellChanged, this, [this](int r, int c) { GroupEdited(r, c); });
    return box;
}

void TfraAWSOptions::LoadSettings()
{
    const TAWSSettingsRow stored = m_data.Settings();
    dbedADPLogin->setText(stored.LoginName);
    dbedADPPassword->setText(stored.LoginPassword);
    dbedHostDmsIpAddress->setText(stored.HostDmsIpAddress);
    dbedTimeOut->setText(QString::number(stored.TimeOut));
    ShowProductTexts(AWSProductFieldTexts(stored, QString(), false));
    m_settingsEdited = false;
}

void TfraAWSOptions::LoadGroups()
{
    // Without this, placing each loaded group in the grid would send it through GroupEdited and
    // rename it to its own name.
    m_filling = true;
    AdpGroupsDisplayGrid->setRowCount(0);
    for (const TAWSGroup& group : m_data.Groups()) {
        const int at = AdpGroupsDisplayGrid->rowCount();
        AdpGroupsDisplayGrid->insertRow(at);
        AdpGroupsDisplayGrid->setItem(at, 0, GroupItem(group));
    }
    m_filling = false;
}

void TfraAWSOptions::ShowProductTexts(const QStringList& texts)
{
    const QList<QLineEdit*> fields{edProductName, edProductServerName, edProductServerPassword, edPortNumber};
    for (int i = 0; i < fields.size(); ++i)
        fields.at(i)->setText(texts.at(i));
}

void TfraAWSOptions::PostEdits()
{
    // Moving off the current cell hands a name still in its editor to the grid, which stores it.
    AdpGroupsDisplayGrid->setCurrentIndex(QModelIndex());
    // Tested only after the grid step above, so a group name still being typed is stored even when
    // no settings field was touched.
    if (!m_settingsEdited)
        return;
    // The row is read again so that what others changed in its other fields meanwhile is kept.
    TAWSSettingsRow row = m_data.Settings();
    row.LoginName = dbedADPLogin->text();
    row.LoginPassword = dbedADPPassword->text();
    row.HostDmsIpAddress = dbedHostDmsIpAddress->text();
    // An emptied time-out means the usual wait, not none at all.
    row.TimeOut = dbedTimeOut->text().isEmpty() ? TAWSSettingsRow().TimeOut : dbedTimeOut->text().toInt();
    m_data.SaveSettings(row);
    // Cleared only after the save has returned; if SaveSettings throws, the edits still count as
    // unsaved.
    m_settingsEdited = false;
}

void TfraAWSOptions::GroupEdited(int row, int column)
{
    if (m_filling || column != 0)
        return;
    QTableWidgetItem* item = AdpGroupsDisplayGrid->item(row, 0);
    const QString name = item->text().trimmed().left(kGroupNameSize);
    const qint64 code = item->data(Qt::UserRole).toLongLong();
    try {
        // A coded group is renamed. A row without a code is added once it has a name, and its new
        // code is kept in the cell so that the next edit renames it instead of adding it twice. A
        // blank row without a code stores nothing.
        if (code > 0) {
            m_data.RenameGroup(code, name);
        } else if (!name.isEmpty()) {
            const qint64 added = m_data.AddGroup(name);
            // Changing the item's data raises cellChanged again, which would call this method from
            // within itself.
            m_filling = true;
            item->setData(Qt::UserRole, added);
            m_filling = false;
        }
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        // The typed text stays in the cell after a failure, so the user can correct it and try
        // again.
        return;
    }
    // The cell is made to show what was stored: a name typed with spaces around it, such as "
    // North ", becomes "North".
    if (name != item->text()) {
        m_filling = true;
        item->setText(name);
        m_filling = false;
    }
}

void TfraAWSOptions::AddBtnClick()
{
    // The new row is stored once it has a name; one left empty is dropped with the frame.
    m_filling = true;
    const int at = AdpGroupsDisplayGrid->rowCount();
    AdpGroupsDisplayGrid->insertRow(at);
    AdpGroupsDisplayGrid->setItem(at, 0, GroupItem(TAWSGroup{}));
    m_filling = false;
    // The flag is already down here, so a name that this move hands over from another cell's
    // editor is still stored.
    AdpGroupsDisplayGrid->setCurrentCell(at, 0);
    AdpGroupsDisplayGrid->setFocus();
}

void TfraAWSOptions::DeleteBtnClick()
{
    const int row = AdpGroupsDisplayGrid->currentRow();
    // currentRow is -1 when no cell is current, for example in an empty grid.
    if (row < 0)
        return;
    if (MessageDlg(QStringLiteral("Delete Group?"), mtConfirmation, mbOKCancel) != mrOk)
        return;
    const qint64 code = AdpGroupsDisplayGrid->item(row, 0)->data(Qt::UserRole).toLongLong();
    try {
        // A row that was never stored has nothing to delete in the table and is only taken out of
        // the grid. For a stored one the table comes first, so a failed delete leaves the row on
        // screen.
        if (code > 0)
            m_data.DeleteGroup(code);
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("There was an error deleting this group.%1%2.")
                       .arg(QStringLiteral("\r"), QString::fromUtf8(e.what())),
                   mtError, mbOK);
        return;
    }
    m_filling = true;
    AdpGroupsDisplayGrid->removeRow(row);
    m_filling = false;
}

void TfraAWSOptions::actPasswordExecute()
{
    // Whether the product name field is enabled tells the two presses apart: disabled means the
    // access code is still to be asked for, enabled means a name is waiting to be compared.
    if (!edProductName->isEnabled()) {
        // The product values are the vendor's secrets: only support, with the code of the day, may see them.
        const IKyxForm* form = KyxFormOf(this);
        TCustomKYXApplication* app = form != nullptr ? form->KyxCore().Application() : nullptr;
        const QString state = app != nullptr ? app->StateCode() : QString();
        if (OpenPasswordDialog(state, this) != 1) {
            ShowProductTexts(AWSProductFieldTexts(TAWSSettingsRow(), QString(), false));
            return;
        }
        edProductName->clear();
        edProductName->setEnabled(true);
        edProductName->setFocus();
        return;
    }
    const QString typed = edProductName->text();
    // Disabling the field ends the round whatever the result, so another try, or another look,
    // starts with the access code again. The stored row is read afresh for the comparison.
    edProductName->setEnabled(false);
    ShowProductTexts(AWSProductFieldTexts(m_data.Settings(), typed, true));
}
