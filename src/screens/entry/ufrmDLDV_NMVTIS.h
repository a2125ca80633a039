#pragma once
// The "&Inquiries" screen: the support company's applicant summary and amendment, or everyone else's DLDV
// and NMVTIS inquiries, each on its tool bar.
#include "framework/gui/uCustomChildForm.h"

#include <QFrame>

#include <functional>

class QToolBar;
class QAction;
class TdmProcess;

class TfrmDLDV_NMVTIS : public TCustomChildForm
{
public:
    // support: the company is the support company; amendRole: the user's host role allows amendments.
    TfrmDLDV_NMVTIS(TdmProcess* process, bool support, bool amendRole, QWidget* parent = nullptr);

    QToolBar *tlbTitleApp, *tlbDLDV;
    QAction *MaintAppSum, *MaintAmend, *MaintDLDV, *MaintNMVTIS;
    // What "&NMVTIS" runs (the hub's NMVTIS inquiry).
    std::function<void()> RunNMVTIS;

    // Opens the verification window on the face of the tag, modally.
    void OpenDLDVWindow(int tag);

private:
    void BuildActions();
    void BuildToolBars(bool support, bool amendRole);

    TdmProcess* m_process;
};
