#pragma once
// Typed access to single settings in INI files, and the workstation INI behind every stored setting.
//
// The workstation INI is <common application-data folder>/<program base name>/<P2>CONFIG.INI, P2 being the
// first two letters of the program's file name (XOQKYX -> XOQKYX/XOCONFIG.INI). Only the file name the
// program makes is upper case; the folders are used as they are. All users of the machine share the file.
// Section "APPLICATION" holds the workstation-wide settings; a section per company code holds that
// company's settings. An empty section name means "APPLICATION".
//
// Values are text (formats in cIniValueText.h): integers decimal (read also "0x" hexadecimal), Booleans
// "1"/"0" (any integer but 0 reads true), money as a decimal number (not cents), dates and times in fixed
// formats. A missing key, or a text that does not read as the type, gives the default. Nothing is cached:
// each read goes to the file, each write is on disk before it returns (kyx::IniError on failure).
//
// Settings of older Windows installations kept in the registry are not carried over: there is no registry
// here, so the per-key migration of the first read has nothing to move.
#include "framework/cIniValueText.h"
#include "platform/ini/IniFile.h"
#include "platform/text/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <memory>

enum TIniCategory { icXOQ, icConfig };
enum TIniValueType { itInteger, itBoolean, itString, itFloat, itCurrency, itDate, itTime, itDateTime };

// The section of workstation-wide settings.
inline const QString kIniApplicationSection = QStringLiteral("APPLICATION");

class TXOQIniFile
{
public:
    // File name by IniName:
    //   empty, icConfig -> the workstation INI (above)
    //   empty, icXOQ    -> <program folder>/<P2>KYX.INI
    //   without "/"     -> <common app-data>/<base name>/<P2 + IniName, upper case>
    //   with a "/"      -> IniName itself
    // RegName is accepted for the callers' sake and not used. Throws AppFolderError when the name needs the
    // common application-data folder and it is not known.
    explicit TXOQIniFile(TIniCategory aCat, const QString& IniName = {}, const QString& RegName = {});
    // The file <IniPath>/<P2>CONFIG.INI (icConfig) or <IniPath>/<P2>KYX.INI (icXOQ).
    static std::unique_ptr<TXOQIniFile> CreateInFolder(TIniCategory aCat, const QString& IniPath);

    const QString& IniFileName() const { return FIniFileName; }
    TIniCategory Category() const { return FCategory; }
    // False after every read; after ClearValue, whether a value was removed.
    bool Error() const { return FError; }
    kyx::IniFile& Ini() { return FIniFile; }
    const kyx::IniFile& Ini() const { return FIniFile; }

    // Generic typed access, Path being the section (empty: "APPLICATION"). GetValue returns a QVariant holding
    // int, bool, QString, double, kyx::Currency, QDate, QTime or QDateTime by ValueType. DefValue is converted
    // to the type: a Boolean default of an itInteger key gives -1 (true) or 0 (false); a number default of a
    // date type counts days since 30 December 1899.
    QVariant GetValue(const QString& Name, TIniValueType ValueType, const QVariant& DefValue, const QString& Path = {});
    void SetValue(const QString& Name, const QVariant& Value, TIniValueType ValueType, const QString& Path = {});
    // Removes the key from section Path (empty: "APPLICATION"); returns whether it was there.
    bool ClearValue(const QString& Name, const QString& Path = {});

    // The same, one function per type.
    int ReadInteger(const QString& Name, int Default, const QString& Path = {}) const;
    bool ReadBool(const QString& Name, bool Default, const QString& Path = {}) const;
    QString ReadString(const QString& Name, const QString& Default, const QString& Path = {}) const;
    double ReadFloat(const QString& Name, double Default, const QString& Path = {}) const;
    kyx::Currency ReadCurrency(const QString& Name, kyx::Currency Default, const QString& Path = {}) const;
    QDate ReadDate(const QString& Name, QDate Default, const QString& Path = {}) const;
    QTime ReadTime(const QString& Name, QTime Default, const QString& Path = {}) const;
    QDateTime ReadDateTime(const QString& Name, const QDateTime& Default, const QString& Path = {}) const;
    void WriteInteger(const QString& Name, int Value, const QString& Path = {});
    void WriteBool(const QString& Name, bool Value, const QString& Path = {});
    void WriteString(const QString& Name, const QString& Value, const QString& Path = {});
    void WriteFloat(const QString& Name, double Value, const QString& Path = {});
    void WriteCurrency(const QString& Name, kyx::Currency Value, const QString& Path = {});
    void WriteDate(const QString& Name, QDate Value, const QString& Path = {});
    void WriteTime(const QString& Name, QTime Value, const QString& Path = {});
    void WriteDateTime(const QString& Name, const QDateTime& Value, const QString& Path = {});

    // Pass-throughs to the file.
    bool ValueExists(const QString& Sec, const QString& Name) const;
    bool INISectionExists(const QString& SecName) const;
    void DeleteKey(const QString& SecName, const QString& Key);
    // Erases the section when it exists; always true.
    bool ClearIniSection(const QString& aSec);
    // The section's "name=value" lines.
    QStringList ReadSectionValues(const QString& SecName) const;
    void ReadSectionValues(const QString& SecName, QStringList& SecValue) const;

private:
    explicit TXOQIniFile(TIniCategory aCat, QString fileName, int);
    std::optional<QString> readText(const QString& Name, const QString& Path) const;

    QString FIniFileName;
    TIniCategory FCategory;
    kyx::IniFile FIniFile;
    mutable bool FError = false;
};

// The workstation INI file name (above).
QString WorkstationIniFileName();

// The process-wide workstation INI, created by the first call (every caller passes an empty Name; later calls
// return the same object whatever Name they pass).
TXOQIniFile& ConfigINI(const QString& Name = {});
// Drops the process-wide object; the next ConfigINI() builds it anew (after the common folder changed: tests).
void ReleaseConfigINI();
