#pragma once
// The transaction module over a session whose company database holds the processing tables: registrations are
// enciphered with the given encryptor (which gets a test key here) and the registration table is open; app: the
// application object the module reads the company and the settings from (none by default).
#include "Lib/encryption/CDVEncBase.h"
#include "platform/db/Session.h"
#include "processing/records/udmProcess.h"

#include <QByteArray>
#include <memory>

namespace kyxtest
{
inline std::unique_ptr<TdmProcess> openProcess(kyx::db::Session& session, TCDVEncBase& encryptor,
                                               TCustomKYXApplication* app = nullptr)
{
    encryptor.SetKey(QByteArray(32, '\x5a'));
    auto process = std::make_unique<TdmProcess>(&session, nullptr, nullptr, app);
    process->tblRegT->SetEncBase(&encryptor);
    process->tblRegT->Open();
    return process;
}
} // namespace kyxtest
