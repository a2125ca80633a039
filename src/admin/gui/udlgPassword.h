#pragma once
// The support access-code dialog "Password Entry": it lets a guarded command go on only when the code of the
// day is typed (see admin/session/AccessCode.h).
#include "admin/session/AccessCode.h"
#include "framework/gui/uCustomDialog.h"

#include <QDate>

class QLineEdit;
class QPushButton;

class TPasswordDialogForm : public TCustomDialogForm
{
public:
    explicit TPasswordDialogForm(QWidget* parent = nullptr);

    QLineEdit* UserID() const { return m_userId; }
    QLineEdit* Password() const { return m_password; }
    QPushButton* OKBtn() const { return m_ok; }
    QPushButton* CancelBtn() const { return m_cancel; }

    // The key and the day the code is checked against (the stored support key and today by default).
    void SetSupportKey(const QByteArray& key) { m_key = key; }
    void SetToday(const QDate& day) { m_today = day; }
    // Empties the code and puts the stored user id in; the cursor goes to the code when there is one.
    void Prepare(const QString& storedUserId);

protected:
    // The derivation of the code: the alternate one for the user id "QWZJ", else the standard one.
    virtual TAccessVariant Variant() const;

private:
    void BuildPasswordEdits();
    void BuildPasswordButtons();
    void LayPassword();
    void ConnectPassword();
    void UpdateOk();
    void Accept();

    QLineEdit* m_userId = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QByteArray m_key;
    QDate m_today;
};

// The "CA" form: its own derivation of the code.
class TCAPasswordDialogForm : public TPasswordDialogForm
{
public:
    using TPasswordDialogForm::TPasswordDialogForm;

protected:
    TAccessVariant Variant() const override { return TAccessVariant::CA; }
};

// Shows the dialog of the state's variant; 1 when the code of the day was typed, 2 when cancelled.
int OpenPasswordDialog(const QString& stateCode, QWidget* parent = nullptr);
