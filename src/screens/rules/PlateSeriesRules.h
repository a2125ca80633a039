#pragma once
// The plate-series rules of a registration: the first letter of a plate decides the previous plate colour
// (LeaseChg2), the plate colour (PlateEmissionCode) and the reissue reason, and a D-series plate may not be
// transferred once the state replaces that series. The rules read and write the deal through its fields and
// report which columns they changed, so that the screen lets its engine validate exactly those.
#include <QString>
#include <QStringList>

namespace kyx
{
class IRecordFields;
}

// The D-series refusal shown when a transfer is checked before sending.
inline const QString kDSeriesRefusal = QStringLiteral("Transfers only, PennDot replacing the D-Series ");

struct TPlateSeriesInput {
    QString PlateTagCode;     // the transaction type being chosen; empty: the row's
    QString RepPlate;         // a replacement plate given by the caller; empty: none
    QString TransferPlateText; // what the transfer-plate edit shows
    bool Mandate = false;     // the replacement of the D, E and F series has begun (EnableKPLateMandate)
    bool TransmitMode = false; // checked before a transmission
};

struct TPlateSeriesResult {
    bool Refused = false;       // transmit mode: a D-series transfer (the caller sets IsDPlate and stops)
    QStringList Changed;        // columns written, in order
    QStringList Validate;       // columns the engine validates afterwards
};

// The plate letter the rule looks at: Plate, else the given replacement plate, else the transfer plate text.
QChar PlateLetter(const QString& plate, const QString& repPlate, const QString& transferText);
// Whether a letter belongs to the D series (D alone, or D, E and F under the mandate).
bool IsDSeries(QChar letter, bool mandate);
// Whether a transfer of this type is refused for a D-series plate: TR, WR, GP, GR, and DR or DW with reissue
// material "1". The refusal needs both a D-series letter and one of these types.
bool IsDSeriesTransfer(const QString& plateTagCode, const QString& reissueMaterial);

// The rule itself; the row must be editable.
TPlateSeriesResult CheckDEFYPlate(kyx::IRecordFields& row, const TPlateSeriesInput& input);

// Leaving the Renewal page's reissue material: a G, H, J, K or Y replacement plate on a DR or DW deal.
QStringList ReissueMaterialExit(kyx::IRecordFields& row);

// The Renewal transaction type changed: plate data that came from a preload (PlateId "1") is cleared. True when
// it was (the preload flag of the session goes off).
bool ClearPreloadedPlate(kyx::IRecordFields& row);
