/*
 * Connects single-line edits, and the labels beside them, to dataset fields and the validation
 * engine. The link calls ShowField when data changes; typing passes through UserChanged, which
 * asks for edit mode and then reports ChangeValue. On leaving, the base edit reports ExitValue,
 * asks Acceptable, and either shows the field again or has the link call WriteField. The derived
 * edits override only these steps, so masks, money and dates share one order of events. The label
 * has no link and takes its field name from its buddy.
 */
#include "Lib/gui/uCDVDBCtrls.h"

#include "Lib/gui/CDVPaint.h"
#include "Lib/gui/CDVUpperCase.h"
#include "Lib/validation/CDVEngine.h"
#include "framework/cEditMask.h"
#include "framework/gui/uCustomKyxForm.h"
#include "platform/text/Clock.h"
#include "platform/text/Currency.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/text/Currency.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <algorithm>
#include <optional>

// ---- the data edit ----------------------------------------------------------------------------------------

TCDVDBEditBase::TCDVDBEditBase(QWidget* parent) : TCDVDataWidget(parent)
{
    m_link->OnDataChange = [this] { ShowField(m_link->Field()); };
    m_link->OnUpdateData = [this] {
        if (kyx::db::Field* f = m_link->Field())
            WriteField(*f);
    };
    // textEdited comes only from the user's typing, not from setText, so showing a row does not
    // count as a change.
    connect(this, &QLineEdit::textEdited, this, [this] { UserChanged(); });
    // During construction this runs the base version, whatever the derived class overrides; the
    // hooks above reach the override later.
    ShowField(nullptr);
}

void TCDVDBEditBase::CDVInvalidate(TCDVControlState state, const CDVColor& color)
{
    CDVApplyVisibility(this, state);
    if (state != ccsHidden)
        CDVSetBackground(this, CDVToQColor(color));
}

void TCDVDBEditBase::ShowField(kyx::db::Field* field)
{
    setText(field ? field->Text() : QString());
    // Set on each show, because whether the data may be modified can differ from one time to the
    // next.
    setReadOnly(!m_link->CanModify());
}

void TCDVDBEditBase::WriteField(kyx::db::Field& field)
{
    field.SetText(text());
}

void TCDVDBEditBase::UserChanged()
{
    if (BeginChange())
        ReportAt(cvtImmediate, ChangeValue());
}

void TCDVDBEditBase::focusOutEvent(QFocusEvent* event)
{
    ReportAt(cvtOnExit, ExitValue());
    TCDVDataWidget::focusOutEvent(event);
    // An untouched text is neither checked nor written back, so tabbing through a form changes no
    // field.
    if (!m_link->IsModified())
        return;
    if (!Acceptable()) {
        QApplication::beep();
        // Drops the refused text and shows the field's value again.
        m_link->Reset();
        return;
    }
    m_link->UpdateRecord();
}

TCDVDBEdit::TCDVDBEdit(QWidget* parent) : TCDVDBEditBase(parent)
{
    setValidator(new TCDVUpperCaseValidator(this));
}

bool TCDVDBEdit::IsMoney() const
{
    const kyx::db::Field* field = m_link->Field();
    return field != nullptr && kyx::db::StorageOf(field->DataType()) == kyx::db::StorageClass::Money;
}

void TCDVDBEdit::AllowDecimalPoint()
{
    IKyxForm* form = KyxFormOf(this);
    if (form == nullptr)
        return;
    const QString allowed = form->KyxCore().SpecialChars(this);
    // ShowField comes here for each row of a money field; the test keeps the list from growing by
    // a "." every time.
    if (!allowed.contains(u'.'))
        form->KyxCore().SetSpecialChars(this, allowed + u'.');
}

void TCDVDBEdit::ShowField(kyx::db::Field* field)
{
    if (field != nullptr && kyx::db::StorageOf(field->DataType()) == kyx::db::StorageClass::Money)
        AllowDecimalPoint();
    // Under an input mask Qt takes the maximum length from the mask, so the length worked out
    // below matters for unmasked fields.
    const QString mask = field ? EditMaskToQt(field->EditMask()).InputMask : QString();
    if (inputMask() != mask)
        setInputMask(mask);
    // A field with a text hook shows and takes a text other than the one it stores (whole cents shown as
    // money): the stored size does not limit what is typed.
    const bool limited = field && kyx::db::IsTextType(field->DataType()) && field->Size() > 0 && !field->OnGetText;
    // The smaller limit wins: a column of 30 with a screen limit of 10 allows 10; a screen limit
    // of 0 leaves 30.
    int length = limited ? field->Size() : 32767;
    if (m_lengthLimit > 0)
        length = std::min(length, m_lengthLimit);
    setMaxLength(length);
    // The text goes in last, so that this field's mask and length apply to it and not those of the
    // field shown before.
    TCDVDBEditBase::ShowField(field);
}

void TCDVDBEdit::SetLengthLimit(int length)
{
    m_lengthLimit = length;
    // Only a tighter limit acts at once; a looser one, or 0, takes effect at the next ShowField,
    // where the column's width is known.
    if (length > 0 && length < maxLength())
        setMaxLength(length);
}

QString TCDVDBEdit::Value() const
{
    const kyx::db::Field* field = m_link->Field();
    const QString mask = field ? field->EditMask() : QString();
    // displayText still has the literals and blanks that MaskedValue needs. Without a mask on
    // either side the plain text is the value.
    return mask.isEmpty() || inputMask().isEmpty() ? text() : MaskedValue(displayText(), mask);
}

namespace
{
// The amount a money edit's text stands for, in whole cents; nullopt when the text is no amount.
std::optional<kyx::Currency> MoneyOf(const QString& text)
{
    const std::optional<kyx::Currency> amount = kyx::Currency::fromString(text);
    if (!amount)
        return std::nullopt;
    // raw() counts kScale units to one whole, so kScale / 100 of them make a cent. A tie goes to
    // the even cent: 12.345 becomes 12.34, and 12.355 becomes 12.36.
    return kyx::Currency::fromCents(kyx::roundHalfEven(amount->raw(), kyx::Currency::kScale / 100));
}
} // namespace

void TCDVDBEdit::WriteField(kyx::db::Field& field)
{
    const QString value = Value();
    if (IsMoney() && !value.trimmed().isEmpty()) {
        // Stored as shown: an amount typed with more decimals than the edit shows is rounded to the cent.
        if (const std::optional<kyx::Currency> amount = MoneyOf(value))
            field.SetAsCurrency(*amount);
        // A text that is no amount leaves the field unchanged. This matters before a post, when
        // Acceptable has not been asked; a blank text goes on to SetText instead.
        return;
    }
    field.SetText(value);
}

bool TCDVDBEdit::Acceptable() const
{
    const QString value = Value();
    return !IsMoney() || value.trimmed().isEmpty() || MoneyOf(value).has_value();
}

// ---- the combo edit ---------------------------------------------------------------------------------------

TCDVDBComboEdit::TCDVDBComboEdit(QWidget* parent)
    : TCDVDBEditBase(parent),
      m_button(addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition))
{
    m_button->setObjectName(QStringLiteral("actButton"));
    connect(m_button, &QAction::triggered, this, [this] {
        // Tested at each click, because calling an empty std::function throws; the handler may
        // thus be set later or not at all.
        if (OnButtonClick)
            OnButtonClick();
    });
}

void TCDVDBComboEdit::SetJVDBShowButton(bool show)
{
    m_button->setVisible(show);
}

bool TCDVDBComboEdit::ShowButton() const
{
    return m_button->isVisible();
}

// ---- the date edit ----------------------------------------------------------------------------------------

namespace
{
const QString kDateFormat = QStringLiteral("MM/dd/yyyy");
}

TCDVDBDateEdit::TCDVDBDateEdit(QWidget* parent) : TCDVDBEditBase(parent)
{
    setInputMask(EditMaskToQt(QStringLiteral("!00/00/0000;1; ")).InputMask);
}

bool TCDVDBDateEdit::IsEmptyMask() const
{
    // Slashes alone, as the mask shows them without digits, count as empty; a single digit does
    // not.
    return QString(displayText()).remove(u'/').trimmed().isEmpty();
}

QDate TCDVDBDateEdit::Date() const
{
    // Gives an invalid date for a half-typed text and for an impossible day such as 02/30/2024.
    return QDate::fromString(displayText(), kDateFormat);
}

QString TCDVDBDateEdit::ChangeValue() const
{
    // While a date is still being typed the engine hears an empty string, not a fragment.
    return displayText().contains(u'/') && Date().isValid() ? displayText() : QString();
}

bool TCDVDBDateEdit::Acceptable() const
{
    // An empty date is accepted so that the clerk can clear the field.
    return IsEmptyMask() || Date().isValid();
}

void TCDVDBDateEdit::ShowField(kyx::db::Field* field)
{
    // A date column is formatted here, so that its text fits the mask whatever format the field's
    // own Text() uses. Null and other column types show Text().
    if (field && !field->IsNull() && kyx::db::StorageOf(field->DataType()) == kyx::db::StorageClass::Date)
        setText(field->AsDate().toString(kDateFormat));
    else
        setText(field ? field->Text() : QString());
    setReadOnly(!Link()->CanModify());
}

void TCDVDBDateEdit::WriteField(kyx::db::Field& field)
{
    // Without this test a blank edit over a text column would store the bare slashes.
    if (IsEmptyMask())
        field.Clear();
    else if (kyx::db::StorageOf(field.DataType()) == kyx::db::StorageClass::Date)
        field.SetAsDate(Date());
    else
        field.SetText(displayText());
}

void TCDVDBDateEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (typed.compare(QStringLiteral("c"), Qt::CaseInsensitive) == 0) {
        setText(kyx::Today().toString(kDateFormat));
        // setText does not emit textEdited, so the change has to be announced by hand.
        UserChanged();
        event->accept();
        return;
    }
    if (typed == QStringLiteral("-") || typed == QStringLiteral(".")) {
        QKeyEvent slash(event->type(), Qt::Key_Slash, event->modifiers(), QStringLiteral("/"));
        TCDVDBEditBase::keyPressEvent(&slash);
        // The base class saw only the substitute event; its verdict is copied back so that the
        // real key is passed on, or not, as a slash would be.
        event->setAccepted(slash.isAccepted());
        return;
    }
    TCDVDBEditBase::keyPressEvent(event);
}

// ---- the label --------------------------------------------------------------------------------------------

TCDVLabel::TCDVLabel(QWidget* parent) : TCDVAwareWidget(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QSize TCDVLabel::sizeHint() const
{
    // A little room on the right: hinted fonts can draw a few pixels wider than they measure.
    return QLabel::sizeHint() + QSize(4, 0);
}

QSize TCDVLabel::minimumSizeHint() const
{
    // The same margin as in sizeHint, so a tight layout does not squeeze it away.
    return QLabel::minimumSizeHint() + QSize(4, 0);
}

TCDVLabel::TCDVLabel(const QString& text, QWidget* parent) : TCDVLabel(parent)
{
    setText(text);
}

QString TCDVLabel::CDVFieldName() const
{
    // A missing buddy, or one that is not rule-aware, makes the cast null and gives an empty name.
    auto* control = dynamic_cast<ICDVInterface*>(buddy());
    return control ? control->CDVFieldName() : QString();
}

QString TCDVLabel::CDVCaption() const
{
    // Removes the shortcut marker: "&Name" gives "Name".
    return QString(text()).remove(u'&');
}

void TCDVLabel::CDVInvalidate(TCDVControlState state, const CDVColor& color)
{
    CDVApplyVisibility(this, state);
    if (state == ccsHidden)
        return;
    // The engine is held by a QPointer, which turns null when the engine is destroyed; the label
    // then falls back to claNone.
    const TCDVLabelAction action = m_engine && m_engine->Scheme() ? m_engine->Scheme()->LabelAction : claNone;
    CDVPaintLabelLike(this, action, state, CDVToQColor(color), QColor(), false);
}
