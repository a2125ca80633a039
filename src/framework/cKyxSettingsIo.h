#pragma once
// Reading and writing one setting of the table: each read goes to the workstation INI, each write is on disk
// before it returns (IniError when it cannot be written).
#include "framework/cIniFiles.h"
#include "framework/cKyxSettings.h"
#include "platform/ini/IniError.h"

#include <type_traits>

namespace settings_io
{

inline QString readText(const QString& key, const QString& def = {}, const QString& section = {})
{
    return ConfigINI().ReadString(key, def, section);
}

// A value of the setting's type under key in section ("" is "APPLICATION").
template <class T> T readValue(const QString& key, const T& def, const QString& section)
{
    if constexpr (std::is_same_v<T, QString>) {
        return ConfigINI().ReadString(key, def, section);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return ConfigINI().ReadDateTime(key, def, section);
    } else if constexpr (std::is_same_v<T, bool>) {
        return ConfigINI().ReadBool(key, def, section);
    } else if constexpr (std::is_same_v<T, int>) {
        return ConfigINI().ReadInteger(key, def, section);
    } else {
        static_assert(std::is_enum_v<T> && kyx::settings::OrdinalCount<T> > 0, "a setting type without storage");
        // An enumeration: a stored ordinal outside it reads as the default.
        const int value = ConfigINI().ReadInteger(key, def, section);
        return value >= 0 && value < kyx::settings::OrdinalCount<T> ? static_cast<T>(value) : def;
    }
}

// A setting is one line of the INI file: a value with a line break or a control character (a tab aside) would be
// changed or would damage the file, so it is refused as a whole, saying which setting, and the file stays as it was.
inline void checkSettingText(const QString& key, const QString& value)
{
    for (QChar c : value) {
        if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F)
            throw kyx::IniError(QStringLiteral("The setting \"%1\" was not saved: it holds a line break or a control "
                                               "character, which a setting cannot keep.")
                                    .arg(key));
    }
}

template <class T> void writeValue(const QString& key, kyx::settings::Param<T> value, const QString& section)
{
    if constexpr (std::is_same_v<T, QString>) {
        checkSettingText(key, value);
        ConfigINI().WriteString(key, value, section);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        ConfigINI().WriteDateTime(key, value, section);
    } else if constexpr (std::is_same_v<T, bool>) {
        ConfigINI().WriteBool(key, value, section);
    } else {
        ConfigINI().WriteInteger(key, static_cast<int>(value), section);
    }
}

// The row's INI key: for a per-company-id row the key followed by the current company's id.
inline QString keyOf(const TKyxSettings& settings, QStringView key, kyx::settings::Scope scope)
{
    if (scope == kyx::settings::Scope::AppPerCompany)
        return key.toString() + QString::number(settings.CurrentCompanyId());
    return key.toString();
}

// readOr: with a default the caller computed. Acmf: the company code of a per-company row (its section); empty for the
// others.
template <class T>
T readOr(const TKyxSettings& settings, const kyx::settings::Spec<T>& spec, const T& def, const QString& Acmf = {})
{
    return readValue<T>(keyOf(settings, spec.key, spec.scope), def, Acmf);
}

template <class T> T read(const TKyxSettings& settings, const kyx::settings::Spec<T>& spec, const QString& Acmf = {})
{
    return readOr(settings, spec, kyx::settings::defaultValue(spec), Acmf);
}

template <class T>
void write(const TKyxSettings& settings, const kyx::settings::Spec<T>& spec, kyx::settings::Param<T> value,
           const QString& Acmf = {})
{
    writeValue<T>(keyOf(settings, spec.key, spec.scope), value, Acmf);
}

} // namespace settings_io
