#include "MainWindow.h"

#include "StartupTrace.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

TfrmParent* frmParent = nullptr;

TfrmParent::TfrmParent(const QString& title, QWidget* parent) : QMainWindow(parent), m_mdi(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmParent"));
    setWindowTitle(title);
    setCentralWidget(m_mdi);
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("pnlStatus%1").arg(i));
        statusBar()->addWidget(m_panels[i], i == 1 ? 1 : 0);
    }
    resize(1024, 700);
    frmParent = this;
}

TfrmParent::~TfrmParent()
{
    if (frmParent == this)
        frmParent = nullptr;
}

void TfrmParent::SetOnMakeCall(MakeCall handler, const void* identity)
{
    if (!handler)
        identity = nullptr;
    if (identity == m_identity && static_cast<bool>(handler) == HasDispatcher())
        return;
    m_onMakeCall = std::move(handler);
    m_identity = identity;
    DefaultCall();
}

void TfrmParent::DefaultCall()
{
    if (!m_onMakeCall)
        return;
    // The navigation pane's first page names the start view's action; until it exists there is none to run.
    m_startViewShown = true;
    TraceStep(QStringLiteral("first view"));
}

void TfrmParent::SetStatusPanel(int index, const QString& text)
{
    if (index >= 0 && index < 4)
        m_panels[index]->setText(text);
}

QString TfrmParent::StatusPanel(int index) const
{
    return (index >= 0 && index < 4) ? m_panels[index]->text() : QString();
}

void TfrmParent::closeEvent(QCloseEvent* event)
{
    // Close All: every child screen gets its own close check first.
    m_mdi->closeAllSubWindows();
    if (!m_mdi->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
