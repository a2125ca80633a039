/*
 * Prepares, times and paints the hover balloon for one control at a time. SwitchHover takes the
 * balloon off its last window, lets CreateHover collect the control's texts and work out a
 * position, and starts two timers together; EnterTimer then puts the balloon on the window, and
 * the second timer ends the hover by calling SwitchHover with no control. The form, the control,
 * the position and the key of the last build are kept between these steps, so the form has to be
 * set before CreateHover runs. The sources of the setting and of the help texts are shared by the
 * whole program and, when set, take precedence over the application object.
 */
#include "framework/gui/uHoverHelp.h"

#include "framework/CStrres.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/gui/uCustomKyxForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace
{

std::function<bool()>& EnabledSource()
{
    // An empty function means that no source was set, and Enabled then asks the application
    // object. The reference lets the setter replace it in place.
    static std::function<bool()> source;
    return source;
}

std::function<QString(int)>& HelpSource()
{
    static std::function<QString(int)> source;
    return source;
}

QString StringTableText(TCustomKYXApplication* app, int tag)
{
    // Tag 0 is what a control without a "Tag" property yields, so it means no help text rather
    // than string number 0.
    if (app == nullptr || tag <= 0)
        return {};
    QString text;
    XOQGetStringResQuiet(app->UserStrResHandle(), tag, text, kHoverHelpMaxChars + 1);
    return text;
}

// The name path of an object: its names from the outermost parent down, joined by "."; an object without
// a name (the buttons a tool bar makes for its actions) is told apart by its address.
QString NamePath(const QObject* o)
{
    // A button "btnSave" on a bar "tbMain" in a window "frmMain" gives "frmMain.tbMain.btnSave".
    // An unnamed object's address holds only while that object lives, so the path is no lasting
    // identifier.
    QStringList names;
    for (; o; o = o->parent())
        names.prepend(o->objectName().isEmpty() ? QString::number(quintptr(o), 16) : o->objectName());
    return names.join(u'.');
}

QString WithoutMnemonic(QString text)
{
    // A doubled ampersand stands for a real one and is parked as \x01 while the single ones are
    // removed: "Save && &Close" becomes "Save \x01 Close" and then "Save & Close".
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
}

} // namespace

void THoverHelp::SetEnabledSource(std::function<bool()> source)
{
    EnabledSource() = std::move(source);
}

void THoverHelp::SetHelpTextSource(std::function<QString(int)> source)
{
    HelpSource() = std::move(source);
}

bool THoverHelp::Enabled(QWidget* form)
{
    if (EnabledSource())
        return EnabledSource()();
    TCustomKYXApplication* app = ApplicationOf(form);
    return app != nullptr ? app->GetHoverHelp() : true;
}

THoverHelp::THoverHelp(QWidget* parent)
    : QFrame(parent), m_lblShortCut(new QLabel(this)), m_imgIcon(new QLabel(this)), m_lblHelp(new QLabel(this)),
      m_lblHint(new QLabel(this)), m_tmrHoverEnter(new QTimer(this)), m_tmrHover(new QTimer(this))
{
    setObjectName(QStringLiteral("HoverHelp"));
    setFixedSize(235, 135);
    setFrameShape(QFrame::Box);
    m_lblShortCut->setObjectName(QStringLiteral("lblShortCut"));
    m_lblShortCut->setGeometry(10, 10, 225, 16);
    QFont bold = m_lblShortCut->font();
    bold.setBold(true);
    m_lblShortCut->setFont(bold);
    m_imgIcon->setObjectName(QStringLiteral("imgIcon"));
    m_imgIcon->setGeometry(10, 30, 65, 65);
    m_imgIcon->setAlignment(Qt::AlignCenter);
    m_lblHelp->setObjectName(QStringLiteral("lblHelp"));
    m_lblHelp->setGeometry(90, 30, 135, 65);
    m_lblHelp->setWordWrap(true);
    m_lblHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblHint->setObjectName(QStringLiteral("lblHint"));
    m_lblHint->setGeometry(10, 105, 215, 25);
    m_lblHint->setWordWrap(true);
    m_lblHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_tmrHoverEnter->setObjectName(QStringLiteral("tmrHoverEnter"));
    m_tmrHoverEnter->setInterval(1000);
    m_tmrHoverEnter->setSingleShot(true); // shown once, not re-shown every second
    m_tmrHover->setObjectName(QStringLiteral("tmrHover"));
    // Both timers start at the same moment, so these five seconds include the one second of
    // waiting and the balloon is visible for about four.
    m_tmrHover->setInterval(5000);
    m_tmrHover->setSingleShot(true);
    connect(m_tmrHoverEnter, &QTimer::timeout, this, &THoverHelp::EnterTimer);
    connect(m_tmrHover, &QTimer::timeout, this, [this] { SwitchHover(nullptr, nullptr, false); });
    hide();
}

QString THoverHelp::CaptionText() const
{
    return m_lblShortCut->text();
}
QString THoverHelp::HintText() const
{
    // The label names run crosswise to their contents: CreateHover puts the short hint into
    // m_lblHelp, beside the picture, and the long help text into m_lblHint, below it.
    return m_lblHelp->text();
}
QString THoverHelp::HelpText() const
{
    return m_lblHint->text();
}

void THoverHelp::SwitchHover(QWidget* form, QObject* sender, bool on)
{
    if (!Enabled(form))
        return;
    // Once detached, the balloon's parent differs from m_form, which is how EnterTimer knows to
    // move it. Left attached, it would show for a second control of the same window at the first
    // control's place.
    if (parentWidget()) {
        hide();
        setParent(nullptr);
    }
    m_form = form;
    const bool show = on && CreateHover(sender);
    if (show) {
        // Starting a running timer starts it afresh, so each control the mouse moves on to gets
        // its own full waiting time.
        m_tmrHoverEnter->start();
        m_tmrHover->start();
    } else {
        m_tmrHoverEnter->stop();
        m_tmrHover->stop();
    }
}

THoverSource THoverHelp::SourceOf(QObject* control)
{
    THoverSource s;
    QAction* action = nullptr;
    // A tool button with a default action is described by that action alone; the button's own
    // properties count only when there is none.
    if (auto* button = qobject_cast<QToolButton*>(control))
        action = button->defaultAction();
    const QVariant hint = control->property("Hint");
    if (action) {
        s.HasAction = true;
        const QVariant actionHint = action->property("Hint");
        s.Hint = actionHint.isValid() ? actionHint.toString() : action->toolTip();
        s.Caption = WithoutMnemonic(action->text());
        s.Shortcut = action->shortcut().toString(QKeySequence::NativeText);
        // A missing index has to become -1, because toInt() on an invalid value gives 0, which is
        // the first image of the list.
        s.ImageIndex = action->property("ImageIndex").isValid() ? action->property("ImageIndex").toInt() : -1;
        s.Tag = action->property("Tag").toInt();
        return s;
    }
    s.Hint = hint.isValid() ? hint.toString() : control->property("toolTip").toString();
    // The Has flags tell a property the control lacks from one that is there but empty.
    if (const QVariant caption = control->property("text"); caption.isValid()) {
        s.HasCaption = true;
        s.Caption = WithoutMnemonic(caption.toString());
    }
    if (const QVariant shortcut = control->property("shortcut"); shortcut.isValid()) {
        s.HasShortcut = true;
        s.Shortcut = shortcut.value<QKeySequence>().toString(QKeySequence::NativeText);
    }
    if (const QVariant image = control->property("ImageIndex"); image.isValid()) {
        s.HasImageIndex = true;
        s.ImageIndex = image.toInt();
    }
    s.Tag = control->property("Tag").toInt();
    return s;
}

bool THoverHelp::CreateHover(QObject* sender)
{
    auto* control = qobject_cast<QWidget*>(sender);
    if (!m_form || !control) {
        m_key.clear();
        return false;
    }
    // Set before the key is compared, so that DrawImage works from the current control even when
    // the texts are reused.
    m_control = control;
    if (!control->isEnabled())
        return false;
    const QString key = NamePath(m_form) + u'|' + NamePath(control);
    // Same window and same control as in the last build: its texts, image index and position are
    // kept.
    if (key == m_key)
        return true;
    const QPoint origin = m_form->mapToGlobal(QPoint(0, 0));
    m_position = HoverPosition(control->mapToGlobal(QPoint(0, 0)), control->size(), origin, m_form->size(), size());
    const THoverTexts texts =
        ComposeHoverTexts(SourceOf(control), m_imageIndex, [app = ApplicationOf(m_form)](int tag) {
            return HelpSource() ? HelpSource()(tag) : StringTableText(app, tag);
        });
    m_imageIndex = texts.ImageIndex;
    m_lblHelp->setText(texts.Hint);
    m_lblHint->setText(texts.Help);
    m_lblShortCut->setText(texts.Caption);
    m_key = key;
    return true;
}

bool THoverHelp::CanUpdate() const
{
    // A second has passed since the mouse came to rest. The window may have been destroyed by
    // then, which makes m_form null, or been hidden or disabled.
    return m_form && m_form->isVisible() && m_form->isEnabled();
}

void THoverHelp::DrawImage()
{
    QIcon icon;
    // An index outside the list, -1 included, falls back to the tool button's own icon. Without
    // any icon an empty pixmap is set, which clears the previous control's picture.
    if (m_imageIndex >= 0 && m_imageIndex < m_images.size())
        icon = m_images.at(m_imageIndex);
    else if (auto* button = qobject_cast<QToolButton*>(m_control.data()))
        icon = button->defaultAction() ? button->defaultAction()->icon() : button->icon();
    m_imgIcon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(QSize(48, 48)));
}

void THoverHelp::EnterTimer()
{
    if (!CanUpdate())
        return;
    if (parentWidget() != m_form) {
        // The position is relative to the parent, so the move comes after setParent. Changing the
        // parent also hides a widget, hence the show below.
        setParent(m_form);
        move(m_position);
    }
    DrawImage();
    show();
    raise();
}

void THoverHelp::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, palette().color(QPalette::Base));
    gradient.setColorAt(1, palette().color(QPalette::Window));
    painter.fillRect(rect(), gradient);
    // QFrame opens a painter of its own on this widget, and only one may be active at a time, so
    // this one ends first. The frame then lies over the gradient.
    painter.end();
    QFrame::paintEvent(event);
}

THoverHelp& HoverHelp()
{
    // A window that is destroyed takes the balloon with it as its child, and this pointer turns
    // null. Callers should fetch the reference anew each time instead of keeping it.
    static QPointer<THoverHelp> balloon;
    if (!balloon)
        balloon = new THoverHelp;
    return *balloon;
}
