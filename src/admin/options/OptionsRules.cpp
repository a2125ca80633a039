/*
 * Turns stored option values into what the screens show, and typed texts back into values or
 * messages. The functions keep no state, and apart from ImportExtensions, which reads a folder and
 * its Import.ini, they work on their arguments alone. The station functions share one ordering, so
 * captions, indexes and types must change together. The daily-time functions build on each other:
 * ParseDailyTime reads the text, DailyTimeProblem applies the latest start to the result, and
 * DailyTimeOutsideWindow words the refusal from the same constant.
 */
#include "admin/options/OptionsRules.h"

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QRegularExpression>

namespace kyx::options
{

namespace
{

// With one registration step there is no F&I station and no counter service.
constexpr TStationType kOneStepTypes[] = {stSingle, stTitleClerk, stRemoteTC, stDLDV, stSupport};
// With several steps an index is cast straight to TStationType, so the enum's values 0 to 6 must
// keep the order of the seven captions.
constexpr int kManyStepTypeCount = 7;

// The latest time of day that can be stored for the daily pass: the getter replaces a stored time after 03:30,
// and the setter stamps a few seconds on, so 03:30 itself would be replaced.
const QTime kLatestDailyStart(3, 29);

} // namespace

// The order of each list is a contract with StationTypeForIndex and IndexForStationType: the short
// list follows kOneStepTypes, the long one the enum values.
QStringList StationTypeCaptions(int regtSteps)
{
    if (regtSteps <= 1)
        return {QStringLiteral("Single Station"), QStringLiteral("Central Title Clerk Wireless Station"),
                QStringLiteral("Remote Title Clerk Wireless Station"), QStringLiteral("DLDV/NMVTIS only"),
                QStringLiteral("XOQ Support")};
    return {QStringLiteral("Single Station"),         QStringLiteral("F&I Wireless Station"),
            QStringLiteral("Central Title Clerk Wireless Station"), QStringLiteral("Remote Title Clerk Wireless Station"),
            QStringLiteral("Counter Service"),        QStringLiteral("DLDV/NMVTIS only"),
            QStringLiteral("XOQ Support")};
}

TStationType StationTypeForIndex(int regtSteps, int index)
{
    if (regtSteps <= 1)
        return index >= 0 && index < int(std::size(kOneStepTypes)) ? kOneStepTypes[index] : stSingle;
    return index >= 0 && index < kManyStepTypeCount ? static_cast<TStationType>(index) : stSingle;
}

// Reverses StationTypeForIndex, but reports a type without an item as nullopt instead of falling
// back to stSingle, so the caller can tell the two apart.
std::optional<int> IndexForStationType(int regtSteps, TStationType type)
{
    if (regtSteps <= 1) {
        for (int i = 0; i < int(std::size(kOneStepTypes)); ++i)
            if (kOneStepTypes[i] == type)
                return i;
        return std::nullopt;
    }
    const int index = static_cast<int>(type);
    return index >= 0 && index < kManyStepTypeCount ? std::optional<int>(index) : std::nullopt;
}

// Relies on items being in ascending order. With items 30, 60, 90 and 45 stored, the loop stops at
// 60, selects index 1 and inserts 45 there, giving 30, 45, 60, 90. With 60 stored it selects index
// 1 and inserts nothing.
TRetentionBox RetentionBox(const QList<int>& items, int stored)
{
    TRetentionBox box;
    bool placed = false;
    for (const int item : items) {
        if (!placed && item >= stored) {
            placed = true;
            box.selected = int(box.items.size());
            if (item != stored)
                box.items.append(QString::number(stored));
        }
        box.items.append(QString::number(item));
    }
    return box;
}

// Blanks around the number are ignored. An empty box, "-1" and "1000" all give def.
int RetentionValue(const QString& text, int def)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= 0 && value <= 999 ? value : def;
}

// The C locale keeps the AM/PM marker in the form ParseDailyTime accepts, whatever language the
// workstation uses.
QString DailyTimeText(const QDateTime& stored)
{
    return QLocale::c().toString(stored.time(), QStringLiteral("hh:mm AP"));
}

std::optional<QTime> ParseDailyTime(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*([AaPp])[Mm]\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    // The pattern lets any one or two digits through, so 0:15 AM, 13:00 PM and 1:75 AM are refused
    // here.
    if (hour < 1 || hour > 12 || minute > 59)
        return std::nullopt;
    const bool pm = m.captured(3).compare(QStringLiteral("p"), Qt::CaseInsensitive) == 0;
    // The remainder turns hour 12 into 0 before the PM half is added: 12:05 AM becomes 00:05,
    // 12:05 PM becomes 12:05 and 1:05 PM becomes 13:05.
    return QTime(hour % 12 + (pm ? 12 : 0), minute);
}

QString DailyTimeOutsideWindow()
{
    return QStringLiteral("The daily processing starts between 12:00 AM and %1; enter a time in that window.")
        .arg(QLocale::c().toString(kLatestDailyStart, QStringLiteral("h:mm AP")));
}

QString DailyTimeProblem(const QString& text)
{
    const std::optional<QTime> time = ParseDailyTime(text);
    if (!time)
        return kInvalidTime;
    // The limit itself is accepted: 3:29 AM passes, 3:30 AM gets the window message.
    return *time > kLatestDailyStart ? DailyTimeOutsideWindow() : QString();
}

// Each control depends on the ones before it, so the order of the assignments matters. Without an
// XSLT file everything is off and unchecked, whatever is stored. The list box needs logging to be
// available, not checked; the retain box needs the list box checked, and shows the opposite of the
// stored flush setting.
TImportControls ImportControls(const TImportInputs& in)
{
    TImportControls c;
    c.xmlLoggingEnabled = in.xsltEnabled && !in.xsltFile.trimmed().isEmpty();
    c.xmlLoggingChecked = c.xmlLoggingEnabled && in.storedXmlLogging;
    c.showListEnabled = c.xmlLoggingEnabled;
    c.showListChecked = c.showListEnabled && in.storedDialogSetting;
    c.retainEnabled = c.xmlLoggingEnabled && c.showListChecked;
    c.retainChecked = c.retainEnabled && !in.storedFlushAfter;
    return c;
}

bool WebSuiteBoxEnabled(const QString& extension)
{
    return extension.compare(QStringLiteral("adp"), Qt::CaseInsensitive) == 0;
}

namespace
{
// The extensions read by the plug-ins among names: a plug-in's prefix stands for the extensions that Import.ini
// maps to it, or for itself when none is.
QStringList PluginExtensions(const QString& folder, const QStringList& names)
{
    static const QLatin1String kSuffix("Import.so");
    QStringList maps;
    for (const QString& name : names)
        if (name.compare(QLatin1String("Import.ini"), Qt::CaseInsensitive) == 0)
            maps = kyx::IniFile(QDir(folder).filePath(name)).readSectionValues(u"DLL MAP");
    QStringList out;
    for (const QString& name : names) {
        // A file named just "Import.so" has no prefix and is skipped.
        if (!name.endsWith(kSuffix, Qt::CaseInsensitive) || name.size() == kSuffix.size())
            continue;
        const QString prefix = name.chopped(kSuffix.size());
        QStringList mapped;
        // Each map line reads extension=prefix. With "xyz=Abc" in the map, AbcImport.so yields
        // XYZ; with no line for it, it yields ABC. Several lines may name the same prefix, and
        // each adds its extension.
        for (const QString& line : maps)
            if (line.section(u'=', 1).trimmed().compare(prefix, Qt::CaseInsensitive) == 0)
                mapped << line.section(u'=', 0, 0).trimmed().toUpper();
        out << (mapped.isEmpty() ? QStringList{prefix.toUpper()} : mapped);
    }
    return out;
}
} // namespace

QStringList ImportExtensions(const QString& folder, const QString& stateCode)
{
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    // Escaped so that the state code is matched literally inside both patterns.
    const QString state = QRegularExpression::escape(stateCode);
    const QRegularExpression csv(QStringLiteral("^%1_.*\\.csv$").arg(state), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression xslt(QStringLiteral("^%1.*_.*\\.xslt$").arg(state),
                                  QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    const auto take = [&out](const QString& name) {
        // The position is fixed, which assumes a two-character state code and one more character
        // before the extension: "TX_ABC1.csv" gives ABC.
        const QString ext = name.mid(3, 3).toUpper();
        if (!ext.isEmpty() && !out.contains(ext))
            out.append(ext);
    };
    // Separate passes keep the documented order: definition files in CSV come before XSLT ones,
    // and plug-ins come last. An extension already taken keeps its first place.
    for (const QString& name : names)
        if (csv.match(name).hasMatch())
            take(name);
    for (const QString& name : names)
        if (xslt.match(name).hasMatch())
            take(name);
    for (const QString& ext : PluginExtensions(folder, names))
        if (!out.contains(ext))
            out.append(ext);
    return out;
}

bool DirectImportComplete(const QString& dms, const QString& enterpriseId, const QString& storeId)
{
    return !dms.trimmed().isEmpty() && !enterpriseId.trimmed().isEmpty() && !storeId.trimmed().isEmpty();
}

QStringList ImportByItems()
{
    return {QStringLiteral("SN=Stock Number"), QStringLiteral("DN=Deal Number")};
}

} // namespace kyx::options

namespace kyx::options
{
// The checks run in order and the first problem wins, so a blank name in row 1 gets the THIS
// STATION message, not the one for a missing name. That comparison ignores surrounding blanks but
// not case.
QString StationRowProblem(int stationIdCode, const QString& name, const QString& terminalId)
{
    if (stationIdCode == 1 && name.trimmed() != kThisStation)
        return kFirstStationName;
    if (name.trimmed().isEmpty())
        return kStationNameRequired;
    if (terminalId.trimmed().isEmpty())
        return kTerminalIdRequired;
    return {};
}
} // namespace kyx::options
