/*
 * Offers four inquiry actions on two tool bars, of which the support flag given at construction
 * shows one. Three actions carry a number in their data and share one handler, which opens the
 * verification window modally with that number as its Tag. The fourth runs a callback that the
 * owner of the screen supplies.
 */
#include "screens/entry/ufrmDLDV_NMVTIS.h"

#include "platform/ui/DialogService.h"
#include "screens/entry/ufrmDLDVInq.h"

#include <QAction>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmDLDV_NMVTIS::TfrmDLDV_NMVTIS(TdmProcess* process, bool support, bool amendRole, QWidget* parent)
    : TCustomChildForm(parent), m_process(process)
{
    setObjectName(QStringLiteral("frmDLDV_NMVTIS"));
    setWindowTitle(QString());
    // The actions come first: the tool bars are filled with them, and the connections below need
    // them to exist.
    BuildActions();
    BuildToolBars(support, amendRole);
    auto* client = new QWidget;
    auto* layout = new QVBoxLayout(client);
    layout->addWidget(tlbTitleApp);
    layout->addWidget(tlbDLDV);
    auto* showInq = new QWidget;
    showInq->setObjectName(QStringLiteral("Show_Inq"));
    layout->addWidget(showInq, 1);
    auto* errors = new QListWidget;
    errors->setObjectName(QStringLiteral("InqErrors"));
    errors->setMaximumHeight(80);
    layout->addWidget(errors);
    SetClientWidget(client);
    // The number travels in the action's data: MaintAmend holds 2, so triggering it calls
    // OpenDLDVWindow(2). MaintNMVTIS also holds a 0 but stays out of this loop, since it has its
    // own handler.
    for (QAction* a : {MaintAppSum, MaintAmend, MaintDLDV})
        connect(a, &QAction::triggered, this, [this, a] { OpenDLDVWindow(a->data().toInt()); });
    connect(MaintNMVTIS, &QAction::triggered, this, [this] {
        // Calling an empty std::function throws, so without a callback the action does nothing.
        if (RunNMVTIS)
            RunNMVTIS();
    });
}

void TfrmDLDV_NMVTIS::BuildActions()
{
    const auto action = [this](const QString& caption, const QString& name, const QString& hint, int tag) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setData(tag);
        return a;
    };
    MaintAppSum = action(QStringLiteral("&Applicant Sumarry"), QStringLiteral("MaintAppSum"),
                         QStringLiteral("Applicant Summary"), 1);
    MaintAmend = action(QStringLiteral("&Amend"), QStringLiteral("MaintAmend"), QStringLiteral("Amend"), 2);
    MaintDLDV = action(QStringLiteral("&DLDV"), QStringLiteral("MaintDLDV"), QStringLiteral("DLDV Inquiry"), 0);
    MaintDLDV->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
    MaintNMVTIS = action(QStringLiteral("&NMVTIS"), QStringLiteral("MaintNMVTIS"), QStringLiteral("NMVTIS Inquiry"), 0);
}

// The support company's tool bar, or everyone else's.
void TfrmDLDV_NMVTIS::BuildToolBars(bool support, bool amendRole)
{
    tlbTitleApp = new QToolBar;
    tlbTitleApp->setObjectName(QStringLiteral("tlbTitleApp"));
    tlbTitleApp->addAction(MaintAppSum);
    tlbTitleApp->addAction(MaintAmend);
    tlbDLDV = new QToolBar;
    tlbDLDV->setObjectName(QStringLiteral("tlbDLDV"));
    tlbDLDV->addAction(MaintDLDV);
    tlbDLDV->addAction(MaintNMVTIS);
    for (QToolBar* bar : {tlbTitleApp, tlbDLDV})
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The button exists only once the action is on the bar. The longer hint goes on the button,
    // and the action keeps its own.
    if (auto* b = qobject_cast<QToolButton*>(tlbDLDV->widgetForAction(MaintDLDV)))
        b->setToolTip(QStringLiteral("Driver's License Dealer Verification With AMVAA"));
    // Exactly one bar shows. With support false and amendRole true, tlbDLDV is shown and
    // MaintAmend stays hidden.
    tlbTitleApp->setVisible(support);
    tlbDLDV->setVisible(!support);
    MaintAmend->setVisible(support && amendRole);
}

void TfrmDLDV_NMVTIS::OpenDLDVWindow(int tag)
{
    // The window lives on the stack for the length of the modal run, and Tag must be set before
    // that run starts.
    TDLDVInq window(m_process, this);
    window.Tag = tag;
    ExecModal(window);
}
