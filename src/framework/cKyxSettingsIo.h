#pragma once
// Shorthands of the settings' implementation files: one key of the workstation INI, read or written at once.
#include "framework/cIniFiles.h"

namespace settings_io
{

inline int readInt(const QString& key, int def, const QString& section = {})
{
    return ConfigINI().ReadInteger(key, def, section);
}

inline void writeInt(const QString& key, int value, const QString& section = {})
{
    ConfigINI().WriteInteger(key, value, section);
}

inline bool readBool(const QString& key, bool def, const QString& section = {})
{
    return ConfigINI().ReadBool(key, def, section);
}

inline void writeBool(const QString& key, bool value, const QString& section = {})
{
    ConfigINI().WriteBool(key, value, section);
}

inline QString readText(const QString& key, const QString& def = {}, const QString& section = {})
{
    return ConfigINI().ReadString(key, def, section);
}

inline void writeText(const QString& key, const QString& value, const QString& section = {})
{
    ConfigINI().WriteString(key, value, section);
}

// defDays: the default as days since 30 December 1899.
inline QDateTime readDateTime(const QString& key, double defDays)
{
    return ConfigINI().ReadDateTime(key, DateTimeFromSerial(defDays));
}

inline void writeDateTime(const QString& key, const QDateTime& value)
{
    ConfigINI().WriteDateTime(key, value);
}

// An enumerated setting: a stored ordinal outside 0..count-1 reads as the default.
inline int readOrdinal(const QString& key, int def, int count)
{
    const int value = readInt(key, def);
    return value >= 0 && value < count ? value : def;
}

} // namespace settings_io
