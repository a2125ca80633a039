/*
 * Reads and writes INI secrets through one process-wide pair of seal and open functions. The pair
 * sits behind a mutex, and each operation works on its own copy, so the functions run without the
 * lock held. The prefix on the stored text decides whether a value is opened or treated as clear.
 * SealSecretsInClear does its sealing through ReadSecret's side effect.
 */
#include "framework/cSecretSettings.h"

#include "framework/cIniFiles.h"
#include "platform/ini/IniError.h"

#include <QMutex>
#include <QMutexLocker>
#include <exception>

namespace kyx::secrets
{
namespace
{
QMutex& sealerLock()
{
    static QMutex lock;
    return lock;
}

// Returns a reference to the shared pair, so the caller must hold sealerLock() while using it.
Sealer& registered()
{
    static Sealer sealer;
    return sealer;
}

Sealer current()
{
    QMutexLocker guard(&sealerLock());
    return registered();
}

bool usable(const Sealer& s)
{
    // Both functions are required; with only one of them, values could be sealed but not opened,
    // or the reverse.
    return s.seal && s.open;
}
} // namespace

void SetSealer(Sealer sealer)
{
    QMutexLocker guard(&sealerLock());
    registered() = std::move(sealer);
}

bool HasSealer()
{
    return usable(current());
}

QString ReadSecret(TXOQIniFile& ini, const QString& key, const QString& def, const QString& section)
{
    const QString iniSection = section.isEmpty() ? QStringLiteral("APPLICATION") : section;
    if (!ini.ValueExists(iniSection, key))
        return def;
    const QString stored = ini.ReadString(key, def, section);
    // A key present but empty returns empty, not def; def is for a missing key or a sealed value
    // that cannot be opened.
    if (stored.isEmpty())
        return stored;
    const Sealer sealer = current();
    if (stored.startsWith(kSealedPrefix)) {
        if (!usable(sealer))
            return def;
        // Only the text after the prefix is passed on: "sealed:abc" opens "abc".
        const std::optional<QString> plain = sealer.open(stored.mid(kSealedPrefix.size()));
        return plain.has_value() ? *plain : def;
    }
    // A value in clear: the caller gets it, the file keeps it no longer in clear.
    if (usable(sealer))
        ini.WriteString(key, kSealedPrefix + sealer.seal(stored), section);
    // If sealing or writing back throws, the caller gets the exception and not the value.
    return stored;
}

void WriteSecret(TXOQIniFile& ini, const QString& key, const QString& value, const QString& section)
{
    // An empty value is stored as it is, so a secret can be cleared even without a sealer.
    if (value.isEmpty()) {
        ini.WriteString(key, value, section);
        return;
    }
    const Sealer sealer = current();
    if (!usable(sealer))
        throw kyx::IniError(QStringLiteral("The setting \"%1\" was not saved: without the installation's field key "
                                           "it could only be stored in clear")
                                .arg(key));
    ini.WriteString(key, kSealedPrefix + sealer.seal(value), section);
}

QStringList SealSecretsInClear(TXOQIniFile& ini, const QList<SecretKey>& keys)
{
    QStringList unsealed;
    for (const SecretKey& secret : keys) {
        const QString iniSection = secret.section.isEmpty() ? QStringLiteral("APPLICATION") : secret.section;
        if (!ini.ValueExists(iniSection, secret.key))
            continue;
        const QString stored = ini.ReadString(secret.key, QString(), secret.section);
        if (stored.isEmpty() || stored.startsWith(kSealedPrefix))
            continue;
        // Checked here because ReadSecret returns a clear value without complaint when no sealer
        // is registered.
        if (!HasSealer()) {
            unsealed << QStringLiteral("%1: the installation's field key is not loaded").arg(secret.key);
            continue;
        }
        try {
            ReadSecret(ini, secret.key, QString(), secret.section); // seals a value in clear in place
        } catch (const std::exception& e) {
            // Caught for each secret, so that one failure does not keep the rest from being
            // sealed.
            unsealed << QStringLiteral("%1: %2").arg(secret.key, QString::fromLocal8Bit(e.what()));
        }
    }
    return unsealed;
}

} // namespace kyx::secrets
