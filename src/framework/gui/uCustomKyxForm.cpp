#include "framework/gui/uCustomKyxForm.h"

#include "framework/cKyxTypes.h"
#include "framework/gui/KyxKeyRules.h"
#include "framework/gui/uHoverHelp.h"
#include "platform/ui/TypedWindowMessage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>

namespace
{

TKyxFormCore::FormCustomizer& Customizer()
{
    static TKyxFormCore::FormCustomizer customizer;
    return customizer;
}

// Sees every key before the focused control does (the windows' key preview), and every focus change, for
// the window that holds the focused control.
class TKyxKeyPreview : public QObject
{
public:
    static void Install()
    {
        static TKyxKeyPreview* preview = nullptr;
        if (!preview && qApp) {
            preview = new TKyxKeyPreview(qApp);
            qApp->installEventFilter(preview);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::FocusIn)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        IKyxForm* form = KyxFormOf(widget);
        // A window of its own that a form opens (a file box, a message) is not one of the form's controls: the
        // form's refused characters would keep a clerk from typing a file name's full stop there.
        if (!form || widget->window() != form->KyxCore().Form()->window())
            return false;
        if (event->type() == QEvent::FocusIn) {
            if (auto* edit = qobject_cast<QLineEdit*>(widget))
                form->KyxCore().WatchLineEdit(edit);
            else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
                form->KyxCore().WatchLineEdit(combo->lineEdit());
            return false;
        }
        // A key travels up the parents when a control ignores it; the window sees it once, at the control
        // that has the focus (or at the window when nothing has).
        QWidget* focus = QApplication::focusWidget();
        if (focus ? widget != focus : widget != form->KyxCore().Form())
            return false;
        return form->KyxCore().KeyPress(focus, static_cast<QKeyEvent*>(event));
    }

private:
    using QObject::QObject;
};

// The exclusive button group of a radio-style button; nullptr for other widgets.
QButtonGroup* ExclusiveGroup(QWidget* w)
{
    auto* button = qobject_cast<QAbstractButton*>(w);
    QButtonGroup* group = button ? button->group() : nullptr;
    return group && group->exclusive() ? group : nullptr;
}

// A group of radio buttons is one stop: its checked button, or its first one when none is checked.
bool IsGroupStop(QWidget* w)
{
    QButtonGroup* group = ExclusiveGroup(w);
    if (!group)
        return true;
    QAbstractButton* checked = group->checkedButton();
    return checked ? checked == w : group->buttons().value(0) == w;
}

bool IsTabStop(QWidget* w, QWidget* form, QWidget* from)
{
    if (!w || w == form || !form->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() ||
        !w->isVisibleTo(form) || w->focusProxy())
        return false;
    if (QButtonGroup* group = ExclusiveGroup(w); group && group == ExclusiveGroup(from))
        return false; // leaving the group, not moving inside it
    return IsGroupStop(w);
}

bool InsideToolBar(QWidget* w, QWidget* root)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<QToolBar*>(p))
            return true;
        if (p == root)
            break;
    }
    return false;
}

// The core of a main window other than `self` that holds what `has` asks for; nullptr when none does.
const TKyxFormCore* MainWindowCoreBesides(const QWidget* self, bool (*has)(const TKyxFormCore&))
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(top);
        IKyxForm* form = main != nullptr && main != self ? dynamic_cast<IKyxForm*>(main) : nullptr;
        if (form != nullptr && has(form->KyxCore()))
            return &form->KyxCore();
    }
    return nullptr;
}

} // namespace

IKyxForm* KyxFormOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* form = dynamic_cast<IKyxForm*>(w))
            return form;
    }
    return nullptr;
}

namespace
{
// The property that marks a control that keeps Enter.
constexpr char kKeepsEnter[] = "kyxWantsEnter";
} // namespace

void KeepEnterIn(QWidget* control, bool keeps)
{
    control->setProperty(kKeepsEnter, keeps);
}

TCustomKYXApplication* ApplicationOf(QWidget* widget)
{
    // Only the windows around the widget count: a box opened over no window of the program is handed what it
    // needs by its maker, not given whatever main window happens to be open.
    IKyxForm* form = KyxFormOf(widget);
    return form != nullptr ? form->KyxCore().Application() : nullptr;
}

void TKyxFormCore::SetFormCustomizer(FormCustomizer customizer)
{
    Customizer() = std::move(customizer);
}

QString TKyxFormCore::CustomizeProfileName(const QWidget& form)
{
    return QStringLiteral("CUSTOMIZE ") + form.objectName();
}

TKyxFormCore::TKyxFormCore(QWidget* form, IKyxForm* owner) : QObject(form), m_form(form), m_owner(owner)
{
    setObjectName(QStringLiteral("KyxFormCore"));
    TKyxKeyPreview::Install();
}

void TKyxFormCore::SetSpecialChars(QWidget* control, const QString& chars)
{
    if (!control)
        return;
    m_special.insert(control, chars);
    connect(control, &QObject::destroyed, this, [this, control] { m_special.remove(control); });
}

QString TKyxFormCore::SpecialChars(const QWidget* control) const
{
    return m_special.value(control);
}

const TKyxFormCore* TKyxFormCore::MainWindowCore(bool (*has)(const TKyxFormCore&)) const
{
    return MainWindowCoreBesides(m_form, has);
}

TTabooChars TKyxFormCore::TabooSets() const
{
    if (m_sets)
        return *m_sets;
    if (IKyxForm* host = KyxFormOf(m_form->parentWidget()))
        return host->KyxCore().TabooSets();
    // A window opened over no other (a dialog without a parent) stands for the program's main window.
    const TKyxFormCore* main = MainWindowCore([](const TKyxFormCore& core) { return core.HasOwnTabooSets(); });
    return main != nullptr ? main->TabooSets() : TTabooChars{};
}

TCustomKYXApplication* TKyxFormCore::Application() const
{
    if (m_app != nullptr)
        return m_app;
    if (IKyxForm* host = KyxFormOf(m_form->parentWidget()))
        return host->KyxCore().Application();
    const TKyxFormCore* main = MainWindowCore([](const TKyxFormCore& core) { return core.HasOwnApplication(); });
    return main != nullptr ? main->m_app : nullptr;
}

TCharset TKyxFormCore::TabooChars() const
{
    const TTabooChars sets = TabooSets();
    return m_conditional ? sets.ForScreens() : sets.unconditional;
}

TCharset TKyxFormCore::TabooFor(const QWidget* control) const
{
    return KyxKeyRules::EffectiveTaboo(TabooChars(), SpecialChars(control));
}

void TKyxFormCore::AfterConstruction()
{
    if (m_constructed)
        return;
    m_constructed = true;
    if (Customizer())
        Customizer()(*m_form);
    SetHoverEvents(m_form);
}

bool TKyxFormCore::KeyPress(QWidget* focus, QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter) {
        // Popups (an open combo list, a completer) and controls that take Enter themselves keep it.
        if (!m_enterAsTab || (focus && focus->window() != m_form->window()) ||
            (focus && focus->property(kKeepsEnter).toBool()))
            return false;
        if (m_settle && focus) {
            const QPointer<QWidget> leaving(focus);
            m_settle(focus);
            if (!leaving || QApplication::focusWidget() != leaving)
                return true;
        }
        FocusNext(focus);
        return true;
    }
    const QString text = event->text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return false;
    return KyxKeyRules::IsRefused(text.at(0), TabooFor(focus));
}

void TKyxFormCore::FocusNext(QWidget* from)
{
    if (!from || !m_form->isAncestorOf(from)) {
        for (QWidget* w = m_form->nextInFocusChain(); w && w != m_form; w = w->nextInFocusChain()) {
            if (IsTabStop(w, m_form, nullptr)) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
        }
        return;
    }
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (IsTabStop(w, m_form, from)) {
            // Leaving the control runs its exit checks; one that keeps the focus wins.
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool TKyxFormCore::FocusFirstIn(QWidget* area)
{
    if (!area || (area != m_form && !m_form->isAncestorOf(area)))
        return false;
    for (QWidget* w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain()) {
        if (area->isAncestorOf(w) && IsTabStop(w, m_form, nullptr)) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

void TKyxFormCore::FocusRecursively(QWidget* control)
{
    QList<QPair<QTabWidget*, QWidget*>> pages;
    for (QWidget* w = control; w; w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(w) >= 0)
            pages.prepend({tabs, w});
    }
    for (const auto& [tabs, page] : pages)
        tabs->setCurrentWidget(page);
}

void TKyxFormCore::SetHoverEvents(QWidget* root)
{
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (InsideToolBar(w, root) && !w->property("kyxHoverWired").toBool()) {
            w->setProperty("kyxHoverWired", true);
            w->installEventFilter(this);
        }
    }
}

void TKyxFormCore::WatchLineEdit(QLineEdit* edit)
{
    if (edit->property("kyxTabooWatched").toBool())
        return;
    edit->setProperty("kyxTabooWatched", true);
    connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
        // A combo box's edit counts as the combo box (which the special characters name).
        QWidget* control = qobject_cast<QComboBox*>(edit->parentWidget()) ? edit->parentWidget() : edit;
        const QString kept = KyxKeyRules::StripRefused(text, TabooFor(control));
        if (kept == text)
            return;
        const int cursor = edit->cursorPosition() - int(text.size() - kept.size());
        edit->setText(kept);
        edit->setCursorPosition(qMax(0, cursor));
    });
}

void TKyxFormCore::CloseQuery()
{
    HoverHelp().SwitchHover(nullptr, nullptr, false);
}

bool TKyxFormCore::HandleEvent(QEvent* event)
{
    TWindowMessage* message = TWindowMessage::From(event);
    if (!message || message->Msg() != WM_VALIDATE)
        return false;
    // The engine travels as a typed object; a message 1125 without one names no engine and validates nothing.
    if (TCDV* engine = TTypedWindowMessage<TCDV>::ValueOf(*message))
        m_owner->DoValidation(engine);
    return true;
}

bool TKyxFormCore::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        HoverHelp().SwitchHover(m_form, watched, true);
        break;
    case QEvent::Leave:
        HoverHelp().SwitchHover(m_form, watched, false);
        break;
    case QEvent::ToolTip:
        return THoverHelp::Enabled(m_form); // the balloon replaces the platform's own hint
    default:
        break;
    }
    return false;
}

TCustomKyxForm::TCustomKyxForm(QWidget* parent, Qt::WindowFlags flags) : TKyxFormBase<QWidget>(parent, flags)
{
    QFont f = font();
    f.setFamily(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
}
