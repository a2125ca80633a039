/*
 * Applies the plate-series rules to a deal's row, choosing colours and reissue reason from the
 * plate's first letter and the transaction type. CheckDEFYPlate either checks a transfer before
 * sending or writes the colours, depending on TransmitMode. Its writes go through Set, which lists
 * each column in Changed, so a write that bypasses Set would go unreported. ReissueMaterialExit
 * and ClearPreloadedPlate write to the row directly and report through their return values.
 */
#include "screens/rules/PlateSeriesRules.h"

#include "processing/codec/RecordFields.h"

namespace
{
// The comparison is exact, so case and surrounding blanks count.
bool In(const QString& value, std::initializer_list<const char16_t*> set)
{
    for (const char16_t* s : set) {
        if (value == QStringView(s))
            return true;
    }
    return false;
}

// Under the mandate E and F leave this set for the D series and K joins it, so no letter is in
// both sets. An empty letter is in neither.
bool IsReplateLetter(QChar letter, bool mandate)
{
    return mandate ? QStringView(u"GHJKY").contains(letter) : QStringView(u"EFGHJY").contains(letter);
}

// The reissue reason lives in RepPlateType on a registration-only deal, else in VehTransmissionType.
QString ReasonColumn(const kyx::IRecordFields& row)
{
    return row.text(QStringLiteral("VehColor")) == u"RO" ? QStringLiteral("RepPlateType")
                                                        : QStringLiteral("VehTransmissionType");
}

void Set(kyx::IRecordFields& row, TPlateSeriesResult& r, const QString& column, const QString& value)
{
    row.setText(column, value);
    r.Changed << column;
}

void Colours(kyx::IRecordFields& row, TPlateSeriesResult& r, const QString& previous, const QString& colour)
{
    Set(row, r, QStringLiteral("LeaseChg2"), previous);
    Set(row, r, QStringLiteral("PlateEmissionCode"), colour);
}
} // namespace

QChar PlateLetter(const QString& plate, const QString& repPlate, const QString& transferText)
{
    // The first text that is not blank wins: a blank Plate with " kab12" as replacement gives 'K'.
    for (const QString& s : {plate, repPlate, transferText}) {
        if (!s.trimmed().isEmpty())
            return s.trimmed().at(0).toUpper();
    }
    return {};
}

bool IsDSeries(QChar letter, bool mandate)
{
    return letter == u'D' || (mandate && (letter == u'E' || letter == u'F'));
}

bool IsDSeriesTransfer(const QString& type, const QString& reissueMaterial)
{
    return In(type, {u"TR", u"WR", u"GP", u"GR"}) || (In(type, {u"DR", u"DW"}) && reissueMaterial == u"1");
}

TPlateSeriesResult CheckDEFYPlate(kyx::IRecordFields& row, const TPlateSeriesInput& in)
{
    TPlateSeriesResult r;
    const QChar letter = PlateLetter(row.text(QStringLiteral("Plate")), in.RepPlate, in.TransferPlateText);
    // A chosen type overrides the one in the row, which is read only when the choice is blank.
    const QString type = in.PlateTagCode.trimmed().isEmpty() ? row.text(QStringLiteral("PlateTagCode"))
                                                             : in.PlateTagCode.trimmed();
    // This mode never touches colours or reason. Its one write empties RepPlate, and only on a
    // refusal.
    if (in.TransmitMode) {
        if (IsDSeries(letter, in.Mandate) && IsDSeriesTransfer(type, row.text(QStringLiteral("VehRecallInd")))) {
            Set(row, r, QStringLiteral("RepPlate"), QString());
            r.Refused = true;
        }
        return r;
    }
    // Plate "EAB1234" with type "T": before the mandate E is a replate letter, giving "R", "N" and
    // reason "G"; under it E is D series, giving "C" and "C".
    if (IsReplateLetter(letter, in.Mandate)) {
        // A type in neither list leaves the row as it is.
        if (In(type, {u"T", u"W", u"GT", u"GW", u"DR", u"DW", u"TR", u"WR", u"GR", u"GP"})) {
            Colours(row, r, QStringLiteral("R"), QStringLiteral("N"));
            Set(row, r, ReasonColumn(row), QStringLiteral("G"));
            r.Validate << QStringLiteral("LeaseChg2");
        } else if (In(type, {u"TX", u"WX", u"GX", u"GE", u"S"})) {
            Colours(row, r, QStringLiteral("N"), QStringLiteral("N"));
            r.Validate << QStringLiteral("LeaseChg2") << QStringLiteral("PlateEmissionCode");
        }
    } else if (IsDSeries(letter, in.Mandate)) {
        // Cleared before the type is looked at, so this happens even for a type in neither list
        // below.
        Set(row, r, QStringLiteral("VehTransmissionType"), QString());
        if (In(type, {u"T", u"W", u"GT", u"GW", u"S", u"DR", u"DW"})) {
            Colours(row, r, QStringLiteral("C"), QStringLiteral("C"));
            r.Validate << QStringLiteral("LeaseChg2") << QStringLiteral("PlateEmissionCode");
        } else if (In(type, {u"TX", u"WX", u"GX", u"GE"})) {
            Colours(row, r, QStringLiteral("N"), QStringLiteral("N"));
            r.Validate << QStringLiteral("LeaseChg2") << QStringLiteral("PlateEmissionCode");
        }
    } else {
        // Other letters land here, as does a deal with no plate text, whatever the transaction
        // type.
        Colours(row, r, QString(), QStringLiteral("N"));
        r.Validate << QStringLiteral("LeaseChg2");
    }
    return r;
}

QStringList ReissueMaterialExit(kyx::IRecordFields& row)
{
    const QString rep = row.text(QStringLiteral("RepPlate")).trimmed();
    const QString type = row.text(QStringLiteral("PlateTagCode"));
    // The empty test must come first, because rep.at(0) needs a character. The letters are those
    // of the mandate set, though no mandate flag is consulted here.
    if (rep.isEmpty() || !In(type, {u"DR", u"DW"}) || !QStringView(u"GHJKY").contains(rep.at(0).toUpper()))
        return {};
    const QString reason = ReasonColumn(row);
    // Material "1" writes "R", "N" and reason "G"; anything else writes "N", "N" and an empty
    // reason.
    const bool material = row.text(QStringLiteral("VehRecallInd")) == u"1";
    row.setText(QStringLiteral("LeaseChg2"), material ? QStringLiteral("R") : QStringLiteral("N"));
    row.setText(QStringLiteral("PlateEmissionCode"), QStringLiteral("N"));
    row.setText(reason, material ? QStringLiteral("G") : QString());
    return {QStringLiteral("LeaseChg2"), QStringLiteral("PlateEmissionCode"), reason};
}

bool ClearPreloadedPlate(kyx::IRecordFields& row)
{
    if (row.text(QStringLiteral("PlateId")) != u"1")
        return false;
    // PlateId is cleared with the rest, so a second call returns false and leaves a plate entered
    // since then alone.
    for (const char* column : {"Plate", "VehVIN", "RepPlate", "PlateType", "PlateId"})
        row.setText(QString::fromLatin1(column), QString());
    return true;
}
