#include "framework/gui/uCustomChildForm.h"

#include "framework/gui/cFormMan.h"
#include "framework/gui/uCustomDialog.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>

TCustomChildForm::TCustomChildForm(QWidget* parent)
    : TCustomKyxForm(parent), m_layout(new QHBoxLayout(this)), m_pnlNav(new QFrame(this)), m_actions(new QObject(this))
{
    m_pnlNav->setObjectName(QStringLiteral("pnlNav"));
    // The panel belongs to this screen also while the action hub lends it to the navigation pane.
    m_pnlNav->setProperty("kyxOwner", QVariant::fromValue<QObject*>(this));
    m_pnlNav->setFixedWidth(130);
    m_pnlNav->setFrameShape(QFrame::NoFrame);
    m_actions->setObjectName(QStringLiteral("MaintenanceActions"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_pnlNav);
    m_layout->addStretch(1);
    KyxCore().SetSwallowsConditional(true);
    SetEnterAsTab(true);
}

TCustomChildForm::~TCustomChildForm()
{
    // Still there: the screen was deleted, not closed through its window. Read as a plain object: when the window
    // itself is being destroyed (and deletes the screen as its child) it is no longer a sub-window.
    if (QObject* sub = m_subObject.data())
        sub->deleteLater();
    // The panel belongs to the screen wherever it is shown: one still lent to the navigation pane goes too.
    if (m_pnlNav && !isAncestorOf(m_pnlNav))
        delete m_pnlNav;
}

QMdiSubWindow* TCustomChildForm::SubWindow() const
{
    // Checked, not cast: a window being destroyed deletes the screen and its children may still ask.
    return qobject_cast<QMdiSubWindow*>(m_subObject.data());
}

void TCustomChildForm::SetClientWidget(QWidget* widget)
{
    if (QLayoutItem* last = m_layout->itemAt(m_layout->count() - 1); last && last->spacerItem())
        delete m_layout->takeAt(m_layout->count() - 1);
    m_layout->addWidget(widget, 1);
}

void TCustomChildForm::DockNavPanel()
{
    if (!m_pnlNav)
        return;
    if (m_pnlNav->parentWidget() != this || m_layout->indexOf(m_pnlNav) < 0)
        m_layout->insertWidget(0, m_pnlNav);
    m_pnlNav->show();
}

bool TCustomChildForm::ShellOpenURL(const QString& url)
{
    return ::ShellOpenURL(url);
}

void TCustomChildForm::AfterConstruction()
{
    const bool first = !KyxCore().Constructed();
    TCustomKyxForm::AfterConstruction();
    if (first)
        PlaceInMdiArea();
}

void TCustomChildForm::PlaceInMdiArea()
{
    AdoptSubWindow(); // a screen the action hub already put into a sub-window keeps that one
    if (SubWindow())
        return;
    if (QMdiArea* area = KyxMdiArea())
        BindSubWindow(area->addSubWindow(this));
}

void TCustomChildForm::AdoptSubWindow()
{
    if (auto* placed = qobject_cast<QMdiSubWindow*>(parentWidget()); placed != nullptr && !SubWindow())
        BindSubWindow(placed);
}

void TCustomChildForm::BindSubWindow(QMdiSubWindow* sub)
{
    m_subObject = sub;
    sub->setAttribute(Qt::WA_DeleteOnClose); // closing always frees the screen
    sub->setWindowTitle(windowTitle());
    YieldWindowKeysToScreen(sub);
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, this,
                     [this](Qt::WindowStates before, Qt::WindowStates now) {
                         const bool was = before & Qt::WindowActive;
                         const bool is = now & Qt::WindowActive;
                         if (is && !was)
                             Activate();
                         else if (was && !is)
                             Deactivate();
                     });
    sub->showMaximized();
}

// The MDI window's own menu (Close on Ctrl+F4 among it) must not hold a key that one of the screen's actions
// holds: the two would cancel each other out and the key would do nothing. The screen's action wins, so that
// Exit closes the screen its own way (with its close question); the window keeps the keys no action claims.
void TCustomChildForm::YieldWindowKeysToScreen(QMdiSubWindow* sub)
{
    QMenu* menu = sub->systemMenu();
    if (menu == nullptr)
        return;
    QSet<QKeySequence> screenKeys;
    for (const QAction* a : findChildren<QAction*>()) {
        for (const QKeySequence& key : a->shortcuts())
            screenKeys.insert(key);
    }
    for (QAction* a : menu->actions()) {
        QList<QKeySequence> kept;
        for (const QKeySequence& key : a->shortcuts()) {
            if (!screenKeys.contains(key))
                kept << key;
        }
        if (kept.size() != a->shortcuts().size())
            a->setShortcuts(kept);
    }
}

void TCustomChildForm::Activate()
{
    m_active = true;
    if (OnCallback)
        OnCallback(this);
}

void TCustomChildForm::Deactivate()
{
    m_active = false;
    if (OnCallback)
        OnCallback(m_pnlNav);
}

void TCustomChildForm::closeEvent(QCloseEvent* event)
{
    TCustomKyxForm::closeEvent(event);
    if (!event->isAccepted())
        return;
    setAttribute(Qt::WA_DeleteOnClose);
    if (QMdiSubWindow* sub = SubWindow(); sub != nullptr && sub->widget() == this && !sub->isHidden())
        QMetaObject::invokeMethod(sub, &QWidget::close, Qt::QueuedConnection);
    if (OnCallback)
        OnCallback(nullptr);
}
