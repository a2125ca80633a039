#include "datamodules/TdmdHub.h"

#include "MainWindow.h"

TdmdHub::TdmdHub(QObject* parent)
    : TDataModule(QStringLiteral("dmdHub"), parent), m_hook([this](QObject*, TWindowMessage& m) {
          // Queued session changes only, as the hub's application-wide message handler sees them.
          if (m.Msg() == WM_SESSIONCHANGED && m.IsPosted() && frmParent != nullptr)
              onSessionChanged();
          return false;
      })
{
    setActionHub(this);
}

TdmdHub::~TdmdHub()
{
    if (frmParent != nullptr)
        frmParent->SetOnMakeCall({}, nullptr);
    releaseActionHub(this);
}

void TdmdHub::makeCall(const QString& /*actionName*/)
{
    // No screen is registered with the hub yet: an unknown action does nothing.
}

void TdmdHub::onSessionChanged()
{
    if (frmParent != nullptr)
        frmParent->SetOnMakeCall([this](const QString& name) { makeCall(name); }, this);
}
