/*
 * Reads and writes typed settings as texts of one INI file, whose name is settled once, at
 * construction, from category and name. A typed read fetches the text through readText, parses it
 * and falls back to the caller's default; a typed write hands the value or its formatted text to
 * FIniFile. GetValue and SetValue only convert a QVariant and pass it to these typed functions, so
 * both routes store alike. ConfigINI shares one such object across the process until
 * ReleaseConfigINI drops it.
 */
#include "framework/cIniFiles.h"

#include "framework/cAppFolders.h"

#include <QMetaType>

namespace
{

QString sectionOf(const QString& path)
{
    return path.isEmpty() ? kIniApplicationSection : path;
}

QString dataRootFolder()
{
    // Ends in a slash because callers append the bare file name.
    return CommonAppDataFolder() + QLatin1Char('/') + ProgramBaseName() + QLatin1Char('/');
}

// The order of the tests matters: an empty name is settled by category before the search for a
// slash. With the prefix XO, "users.ini" becomes XOUSERS.INI in the data folder, while a name with
// a slash keeps its case and gets no prefix.
QString fileNameFor(TIniCategory cat, const QString& iniName)
{
    if (iniName.isEmpty() && cat == icConfig)
        return WorkstationIniFileName();
    if (iniName.isEmpty())
        return ProgramFolder() + (ProgramPrefix() + QStringLiteral("KYX.INI")).toUpper();
    if (!iniName.contains(QLatin1Char('/')))
        return dataRootFolder() + (ProgramPrefix() + iniName).toUpper();
    return iniName;
}

bool isDefaultOf(const QVariant& v, QMetaType::Type type)
{
    // Compares the type the variant holds, not what it could convert to: the string "1" is not a
    // Bool here.
    return v.typeId() == type;
}

int integerDefault(const QVariant& def)
{
    // Tested before toInt, which would turn true into 1 instead of -1. The Boolean cases of
    // GetValue and SetValue compare the result with 0, so the sign does not matter to them.
    if (isDefaultOf(def, QMetaType::Bool))
        return def.toBool() ? -1 : 0;
    return def.toInt();
}

kyx::Currency currencyDefault(const QVariant& def)
{
    // A Currency is taken as it is. A floating-point number or text that does not convert gives
    // zero, and what is left, such as an int, counts as whole units; an invalid variant ends there
    // as 0.
    if (def.metaType() == QMetaType::fromType<kyx::Currency>())
        return def.value<kyx::Currency>();
    if (isDefaultOf(def, QMetaType::Double) || isDefaultOf(def, QMetaType::Float))
        return kyx::Currency::fromDouble(def.toDouble()).value_or(kyx::Currency());
    if (isDefaultOf(def, QMetaType::QString))
        return kyx::Currency::fromString(def.toString()).value_or(kyx::Currency());
    return kyx::Currency::fromWhole(def.toLongLong());
}

QDateTime dateTimeDefault(const QVariant& def)
{
    if (isDefaultOf(def, QMetaType::QDateTime))
        return def.toDateTime();
    if (isDefaultOf(def, QMetaType::QDate))
        return QDateTime(def.toDate(), QTime(0, 0));
    // A bare time is put on day 0, 30 December 1899, so that time() in GetValue and SetValue gets
    // it back unchanged.
    if (isDefaultOf(def, QMetaType::QTime))
        return DateTimeFromSerial(0).addMSecs(def.toTime().msecsSinceStartOfDay());
    // The fraction is the time of day: 1.5 is noon on 31 December 1899.
    return DateTimeFromSerial(def.toDouble());
}

} // namespace

// The literal 0 selects the private constructor, which takes a finished file name; with two
// arguments this constructor would call itself.
TXOQIniFile::TXOQIniFile(TIniCategory aCat, const QString& IniName, const QString& /*RegName*/)
    : TXOQIniFile(aCat, fileNameFor(aCat, IniName), 0)
{
}

// FIniFile is built from the member, not the parameter, which the move has emptied. This relies on
// FIniFileName being declared before FIniFile.
TXOQIniFile::TXOQIniFile(TIniCategory aCat, QString fileName, int)
    : FIniFileName(std::move(fileName)), FCategory(aCat), FIniFile(FIniFileName)
{
}

std::unique_ptr<TXOQIniFile> TXOQIniFile::CreateInFolder(TIniCategory aCat, const QString& IniPath)
{
    QString folder = IniPath;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString name =
        ProgramPrefix() + (aCat == icConfig ? QStringLiteral("CONFIG.INI") : QStringLiteral("KYX.INI"));
    // make_unique cannot reach the private constructor, hence the plain new, owned at once by the
    // returned pointer.
    return std::unique_ptr<TXOQIniFile>(new TXOQIniFile(aCat, folder + name.toUpper(), 0));
}

std::optional<QString> TXOQIniFile::readText(const QString& Name, const QString& Path) const
{
    // FError is mutable so that const reads can reset it; a ClearValue result in Error() lasts
    // only until the next typed read.
    FError = false;
    return FIniFile.readValue(sectionOf(Path), Name);
}

QVariant TXOQIniFile::GetValue(const QString& Name, TIniValueType ValueType, const QVariant& DefValue,
                               const QString& Path)
{
    switch (ValueType) {
    case itInteger:
        return ReadInteger(Name, integerDefault(DefValue), Path);
    case itBoolean:
        return ReadBool(Name, integerDefault(DefValue) != 0, Path);
    case itString:
        return ReadString(Name, DefValue.toString(), Path);
    case itFloat:
        return ReadFloat(Name, DefValue.toDouble(), Path);
    case itCurrency:
        return QVariant::fromValue(ReadCurrency(Name, currencyDefault(DefValue), Path));
    case itDate:
        return ReadDate(Name, dateTimeDefault(DefValue).date(), Path);
    case itTime:
        return ReadTime(Name, dateTimeDefault(DefValue).time(), Path);
    case itDateTime:
        return ReadDateTime(Name, dateTimeDefault(DefValue), Path);
    }
    // Reached only with a ValueType outside the enumeration; the default then goes back
    // unconverted.
    return DefValue;
}

// The value follows the same conversion rules as a default in GetValue: true written as itInteger
// stores -1, while as itBoolean it goes to WriteBool.
void TXOQIniFile::SetValue(const QString& Name, const QVariant& Value, TIniValueType ValueType, const QString& Path)
{
    switch (ValueType) {
    case itInteger:
        return WriteInteger(Name, integerDefault(Value), Path);
    case itBoolean:
        return WriteBool(Name, integerDefault(Value) != 0, Path);
    case itString:
        return WriteString(Name, Value.toString(), Path);
    case itFloat:
        return WriteFloat(Name, Value.toDouble(), Path);
    case itCurrency:
        return WriteCurrency(Name, currencyDefault(Value), Path);
    case itDate:
        return WriteDate(Name, dateTimeDefault(Value).date(), Path);
    case itTime:
        return WriteTime(Name, dateTimeDefault(Value).time(), Path);
    case itDateTime:
        return WriteDateTime(Name, dateTimeDefault(Value), Path);
    }
}

bool TXOQIniFile::ClearValue(const QString& Name, const QString& Path)
{
    const QString section = sectionOf(Path);
    // Looked up before the delete, since afterwards a removed key and one that never existed look
    // the same.
    FError = FIniFile.valueExists(section, Name);
    if (FError)
        FIniFile.deleteKey(section, Name);
    return FError;
}

int TXOQIniFile::ReadInteger(const QString& Name, int Default, const QString& Path) const
{
    const auto text = readText(Name, Path);
    // The default covers two cases, here and in the typed reads below: no such key, and a text
    // that does not parse.
    return text ? kyx::parseIniInteger(*text).value_or(Default) : Default;
}

bool TXOQIniFile::ReadBool(const QString& Name, bool Default, const QString& Path) const
{
    // Goes through the integer reader, so "-1" and "2" read true, and a text that is no integer
    // gives Default.
    return ReadInteger(Name, Default ? 1 : 0, Path) != 0;
}

QString TXOQIniFile::ReadString(const QString& Name, const QString& Default, const QString& Path) const
{
    // Any text is a valid string, so Default is used only when readText finds nothing.
    return readText(Name, Path).value_or(Default);
}

double TXOQIniFile::ReadFloat(const QString& Name, double Default, const QString& Path) const
{
    const auto text = readText(Name, Path);
    return text ? ParseIniFloat(*text).value_or(Default) : Default;
}

kyx::Currency TXOQIniFile::ReadCurrency(const QString& Name, kyx::Currency Default, const QString& Path) const
{
    const auto text = readText(Name, Path);
    return text ? ParseIniCurrency(*text).value_or(Default) : Default;
}

QDate TXOQIniFile::ReadDate(const QString& Name, QDate Default, const QString& Path) const
{
    const auto text = readText(Name, Path);
    return text ? ParseIniDate(*text).value_or(Default) : Default;
}

QTime TXOQIniFile::ReadTime(const QString& Name, QTime Default, const QString& Path) const
{
    const auto text = readText(Name, Path);
    return text ? ParseIniTime(*text).value_or(Default) : Default;
}

QDateTime TXOQIniFile::ReadDateTime(const QString& Name, const QDateTime& Default, const QString& Path) const
{
    const auto text = readText(Name, Path);
    return text ? ParseIniDateTime(*text).value_or(Default) : Default;
}

void TXOQIniFile::WriteInteger(const QString& Name, int Value, const QString& Path)
{
    FIniFile.writeInteger(sectionOf(Path), Name, Value);
}

void TXOQIniFile::WriteBool(const QString& Name, bool Value, const QString& Path)
{
    FIniFile.writeBool(sectionOf(Path), Name, Value);
}

void TXOQIniFile::WriteString(const QString& Name, const QString& Value, const QString& Path)
{
    FIniFile.writeString(sectionOf(Path), Name, Value);
}

void TXOQIniFile::WriteFloat(const QString& Name, double Value, const QString& Path)
{
    // The formatter must stay in step with the parser in ReadFloat, or a stored value would read
    // back as the default; the same holds for the date and time pairs.
    FIniFile.writeString(sectionOf(Path), Name, FormatIniFloat(Value));
}

void TXOQIniFile::WriteCurrency(const QString& Name, kyx::Currency Value, const QString& Path)
{
    FIniFile.writeString(sectionOf(Path), Name, Value.toString());
}

void TXOQIniFile::WriteDate(const QString& Name, QDate Value, const QString& Path)
{
    FIniFile.writeString(sectionOf(Path), Name, FormatIniDate(Value));
}

void TXOQIniFile::WriteTime(const QString& Name, QTime Value, const QString& Path)
{
    FIniFile.writeString(sectionOf(Path), Name, FormatIniTime(Value));
}

void TXOQIniFile::WriteDateTime(const QString& Name, const QDateTime& Value, const QString& Path)
{
    FIniFile.writeString(sectionOf(Path), Name, FormatIniDateTime(Value));
}

bool TXOQIniFile::ValueExists(const QString& Sec, const QString& Name) const
{
    // The section name is passed on as given; the change from empty to "APPLICATION" belongs to
    // the functions that take a Path.
    return FIniFile.valueExists(Sec, Name);
}

bool TXOQIniFile::INISectionExists(const QString& SecName) const
{
    return FIniFile.sectionExists(SecName);
}

void TXOQIniFile::DeleteKey(const QString& SecName, const QString& Key)
{
    FIniFile.deleteKey(SecName, Key);
}

bool TXOQIniFile::ClearIniSection(const QString& aSec)
{
    FIniFile.eraseSection(aSec);
    return true;
}

QStringList TXOQIniFile::ReadSectionValues(const QString& SecName) const
{
    return FIniFile.readSectionValues(SecName);
}

void TXOQIniFile::ReadSectionValues(const QString& SecName, QStringList& SecValue) const
{
    // Replaces what the caller's list held instead of adding to it.
    SecValue = FIniFile.readSectionValues(SecName);
}

QString WorkstationIniFileName()
{
    // Worked out on each call, whereas an existing TXOQIniFile keeps the name it was built with.
    return dataRootFolder() + (ProgramPrefix() + QStringLiteral("CONFIG.INI")).toUpper();
}

namespace
{
std::unique_ptr<TXOQIniFile>& configIniSlot()
{
    // Created at first use, and returned by reference so that ConfigINI can fill the slot and
    // ReleaseConfigINI empty it.
    static std::unique_ptr<TXOQIniFile> slot;
    return slot;
}
} // namespace

TXOQIniFile& ConfigINI(const QString& Name)
{
    auto& slot = configIniSlot();
    // If the constructor throws, the slot stays empty and the next call tries again.
    if (!slot)
        slot = std::make_unique<TXOQIniFile>(icConfig, Name);
    return *slot;
}

void ReleaseConfigINI()
{
    // References that ConfigINI returned earlier dangle after this, so callers must fetch a new
    // one.
    configIniSlot().reset();
}
