#pragma once
// Secrets kept in the workstation INI (the support key, the accounting server's password, the remote-support
// key) are stored sealed with the installation's field key, so that the file alone (a copy sent along with a
// support call, an INI taken to another installation, a backup) does not reveal them.
//
// The field key belongs to the data layer, which registers the sealing once it has loaded the key. Stored form:
// kSealedPrefix followed by the sealer's text. Reading:
//   - a sealed value that this installation's key opens: its plain text;
//   - a sealed value it cannot open (another installation's, or no key loaded): the default, never the stored text;
//   - a plain value (written by hand, or by an older program): that value, sealed in place at once when a
//     sealer is registered, so that it does not stay in clear.
// Writing seals the value; without a registered sealer nothing is written (IniError), since the only other
// choice would be the clear text.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TXOQIniFile;

namespace kyx::secrets
{

inline const QString kSealedPrefix = QStringLiteral("sealed:");

struct Sealer {
    // The sealed form of a non-empty plain text; throws when it cannot be made.
    std::function<QString(const QString& plain)> seal;
    // The plain text of a sealed form; nullopt when this installation cannot open it.
    std::function<std::optional<QString>(const QString& sealed)> open;
};

// Registers the sealer (an empty one removes it).
void SetSealer(Sealer sealer);
bool HasSealer();

// Section "" is "APPLICATION", as for the other settings.
QString ReadSecret(TXOQIniFile& ini, const QString& key, const QString& def, const QString& section = {});
void WriteSecret(TXOQIniFile& ini, const QString& key, const QString& value, const QString& section = {});

struct SecretKey {
    QString key;
    QString section; // "" is "APPLICATION"
};
// Seals in place each listed secret that the file holds in clear (typed into it by hand), so that none stays in
// clear until the day it is first used; the start calls it once the sealer is registered. A secret already
// sealed, or missing, is left as it is. Returns, for each secret that could not be sealed (no sealer, the file
// cannot be written), its key and the reason; the start goes on either way.
QStringList SealSecretsInClear(TXOQIniFile& ini, const QList<SecretKey>& keys);

} // namespace kyx::secrets
