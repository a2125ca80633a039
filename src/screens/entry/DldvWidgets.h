#pragma once
// Small pieces the verification and power-of-attorney windows share: the calendar button beside a date edit,
// the light-yellow colour of an empty input field, and the state list.
#include <QToolButton>

class QComboBox;
class QLineEdit;
class QWidget;
namespace kyx::db
{
class Session;
}

// "..." beside a date edit: a calendar whose chosen date is written into the edit as MMDDYYYY.
class TDatePickerButton : public QToolButton
{
    Q_OBJECT
public:
    TDatePickerButton(QLineEdit* target, const QString& name, QWidget* parent = nullptr);

private:
    QLineEdit* m_target;
};

namespace dldvui
{
// Colours the field light yellow while it is empty, now and on every change.
void MarkWhileEmpty(QLineEdit* edit);
void MarkWhileEmpty(QComboBox* combo);
// Fills the list with the state items; selects the code's item (none when the code is not in the list).
void FillStates(QComboBox* combo, kyx::db::Session* session, bool withSpecial, const QString& code);
QString SelectedStateCode(const QComboBox* combo);
// A value without the characters that separate the power-of-attorney records.
void RefuseSeparators(QLineEdit* edit);
} // namespace dldvui
