/*
 * Collects notes on imported deals, keyed by control, and turns them into sentences for the clerk.
 * Begin drops what an earlier attempt left, Add files each new note under its deal, and
 * ClerkMessage fetches a deal's notes through NotesOf and lays them out with TImportNote::Text,
 * which takes its column names from the caption table. The VIN check stands apart: it keeps no
 * state and answers with a phrase that can follow the value in such a sentence.
 */
#include "integration/ImportResult.h"

#include "Lib/vehicle/Vincheck.h"

namespace
{

// The captions of the registration screen for the columns an import writes.
struct TCaption {
    QStringView column;
    QStringView caption;
};
// A column's name is no guide to its caption: Warranty is shown as Purchase Price and
// LienA1MiddleName as Lienholder 1 Address 2. A new row needs the wording of the screen, not a
// reading of the name.
const TCaption kCaptions[] = {
    {u"VehVIN", u"VIN"},
    {u"TradeVIN", u"Trade-in VIN"},
    {u"NotaryDate", u"Purchase Date"},
    {u"Warranty", u"Purchase Price"},
    {u"VehOdom", u"Odometer Reading"},
    {u"VehOdomStatus", u"Odometer Status"},
    {u"VehicleStatus", u"Vehicle Status"},
    {u"VehYear", u"Model Year"},
    {u"VehModel", u"Model"},
    {u"VehGrossWeight", u"Reg GVW"},
    {u"OwnNames", u"No of Owners"},
    {u"LeaseNames", u"No of Lessees"},
    {u"LienNames", u"No of Lienholders"},
    {u"Own1Type", u"Owner Type"},
    {u"Own1LastName", u"Owner Last Name"},
    {u"Own1FirstName", u"Owner First Name"},
    {u"OwnA1MiddleName", u"Owner Middle Name"},
    {u"Own2LastName", u"Co-Owner Last Name"},
    {u"Own2FirstName", u"Co-Owner First Name"},
    {u"OwnAddress1", u"Owner Address 1"},
    {u"OwnAddress2", u"Owner Address 2"},
    {u"OwnCity", u"Owner City"},
    {u"LeaseName", u"Lessee Last Name"},
    {u"LeaseFirstName", u"Lessee First Name"},
    {u"LeaseAddress", u"Lessee Address 1"},
    {u"LeaseMailAddress", u"Lessee Address 2"},
    {u"LeaseCity", u"Lessee City"},
    {u"Lease2Name", u"Co-Lessee Last Name"},
    {u"Lien1FirstName", u"Lienholder 1 FIN#"},
    {u"Lien1LastName", u"Lienholder 1 Name"},
    {u"Lien1Address", u"Lienholder 1 Address 1"},
    {u"LienA1MiddleName", u"Lienholder 1 Address 2"},
    {u"Lien1City", u"Lienholder 1 City"},
    {u"Lien2FirstName", u"Lienholder 2 FIN#"},
    {u"Lien2LastName", u"Lienholder 2 Name"},
    {u"Lien2Address", u"Lienholder 2 Address 1"},
    {u"LienA2MiddleName", u"Lienholder 2 Address 2"},
    {u"Lien2City", u"Lienholder 2 City"},
};

QString Quoted(const QString& value)
{
    return QLatin1Char('"') + value + QLatin1Char('"');
}

} // namespace

QString ImportColumnCaption(const QString& column)
{
    // Letter case does not matter here, so "vehvin" finds "VIN" too.
    for (const TCaption& c : kCaptions) {
        if (column.compare(c.column, Qt::CaseInsensitive) == 0)
            return c.caption.toString();
    }
    return column;
}

QString TImportNote::Text() const
{
    QString outcome;
    switch (What) {
    case LeftEmpty:
        outcome = QStringLiteral("left empty");
        break;
    case Cut:
        outcome = QStringLiteral("cut to fit");
        break;
    case Kept:
        outcome = QStringLiteral("kept as given");
        break;
    }
    // All four texts go into one arg call, which fills the places in a single pass: a value that
    // itself holds "%3" is shown as it is instead of taking in the problem text.
    return QStringLiteral("%1 %2 %3; %4.").arg(ImportColumnCaption(Column), Quoted(Value), Problem, outcome);
}

void TImportResult::Begin(const QString& control)
{
    Forget(control);
}

void TImportResult::Add(const QString& control, const TImportNote& note)
{
    // A deal gets its entry with its first note, so no entry is without notes, and the deals stay
    // in the order in which they were first noted.
    for (Deal& d : m_deals) {
        if (d.control == control) {
            d.notes << note;
            return;
        }
    }
    m_deals << Deal{control, {note}};
}

void TImportResult::Forget(const QString& control)
{
    // A control that has no entry changes nothing, so Begin can call this for a deal seen for the
    // first time.
    m_deals.removeIf([&](const Deal& d) { return d.control == control; });
}

QStringList TImportResult::Controls() const
{
    QStringList out;
    for (const Deal& d : m_deals)
        out << d.control;
    return out;
}

QList<TImportNote> TImportResult::NotesOf(const QString& control) const
{
    for (const Deal& d : m_deals) {
        if (d.control == control)
            return d.notes;
    }
    return {};
}

QString TImportResult::ClerkMessage(const QList<std::pair<QString, QString>>& deals) const
{
    QStringList blocks;
    for (const auto& [control, name] : deals) {
        const QList<TImportNote> notes = NotesOf(control);
        if (notes.isEmpty())
            continue;
        QString block = QStringLiteral("Control ") + control;
        if (!name.isEmpty())
            block += QStringLiteral(" (") + name + QLatin1Char(')');
        block += QLatin1Char(':');
        for (const TImportNote& note : notes)
            block += QStringLiteral("\n   ") + note.Text();
        blocks << block;
    }
    if (blocks.isEmpty())
        return {};
    return QStringLiteral("Some values of the imported deals were not taken as they came:\n\n") +
           blocks.join(QStringLiteral("\n\n")) + QStringLiteral("\n\nCheck these deals before they are sent.");
}

QString ImportedVinProblem(const QString& vin)
{
    if (vin.isEmpty())
        return {};
    QString excluded;
    bool otherCharacter = false;
    for (QChar c : vin) {
        // Each excluded letter is kept once, in order of appearance: O, I, O gives "OI". For other
        // characters the range test must come before the narrowing to char, or U+0141 would shrink
        // to 0x41 and be taken for the letter A.
        if (c == u'I' || c == u'O' || c == u'Q') {
            if (!excluded.contains(c))
                excluded += c;
        } else if (c.unicode() > 127 || !QByteArrayView(kyx::vin::ValidVINChars).contains(char(c.unicode()))) {
            otherCharacter = true;
        }
    }
    QStringList problems;
    if (vin.size() != 17)
        problems << QStringLiteral("has %1 characters, not 17").arg(vin.size());
    if (excluded.size() == 1)
        problems << QStringLiteral("holds the letter %1, which no VIN holds").arg(excluded);
    else if (!excluded.isEmpty())
        problems << QStringLiteral("holds the letters %1, which no VIN holds")
                        .arg(QStringList(excluded.split(QString(), Qt::SkipEmptyParts)).join(QStringLiteral(", ")));
    if (otherCharacter)
        problems << QStringLiteral("holds a character that no VIN holds");
    // The check digit is tested only when nothing else is wrong, so VINCheckSumValid is given just
    // 17 characters that all passed the loop above.
    if (problems.isEmpty() && !VINCheckSumValid(vin))
        problems << QStringLiteral("has a check digit that does not match the other characters");
    return problems.join(QStringLiteral(" and "));
}
