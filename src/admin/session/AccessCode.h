#pragma once
// The support access code of the day. Support staff read the code to a clerk over the telephone to unlock a
// guarded command (restore, the station page, the posting templates).
//
// The code is HMAC-SHA-256 under the installation's support key of the text "yyyy-MM-dd|" + the variant's tag,
// its first four bytes read big-endian and cut to eight decimal digits. Nothing of the derivation is secret but
// the key, which lives in the workstation setting "SupportKey" (hex; sealed with the field key after its first
// read, see framework/cSecretSettings.h) and which support holds for each
// installation; without a key no code opens anything. tools/supportcode computes the same code for support.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

enum class TAccessVariant { Standard, Alternate, CA };

// The workstation setting that holds the support key, hex text (section "APPLICATION").
inline const QString kSupportKeySetting = QStringLiteral("SupportKey");

// The variant a dialog uses: "CA" installations have their own; the user id "QWZJ" asks for the alternate one.
TAccessVariant AccessVariantFor(const QString& stateCode, const QString& userId);
QString AccessVariantTag(TAccessVariant variant);

// The code of a day; nullopt without a usable key (fewer than 16 bytes).
std::optional<quint32> AccessCodeOfDay(const QByteArray& key, const QDate& day, TAccessVariant variant);

// A typed code: only decimal digits (at most eight, leading zeros allowed) are compared; anything else is
// refused without comparing.
bool AccessCodeMatches(const QByteArray& key, const QString& typed, const QDate& day, TAccessVariant variant);

// The support key from its hex text; empty when the text is not hex or too short.
QByteArray SupportKeyFromHex(const QString& hex);
// The support key held in the workstation settings.
QByteArray StoredSupportKey();
