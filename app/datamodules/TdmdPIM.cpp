#include "datamodules/TdmdPIM.h"

#include "framework/cCustomKyxAppl.h"

TdmdPIM::TdmdPIM(QObject* parent)
    : TDataModule(QStringLiteral("dmdPIM"), parent), m_hook([this](QObject*, TWindowMessage& m) {
          if (m.Msg() == WM_SESSIONCHANGED && m.IsPosted())
              onSessionChanged();
          return false;
      })
{
}

TdmdPIM::~TdmdPIM() = default;

void TdmdPIM::onSessionChanged()
{
    if (CustomKYXApplication != nullptr)
        m_user = CustomKYXApplication->GetUserId();
}
