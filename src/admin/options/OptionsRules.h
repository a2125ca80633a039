#pragma once
// The rules of the Options screens that need no window: the station-type choices by registration steps, the
// retention boxes, the daily-processing time box, the enabling chain of the file-import controls, the import
// extensions found in the import definitions folder and the direct-import save check.
#include "framework/cKyxTypes.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace kyx::options
{

// ---- station type ----
// The captions of the station-type choice: five with one registration step, seven with more.
QStringList StationTypeCaptions(int regtSteps);
// The station type an index of that choice stands for; any index outside it reads as a single station.
TStationType StationTypeForIndex(int regtSteps, int index);
// The index that shows a stored station type; nullopt when the choice has no item for it.
std::optional<int> IndexForStationType(int regtSteps, TStationType type);

// ---- retention boxes ----
struct TRetentionBox {
    QStringList items;
    int selected = -1; // -1: nothing selected
};
// The box's items with the stored number selected: a number that is not an item is put in before the first
// larger item; one larger than every item selects nothing.
TRetentionBox RetentionBox(const QList<int>& items, int stored);
// What the box's text stores: its number, or the default when it is no number from 0 to 999.
int RetentionValue(const QString& text, int def);

// ---- daily processing time ----
// The text the time box shows for a stored moment ("hh:mm AP").
QString DailyTimeText(const QDateTime& stored);
// The time a typed text stands for; nullopt when it is no time of day of at most 12 hours with AM or PM.
std::optional<QTime> ParseDailyTime(const QString& text);
// The message for a typed time the daily pass would not keep (empty when it is kept): no time at all, or a
// time after the latest start of the pass (a later stored time is replaced when it is read).
QString DailyTimeProblem(const QString& text);
inline const QString kInvalidTime = QStringLiteral("Invalid time entered");
QString DailyTimeOutsideWindow();

// ---- file-import enabling chain ----
struct TImportInputs {
    bool xsltEnabled = true;
    QString xsltFile;
    bool storedXmlLogging = false;
    bool storedDialogSetting = false;
    bool storedFlushAfter = false;
};
struct TImportControls {
    bool xmlLoggingEnabled = false, xmlLoggingChecked = false;
    bool showListEnabled = false, showListChecked = false;
    bool retainEnabled = false, retainChecked = false;
};
TImportControls ImportControls(const TImportInputs& in);
// The web-suite import box is enabled only for the extension "adp" in any case.
bool WebSuiteBoxEnabled(const QString& extension);

// The import roads installed in folder, as extensions: the three-character extensions of the definition files
// ("<state>_xxx*.csv" first, then the "<state>*_*.xslt" files' characters 4 to 6), then the extensions that a
// plug-in "<prefix>Import.so" there reads (those Import.ini's [DLL MAP] gives that prefix, else the prefix
// itself); each once, upper case, in the order found (names sorted).
QStringList ImportExtensions(const QString& folder, const QString& stateCode);

// ---- direct import ----
inline const QString kDirectImportIncomplete =
    QStringLiteral("Please Enter all the configuaration data for Direct Import");
// Whether DMS, enterprise id and store id are all given (blanks do not count).
bool DirectImportComplete(const QString& dms, const QString& enterpriseId, const QString& storeId);
// "SN=Stock Number", "DN=Deal Number".
QStringList ImportByItems();
inline const QString kQelDms = QStringLiteral("QEL");

} // namespace kyx::options

namespace kyx::options
{
// Why a station row cannot be stored as it stands (empty when it can): row 1 keeps the name "THIS STATION",
// every row needs a name and a terminal id.
QString StationRowProblem(int stationIdCode, const QString& name, const QString& terminalId);
inline const QString kThisStation = QStringLiteral("THIS STATION");
inline const QString kFirstStationName =
    QStringLiteral("This station name must be THIS STATION and cannot be edited.");
inline const QString kStationNameRequired =
    QStringLiteral("A station name is required, use Delete to delete a station.");
inline const QString kTerminalIdRequired =
    QStringLiteral("A terminal ID is required for the purchase order system.");
} // namespace kyx::options
