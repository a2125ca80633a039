/*
 * Provides small helpers for entry windows: a calendar button that writes into a date edit,
 * colouring of empty fields, filling and reading the state list, and a filter on typed characters.
 * They work on widgets the caller owns and keep no state of their own beyond the button's target.
 */
#include "screens/entry/DldvWidgets.h"

#include "screens/rules/DldvLookups.h"
#include "screens/rules/DldvPoaData.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QWidgetAction>

namespace
{
const QString kEmptyStyle = QStringLiteral("background-color: rgb(255, 255, 183);");

// Slashes are dropped first, so a date mask with nothing typed in it, such as "  /  /  ", counts
// as empty.
bool blank(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('/'));
    return t.trimmed().isEmpty();
}
} // namespace

TDatePickerButton::TDatePickerButton(QLineEdit* target, const QString& name, QWidget* parent)
    : QToolButton(parent), m_target(target)
{
    setObjectName(name);
    setText(QStringLiteral("..."));
    // Clicking the button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    auto* menu = new QMenu(this);
    auto* calendar = new QCalendarWidget(menu);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(calendar);
    menu->addAction(action);
    setMenu(menu);
    setPopupMode(QToolButton::InstantPopup);
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }")); // room for the "..."
    connect(calendar, &QCalendarWidget::clicked, this, [this, menu](const QDate& date) {
        // 5 March 2024 is written as "03052024". setText clears the modified mark, so setModified
        // has to come after it for the choice to count as an edit.
        m_target->setText(date.toString(QStringLiteral("MMddyyyy")));
        m_target->setModified(true);
        menu->close();
    });
}

namespace dldvui
{

// Replaces the field's whole style sheet, so any other style set on the field itself is lost. The
// edit is also the connection's context, which ends the connection with it.
void MarkWhileEmpty(QLineEdit* edit)
{
    const auto mark = [edit] { edit->setStyleSheet(blank(edit->text()) ? kEmptyStyle : QString()); };
    QObject::connect(edit, &QLineEdit::textChanged, edit, mark);
    mark();
}

void MarkWhileEmpty(QComboBox* combo)
{
    const auto mark = [combo] { combo->setStyleSheet(combo->currentText().isEmpty() ? kEmptyStyle : QString()); };
    QObject::connect(combo, &QComboBox::currentTextChanged, combo, mark);
    mark();
}

// Without a session the list stays empty. The index is set after the items are added, because
// filling an empty combo box selects its first item.
void FillStates(QComboBox* combo, kyx::db::Session* session, bool withSpecial, const QString& code)
{
    combo->clear();
    if (session == nullptr)
        return;
    try {
        const QStringList items = dldv::StateItems(*session, withSpecial);
        combo->addItems(items);
        combo->setCurrentIndex(dldv::StateIndex(items, code));
    } catch (const std::exception&) {
        combo->setCurrentIndex(-1); // no lookup table: the clerk sees an empty list
    }
}

// The code is the part before the first bar: "NY | New York" gives "NY". Text without a bar is
// returned whole, only trimmed.
QString SelectedStateCode(const QComboBox* combo)
{
    return combo->currentText().section(QLatin1Char('|'), 0, 0).trimmed();
}

// An empty value is accepted. The validator belongs to the edit and is deleted with it.
void RefuseSeparators(QLineEdit* edit)
{
    static const QRegularExpression noSeparator(QStringLiteral("[^|;~\"]*"));
    edit->setValidator(new QRegularExpressionValidator(noSeparator, edit));
}

} // namespace dldvui
