#pragma once
// The root of every window: the keyboard rules (taboo characters swallowed, Enter moving to the next field
// where a window asks for it), hover help on tool-bar controls, the customizing validation profile applied
// when the window is made, and the entry point through which a validation engine reports to its window
// (window message WM_VALIDATE, 1125).
//
// Qt has no single window class for dialogs, child screens and the main window, so the behaviour lives in
// TKyxFormCore, and TKyxFormBase<QWidget / QDialog / QMainWindow> puts it on each kind of window. Every such
// window answers IKyxForm.
//
// A window is "made" (AfterConstruction) once its own constructor has built its controls: the makers of
// windows (OpenForm, TCustomDialog) call it; a window shown before that does it when first shown.
#include "framework/cCustomKyxApplHelpers.h"
#include "framework/cKyxTypes.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QShowEvent>
#include <QWidget>
#include <functional>
#include <optional>

class QKeyEvent;
class QLineEdit;
class TCDV;
class TCustomKYXApplication;
class TKyxFormCore;

class IKyxForm
{
public:
    virtual ~IKyxForm() = default;
    virtual TKyxFormCore& KyxCore() = 0;
    virtual const TKyxFormCore& KyxCore() const = 0;
    // A validation engine has just validated a record of this window.
    virtual void DoValidation(TCDV* engine) { Q_UNUSED(engine) }
};

// The window (nearest enclosing IKyxForm) of a widget; nullptr when none.
IKyxForm* KyxFormOf(QWidget* widget);
// The application object of the window a widget sits in or is opened over; nullptr when it is in or over no window
// of the program's own kind that reaches one. For the plain dialogs and boxes that are no such windows.
TCustomKYXApplication* ApplicationOf(QWidget* widget);
// In a window where Enter moves to the next control, a control that keeps Enter gets it instead: a button the clerk
// moved to is pressed by it, a field sends what it holds. keeps false gives Enter back to the window.
void KeepEnterIn(QWidget* control, bool keeps = true);

class TKyxFormCore : public QObject
{
public:
    // Applies the customizing profile "CUSTOMIZE " + the window's name to a window as it is made. The
    // validation layer registers it: it switches the shared user-interface engine on, makes the window its
    // root container and applies the profile. The one engine serves whichever window was made last; the
    // profile only adjusts controls at creation, so a window made while another is open takes nothing from
    // the first.
    using FormCustomizer = std::function<void(QWidget& form)>;
    static void SetFormCustomizer(FormCustomizer customizer);
    static QString CustomizeProfileName(const QWidget& form);

    TKyxFormCore(QWidget* form, IKyxForm* owner);

    QWidget* Form() const { return m_form; }

    // The taboo sets of the program. A window given none takes those of the window that hosts it (the one it
    // sits in or was opened over), else those the main window was given; the shipped sets without either.
    void SetTabooSets(const TTabooChars& sets) { m_sets = sets; }
    bool HasOwnTabooSets() const { return m_sets.has_value(); }
    TTabooChars TabooSets() const;
    // The program's application object (settings, folders, company, logs), handed to the main window as the
    // program starts. A window given none takes the one of the window that hosts it, else the main window's;
    // nullptr when no window has one (a window made outside the program).
    void SetApplication(TCustomKYXApplication* app) { m_app = app; }
    TCustomKYXApplication* Application() const;
    bool HasOwnApplication() const { return m_app != nullptr; }
    // Child screens swallow the conditional taboo characters too.
    void SetSwallowsConditional(bool value) { m_conditional = value; }
    // Characters the keyboard filter throws away.
    TCharset TabooChars() const;
    bool EnterAsTab() const { return m_enterAsTab; }
    void SetEnterAsTab(bool value) { m_enterAsTab = value; }
    // A window whose fields open others as their values are stored has the control Enter leaves settled first,
    // and the next stop is chosen after: a field the value just typed opens is the next stop, not passed over as
    // still closed. When settling puts the focus elsewhere (a refusal), it stays there.
    using EnterSettler = std::function<void(QWidget* leaving)>;
    void SetEnterSettles(EnterSettler settle) { m_settle = std::move(settle); }

    // Characters a control accepts although they are taboo ("-" for name fields, for example).
    void SetSpecialChars(QWidget* control, const QString& chars);
    QString SpecialChars(const QWidget* control) const;
    // The taboo set that applies to a control.
    TCharset TabooFor(const QWidget* control) const;

    // The customizing profile, then hover help wiring. Runs once.
    void AfterConstruction();
    bool Constructed() const { return m_constructed; }

    // A key typed while this window is active (the window sees it first); true when it was swallowed.
    bool KeyPress(QWidget* focus, QKeyEvent* event);
    // Moves to the control after `from` in tab order (forward, wrapping, tab stops of this window only);
    // to the first tab stop when `from` is not in the window.
    void FocusNext(QWidget* from);
    // Moves to the first tab stop inside `area` (a page of the window); false when it holds none.
    bool FocusFirstIn(QWidget* area);
    // Makes every tab page on the way down to the control the current page; the focus does not move.
    static void FocusRecursively(QWidget* control);

    // Hover help for every control inside a tool bar below `root`.
    void SetHoverEvents(QWidget* root);
    // Keeps text that arrives without key presses (paste, drop, input methods) free of taboo characters.
    void WatchLineEdit(QLineEdit* edit);
    // The window is asked to close: hover help goes off.
    void CloseQuery();
    // WM_VALIDATE handling: true when the event was the message; DoValidation runs with the engine the message
    // carries (SendTypedWindowMessage), never with an integer parameter taken for one.
    bool HandleEvent(QEvent* event);
    // Hover help of the wired tool-bar controls: enter and leave switch the balloon, and the platform's own
    // hint is swallowed while hover help is on.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_form;
    IKyxForm* m_owner;
    // The core of the main window that holds what `has` asks for; nullptr when none does.
    const TKyxFormCore* MainWindowCore(bool (*has)(const TKyxFormCore&)) const;

    std::optional<TTabooChars> m_sets;
    TCustomKYXApplication* m_app = nullptr;
    bool m_conditional = false;
    bool m_enterAsTab = false;
    EnterSettler m_settle;
    bool m_constructed = false;
    QHash<const QWidget*, QString> m_special;
};

// Every kind of window with the shared behaviour. Base is QWidget, QDialog or QMainWindow.
template <class Base> class TKyxFormBase : public Base, public IKyxForm
{
public:
    explicit TKyxFormBase(QWidget* parent = nullptr, Qt::WindowFlags flags = {}) : Base(parent, flags)
    {
        m_core = new TKyxFormCore(this, this);
    }

    TKyxFormCore& KyxCore() override { return *m_core; }
    const TKyxFormCore& KyxCore() const override { return *m_core; }

    TCharset TabooChars() const { return m_core->TabooChars(); }
    bool EnterAsTab() const { return m_core->EnterAsTab(); }
    void SetEnterAsTab(bool value) { m_core->SetEnterAsTab(value); }
    void FocusRecursively(QWidget* control) { TKyxFormCore::FocusRecursively(control); }
    virtual void AfterConstruction() { m_core->AfterConstruction(); }

protected:
    bool event(QEvent* e) override
    {
        // The core is a child of the window: adding it sends the window a child event before m_core is set.
        if (m_core && m_core->HandleEvent(e))
            return true;
        return Base::event(e);
    }
    void showEvent(QShowEvent* e) override
    {
        if (!m_core->Constructed())
            AfterConstruction();
        Base::showEvent(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        m_core->CloseQuery();
        Base::closeEvent(e);
    }

private:
    TKyxFormCore* m_core = nullptr;
};

// The root form of plain windows and child screens.
class TCustomKyxForm : public TKyxFormBase<QWidget>
{
public:
    explicit TCustomKyxForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
};

// Makes a window and runs its AfterConstruction.
template <class F, class... Args> F* MakeKyxForm(Args&&... args)
{
    F* form = new F(std::forward<Args>(args)...);
    form->AfterConstruction();
    return form;
}
