/*
 * Asks in which of three formats a report is to be produced. A radio button's position is the
 * format's value, so the choice converts to and from the buttons by index alone. The Ask functions
 * run the box modally and turn anything but Ok into an empty optional.
 */
#include "reports/gui/udlgPrintFormat.h"

#include "platform/ui/DialogService.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TdlgPrintFormat::TdlgPrintFormat(const TPrintFormatChoice& start, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgPrintFormat"));
    setWindowTitle(QStringLiteral("Print Format"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Print Format: "), this);
    group->setObjectName(QStringLiteral("rgPrintFormat"));
    auto* items = new QVBoxLayout(group);
    auto* exclusive = new QButtonGroup(this);
    const char16_t* captions[] = {u"Default (Quick Report)", u"PDF", u"Excel"};
    // The caption order must match TPrintFormatChoice::Item, since Choice casts the position
    // straight to it: button 2 is Excel.
    for (int i = 0; i < 3; ++i) {
        m_items[i] = new QRadioButton(QString::fromUtf16(captions[i]), group);
        exclusive->addButton(m_items[i], i);
        items->addWidget(m_items[i]);
    }
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(mrOk); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
    layout->addWidget(buttons);
    // This has to come after the loop above, as SetChoice uses the buttons it creates.
    SetChoice(start);
    setFixedSize(sizeHint());
}

TPrintFormatChoice TdlgPrintFormat::Choice() const
{
    for (int i = 0; i < 3; ++i)
        if (m_items[i]->isChecked())
            return {static_cast<TPrintFormatChoice::Item>(i)};
    return {};
}

void TdlgPrintFormat::SetChoice(const TPrintFormatChoice& choice)
{
    // The item is used directly as an array index, so it must be 0 to 2; the exclusive group
    // unchecks the other buttons.
    m_items[choice.item]->setChecked(true);
}

std::optional<TPrintFormatChoice> AskPrintFormat(QWidget* parent)
{
    TdlgPrintFormat dialog({}, parent);
    if (TDialogService::Instance().ExecModal(dialog) != mrOk)
        return std::nullopt;
    return dialog.Choice();
}

std::optional<int> AskPrintFormatIndex(QWidget* parent)
{
    const std::optional<TPrintFormatChoice> choice = AskPrintFormat(parent);
    // Default gives an optional holding 0, which is not the same as the empty one for Cancel: test
    // has_value, not the number.
    return choice ? std::optional<int>(choice->item) : std::nullopt;
}
