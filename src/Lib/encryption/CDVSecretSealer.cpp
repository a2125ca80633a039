#include "Lib/encryption/CDVSecretSealer.h"

#include "Lib/encryption/CDVEncBase.h"
#include "framework/cSecretSettings.h"

#include <QPointer>
#include <stdexcept>

void RegisterSecretSealer(const TCDVEncBase* encryptor)
{
    if (encryptor == nullptr || !encryptor->HasKey()) {
        kyx::secrets::SetSealer({});
        return;
    }
    QPointer<const TCDVEncBase> guarded(encryptor);
    kyx::secrets::Sealer sealer;
    sealer.seal = [guarded](const QString& plain) {
        if (guarded.isNull())
            throw ECDVCipherError("The installation's field key is no longer loaded");
        // Always enciphered: a secret that looks like stored cipher text (a key in hex) is still a secret.
        return guarded->EncryptAlways(plain);
    };
    sealer.open = [guarded](const QString& sealed) -> std::optional<QString> {
        // Only our own current form: a legacy or plain text under the sealed prefix was not written by us.
        if (guarded.isNull() || guarded->Classify(sealed) != TCDVEncBase::TextKind::Current)
            return std::nullopt;
        const QString plain = guarded->DecryptString(sealed).toString();
        if (plain.isEmpty())
            return std::nullopt; // another installation's key: the tag does not match
        return plain;
    };
    kyx::secrets::SetSealer(std::move(sealer));
}

void RegisterInstallationSealer(const QString& dataRoot)
{
    // Kept for the life of the program: the data dictionary's own key replaces it as the sealer.
    static TCDVEncBase startKey;
    RegisterSecretSealer(startKey.LoadInstallationKey(dataRoot) ? &startKey : nullptr);
}
