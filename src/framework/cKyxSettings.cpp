/*
 * Expands the settings table into getter and setter bodies and adds by hand those whose result is
 * computed. A generated accessor passes its table row to settings_io, or its key to the secrets
 * functions for a Secret row, and keeps no value itself. What the object holds in memory is the
 * user role, the random daily minutes and the agreement of the current company folder; the last
 * two are created at first use.
 */
#include "framework/cKyxSettings.h"

#include "framework/cDatabaseSettings.h"
#include "framework/cKyxMessage.h"
#include "framework/cKyxSettingsIo.h"
#include "framework/cSecretSettings.h"
#include "platform/text/Clock.h"

#include <QRandomGenerator>

// Defined here, where TConfidAgreement is a complete type: the unique_ptr member needs that to
// delete the object, and the header only declares the class.
TKyxSettings::TKyxSettings() = default;
TKyxSettings::~TKyxSettings() = default;

// ---- the accessors made from the table; the rows marked Own* are written by hand below and beside ----

// clang-format off
#define KYX_SETTING_GET_ARG_App
#define KYX_SETTING_GET_ARG_AppPerCompany
// The leading comma is part of the argument: a company row expands to read(*this, row , Acmf),
// while an App row adds nothing to the call.
#define KYX_SETTING_GET_ARG_Company , Acmf
#define KYX_SETTING_GET_ARG_Database , kDatabaseIniSection
// A row without a fixed default stops the build here; it needs an access word that leaves the
// getter to be written by hand.
#define KYX_SETTING_MADE_GETTER(Type, Stem, Sc)                                                                   \
    Type TKyxSettings::Get##Stem(KYX_SETTING_GET_PARAMS_##Sc) const                                               \
    {                                                                                                             \
        static_assert(kyx::settings::Sc##Rows::Stem.def.has_value(), "a computed default needs its own getter");   \
        return settings_io::read(*this, kyx::settings::Sc##Rows::Stem KYX_SETTING_GET_ARG_##Sc);                  \
    }
#define KYX_SETTING_MADE_SETTER(Type, Stem, Sc)                                                                   \
    void TKyxSettings::Set##Stem(KYX_SETTING_SET_PARAMS_##Sc kyx::settings::Param<Type> Value)                    \
    {                                                                                                             \
        settings_io::write(*this, kyx::settings::Sc##Rows::Stem, Value KYX_SETTING_GET_ARG_##Sc);                 \
    }
// The access word of a row picks what is generated: Plain both functions, ReadOnly and OwnSet the
// getter, OwnGet the setter, OwnBoth and OwnGetOnly nothing.
#define KYX_SETTING_DEFINE_Plain(Type, Stem, Sc) KYX_SETTING_MADE_GETTER(Type, Stem, Sc) KYX_SETTING_MADE_SETTER(Type, Stem, Sc)
#define KYX_SETTING_DEFINE_ReadOnly(Type, Stem, Sc) KYX_SETTING_MADE_GETTER(Type, Stem, Sc)
#define KYX_SETTING_DEFINE_OwnGet(Type, Stem, Sc) KYX_SETTING_MADE_SETTER(Type, Stem, Sc)
#define KYX_SETTING_DEFINE_OwnSet(Type, Stem, Sc) KYX_SETTING_MADE_GETTER(Type, Stem, Sc)
#define KYX_SETTING_DEFINE_OwnBoth(Type, Stem, Sc)
#define KYX_SETTING_DEFINE_OwnGetOnly(Type, Stem, Sc)
// The setter takes the value alone and both functions pass the key without a section, so a Secret
// row cannot have Company scope: its definition would not match the declaration.
#define KYX_SETTING_DEFINE_Secret(Type, Stem, Sc)                                                                 \
    static_assert(std::is_same_v<Type, QString>, "only a text setting can hold a secret");                       \
    Type TKyxSettings::Get##Stem(KYX_SETTING_GET_PARAMS_##Sc) const                                               \
    {                                                                                                             \
        return kyx::secrets::ReadSecret(ConfigINI(), kyx::settings::Sc##Rows::Stem.key.toString(),              \
                                        kyx::settings::defaultValue(kyx::settings::Sc##Rows::Stem));             \
    }                                                                                                             \
    void TKyxSettings::Set##Stem(kyx::settings::Param<Type> Value)                                                \
    {                                                                                                             \
        kyx::secrets::WriteSecret(ConfigINI(), kyx::settings::Sc##Rows::Stem.key.toString(), Value);            \
    }
#define KYX_SETTING_DEFINE(Type, Stem, Key, Default, Sc, Virtual, Acc) KYX_SETTING_DEFINE_##Acc(Type, Stem, Sc)
KYX_SETTINGS(KYX_SETTING_DEFINE)
// clang-format on

// ---- station, user and display ----

QString TKyxSettings::GetUserRole() const
{
    return FUserRole;
}

void TKyxSettings::SetUserRole(const QString& Value)
{
    // The result has exactly two characters: "ABC" becomes "AB", and empty text becomes two
    // blanks.
    FUserRole = Value.left(2).rightJustified(2, QLatin1Char(' '));
}

QString TKyxSettings::GetStationName() const
{
    // The ordinal is the index, so the table must list the names in the order of the enumeration.
    return StationTypeTable[static_cast<std::size_t>(GetStationType())];
}

bool TKyxSettings::GetLogScreen() const
{
    return !settings_io::readText(QStringLiteral("LogScreen")).isEmpty();
}

bool TKyxSettings::GetEncUpgrade() const
{
    const QString successful = QStringLiteral("Successful");
    return settings_io::readText(QStringLiteral("EncUpgrade"), successful) == successful;
}

bool TKyxSettings::GetRandDMode() const
{
    return settings_io::readText(QStringLiteral("ProductMode"))
               .trimmed()
               .compare(kProductModeTest, Qt::CaseInsensitive) == 0;
}

bool TKyxSettings::GetAllowInTransit() const
{
    return true;
}

// ---- daily processing ----

int TKyxSettings::dailyProcessingMinutes() const
{
    // Drawn once per object, from 0 to 149, so repeated calls of GetDPT agree on the default time.
    if (!FDailyProcessingMinutes)
        FDailyProcessingMinutes = static_cast<int>(QRandomGenerator::global()->bounded(150));
    return *FDailyProcessingMinutes;
}

QDateTime TKyxSettings::GetDPT() const
{
    // 01:00 plus at most 149 minutes is 03:29, inside the 03:30 limit below; 95 minutes give
    // 02:35.
    const QTime defaultTime = QTime(1, 0).addSecs(dailyProcessingMinutes() * 60);
    const QDateTime fallback(kyx::Today().addDays(1), defaultTime);
    const QDateTime stored = settings_io::readOr(*this, kyx::settings::AppRows::DPT, fallback);
    // A later stored time keeps its date but takes the default time, and the file is not changed:
    // with 95 minutes, 03/08/2024 14:00 is returned as 03/08/2024 02:35.
    if (stored.time() > QTime(3, 30))
        return QDateTime(stored.date(), defaultTime);
    return stored;
}

void TKyxSettings::SetDPT(const QDateTime& Value)
{
    // 0.00003 day: the stored time lies just past the moment given, so "now is later" holds once it is reached.
    settings_io::write(*this, kyx::settings::AppRows::DPT, Value.addMSecs(2592));
}

// ---- agreement ----

TConfidAgreement& TKyxSettings::GetConfidAgree()
{
    const QString folder = CurrentCompanyFolder();
    // A changed folder replaces the object, so a reference from an earlier call must not be kept
    // across a change of company. For the same folder the object is reused with the day count of
    // its last read.
    if (!FConfidAgree || FConfidAgree->CompanyFolder() != folder)
        FConfidAgree = std::make_unique<TConfidAgreement>(folder, kyx::Today());
    return *FConfidAgree;
}
