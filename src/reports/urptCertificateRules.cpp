/*
 * Decides what a registration certificate prints: the style of a record, the form of its names,
 * addresses and codes, and which captions stay blank. The functions share no state and work on the
 * row and codes passed in; empty text usually means nothing to print. The lessee path has an
 * order: IsLessee settles whether there is a lessee and whether the host's lines name him,
 * LesseeNames picks the name form from that, and RegistrantBlock and LesseeBox add the address.
 */
#include "reports/urptCertificateRules.h"

#include <QStringList>

namespace
{

QString S(const TReportRow& row, const char* field)
{
    return row.Str(QLatin1String(field));
}

// first (+ " " + middle when given) + " ", or nothing without a first name.
QString FirstMiddle(const QString& first, const QString& middle)
{
    if (first.isEmpty())
        return {};
    return first + (middle.isEmpty() ? QString() : QLatin1Char(' ') + middle);
}

// The equal-last-names case of the name forms: "First M & First2 M2 Last".
QString JointName(const QString& first1, const QString& middle1, const QString& first2, const QString& middle2,
                  const QString& last)
{
    QString text = FirstMiddle(first1, middle1);
    if (!text.isEmpty())
        text += QStringLiteral(" & ");
    text += FirstMiddle(first2, middle2);
    return text + QLatin1Char(' ') + last;
}

} // namespace

// Joins the tag bits a style may print. rcDuplicate lacks kTagPage1 and kTagInitialCode,
// rcTitleOnly lacks kTagPage2; DetailBeforePrint and Page2BeforePrint drop the same pages and must
// stay in step with this.
int StyleMask(TRegCertStyle style)
{
    switch (style) {
    case rcTitleReg:
        return kTagPage1 | kTagPage2 | kTagInitialCode; // 19
    case rcDuplicate:
        return kTagPage2 | 4; // 6: the credential without the tag-initial code
    case rcTitleOnly:
        return kTagPage1 | 8; // 9
    }
    return 0;
}

TRegCertStyle ChooseStyle(bool duplicateCard, bool isWID, const QString& ptc, const QDate& plateExpDate,
                          const QDate& today)
{
    // The order of the tests is the rule: a duplicate card stays rcDuplicate even for a WID or a
    // lien code, and a WID is settled before the plate tag code is read.
    if (duplicateCard)
        return rcDuplicate;
    if (isWID)
        return rcTitleOnly;
    if (certrule::In(ptc, {"L", "LR", "LS", "PA", "PM", "PK", "PE"}))
        return rcTitleOnly;
    // The expiry day itself still counts: with an expiry of June 30 the style is rcTitleReg on
    // June 30 and rcTitleOnly on July 1. An invalid date counts as expired.
    if (ptc == QLatin1String("MA"))
        return plateExpDate.isValid() && today <= plateExpDate ? rcTitleReg : rcTitleOnly;
    return rcTitleReg;
}

namespace certrule
{

bool In(const QString& value, std::initializer_list<const char*> list)
{
    for (const char* item : list)
        if (value == QLatin1String(item))
            return true;
    return false;
}

bool Given(const QString& value)
{
    const QString t = value.trimmed();
    return !t.isEmpty() && t != QLatin1String("/");
}

QString FormatWordDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("MMM d, yyyy")) : QString();
}

// "$" and "," go wherever they stand; the sign stays.
QString FormatCurrency(const QString& amount)
{
    QString text = amount.trimmed();
    text.remove(QLatin1Char('$')).remove(QLatin1Char(','));
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Text that does not parse, empty text included, gives 0.00 instead of staying blank;
    // "$1,234.5" gives "1234.50" and "-12" gives "-12.00".
    return QString::number(ok ? value : 0.0, 'f', 2);
}

// Five characters or fewer pass unchanged; a longer text is split by position, so "190011234"
// gives "19001-1234" and what follows the ninth character is dropped.
QString FormatZip(const QString& zip)
{
    return zip.size() < 6 ? zip : zip.left(5) + QLatin1Char('-') + zip.mid(5, 4);
}

QString CheckBox(const QString& caption, bool marked)
{
    return (marked ? QStringLiteral("[X] ") : QStringLiteral("[ ] ")) + caption;
}

bool IsNotRegOnlyOrReissueMaterial(const QString& ptc)
{
    return !In(ptc, {"GN", "GT", "GR", "GP", "GS", "DR", "DW"});
}

// Returns caption and weight together, so a line without a positive whole number disappears with
// its caption: "0" or a blank gives nothing.
QString GetWeightValue(const QString& caption, const QString& weight)
{
    bool ok = false;
    const int w = weight.trimmed().toInt(&ok);
    return ok && w > 0 ? caption + weight : QString();
}

// Taking characters past the end gives empty text, so a short number only leaves trailing blanks,
// which trimmed removes.
QString GroupWID(const QString& wid)
{
    return QStringList{wid.mid(0, 5), wid.mid(5, 4), wid.mid(9, 6), wid.mid(15, 3)}.join(QLatin1Char(' ')).trimmed();
}

QString WIDHumanReadable(const QString& wid)
{
    if (wid.isEmpty())
        return {};
    QString text = QStringLiteral("*  ");
    for (const QChar c : wid)
        text += c + QStringLiteral("  ");
    return text + QLatin1Char('*');
}

// Builds the lookup key by position: R, ten characters of Lease1Character, then the third, fourth
// and ninth of Lease2Character. With "0100000000" and "AB12CDEF3" the key is "R0100000000123".
QString BrandCode(const TReportRow& row)
{
    const QString lease2 = S(row, "Lease2Character");
    return QStringLiteral("R") + S(row, "Lease1Character").left(10) + lease2.mid(2, 2) + lease2.mid(8, 1);
}

// Reads the same positions as BrandCode; empty text and all zeros both mean that a part holds no
// brand.
bool BrandCaptionShown(const TReportRow& row)
{
    const QString lease1 = S(row, "Lease1Character");
    const QString lease2 = S(row, "Lease2Character");
    const QString weight = lease2.mid(2, 2);
    const QString other = lease2.mid(8, 1);
    return (!lease1.isEmpty() && lease1 != QLatin1String("0000000000")) ||
           (!weight.isEmpty() && weight != QLatin1String("00")) || (!other.isEmpty() && other != QLatin1String("0"));
}

QString TagInitialCode(const TReportRow& row, const QString& ptc)
{
    const QString recall = S(row, "VehRecallInd").trimmed();
    QString code;
    // A filled VehRecallInd decides the "T" alone, by its first character; the plate tag code is
    // asked only when it is blank. A "TX" record without it, with a Sticker and no UnSticker,
    // gives "TS".
    if (!recall.isEmpty())
        code = recall.startsWith(QLatin1Char('1')) || recall.startsWith(QLatin1Char('5')) ? QStringLiteral("T")
                                                                                          : QString();
    else if (!In(ptc, {"S", "W", "T", "L", "MA", "DR", "DW", "TS", "GT", "GW", "GS"}))
        code = QStringLiteral("T");
    if (!row.IsNull(QStringLiteral("Sticker")))
        code += QLatin1Char('S');
    if (!S(row, "UnSticker").isEmpty())
        code += QLatin1Char('W');
    return code;
}

// Both numbers count from zero for rscComm, so 0 and 2 print "1 OF 3"; other sources print a fixed
// text.
QString PageCounter(TReportSource source, int idxPageNo, int maxPageNo)
{
    if (source == rscComm)
        return QStringLiteral("%1 OF %2").arg(idxPageNo + 1).arg(maxPageNo + 1);
    return QStringLiteral("02 OF 02");
}

// Sets hostLines on both paths, so callers need not preset it; for code "S" the host's line wins
// over the LeaseMail codes.
bool IsLessee(const TReportRow& row, const QString& ptc, bool* hostLines)
{
    if (ptc == QLatin1String("S") && Given(S(row, "Own1TimeAddress1"))) {
        *hostLines = true;
        return true;
    }
    *hostLines = false;
    return In(S(row, "LeaseMail"), {"1", "2", "6"});
}

QString LesseeNamesForm1(const TReportRow& row)
{
    const QString last = S(row, "LeaseName"), last2 = S(row, "Lease2Name");
    if (last == last2)
        return JointName(S(row, "LeaseFirstName"), S(row, "LeaseMiddleName"), S(row, "Lease2FirstName"),
                         S(row, "Lease2MiddleName"), last);
    QString text = last;
    const QString first = FirstMiddle(S(row, "LeaseFirstName"), S(row, "LeaseMiddleName"));
    if (!first.isEmpty())
        text = first + QLatin1Char(' ') + text;
    // "C" appends Lease2Name alone and "I" the full name; a type other than these leaves the
    // second lessee out.
    const QString type = S(row, "Lease2NameType");
    if (type == QLatin1String("C")) {
        text += QStringLiteral(" &\n") + last2;
    } else if (type == QLatin1String("I")) {
        const QString middle2 = S(row, "Lease2MiddleName");
        text += QStringLiteral(" &\n") + S(row, "Lease2FirstName") +
                (middle2.isEmpty() ? QString() : QLatin1Char(' ') + middle2) + QLatin1Char(' ') + last2;
    }
    return text;
}

// One-line form that leaves a shared last name to the second part: Ann and Carl, both with last
// name Roe, give "Ann & Carl Roe". Trimming drops the blanks that empty parts leave.
QString LesseeNamesForm2(const TReportRow& row)
{
    QString first = (S(row, "LeaseFirstName") + QLatin1Char(' ') + S(row, "LeaseMiddleName")).trimmed();
    if (S(row, "LeaseName") != S(row, "Lease2Name"))
        first = (first + QLatin1Char(' ') + S(row, "LeaseName")).trimmed();
    const QString second = ((S(row, "Lease2FirstName") + QLatin1Char(' ') + S(row, "Lease2MiddleName")).trimmed() +
                            QLatin1Char(' ') + S(row, "Lease2Name"))
                               .trimmed();
    return second.isEmpty() ? first : first + QStringLiteral(" & ") + second;
}

QString HostLines(const TReportRow& row)
{
    QString text = QStringLiteral("None");
    if (Given(S(row, "Own1TimeAddress1")))
        text = S(row, "Own1TimeAddress1");
    if (Given(S(row, "Own1TimeAddress2")))
        text += S(row, "Own1TimeAddress2");
    for (const char* mark : {"/S", "/D", "/C"})
        text.remove(QLatin1String(mark));
    return text;
}

// Starts with a line break because callers append it straight to the names.
QString LesseeAddressLines(const TReportRow& row)
{
    QString text = QLatin1Char('\n') + S(row, "LeaseAddress");
    if (!S(row, "LeaseMailAddress").isEmpty())
        text += QLatin1Char('\n') + S(row, "LeaseMailAddress");
    return text + QLatin1Char('\n') + S(row, "LeaseCity") + QLatin1Char(' ') + S(row, "LeaseState") + QLatin1Char(' ') +
           FormatZip(S(row, "LeaseZip"));
}

QString OwnerNames(const TReportRow& row)
{
    const QString last = S(row, "Own1LastName"), last2 = S(row, "Own2LastName");
    if (last == last2)
        return JointName(S(row, "Own1FirstName"), S(row, "OwnA1MiddleName"), S(row, "Own2FirstName"),
                         S(row, "OwnA2MiddleName"), last);
    QString text = last;
    const QString first = FirstMiddle(S(row, "Own1FirstName"), S(row, "OwnA1MiddleName"));
    if (!first.isEmpty())
        text = first + QLatin1Char(' ') + text;
    // With differing last names an "NR" record stops at the first owner.
    if (S(row, "PlateTagCode") == QLatin1String("NR"))
        return text;
    const QString type = S(row, "Own2Type");
    if (type == QLatin1String("C"))
        text += QStringLiteral(" &\n") + last2;
    else if (type == QLatin1String("I"))
        text += QStringLiteral(" &\n") + S(row, "Own2FirstName") + QLatin1Char(' ') + S(row, "OwnA2MiddleName") +
                QLatin1Char(' ') + last2;
    return text;
}

namespace
{

// The lessee's names for the registrant block and the lessee box; empty when there are none.
QString LesseeNames(const TReportRow& row, const QString& ptc, bool hostLines, bool* form1)
{
    *form1 = !hostLines && !In(ptc, {"DR", "DW", "MA"});
    if (*form1)
        return LesseeNamesForm1(row);
    // Only "MA" takes form 2; "DR", "DW" and an "S" with the host's lines take HostLines.
    return ptc != QLatin1String("MA") ? HostLines(row) : LesseeNamesForm2(row);
}

} // namespace

QString RegistrantBlock(const TReportRow& row, const QString& ptc)
{
    bool host = false;
    if (!IsLessee(row, ptc, &host)) {
        QString text = OwnerNames(row) + QLatin1Char('\n') + S(row, "OwnAddress1");
        if (!S(row, "OwnAddress2").isEmpty())
            text += QLatin1Char('\n') + S(row, "OwnAddress2");
        return text + QLatin1Char('\n') + S(row, "OwnCity") + QLatin1Char(' ') + S(row, "OwnState") + QLatin1Char(' ') +
               FormatZip(S(row, "OwnZip"));
    }
    bool form1 = false;
    const QString names = LesseeNames(row, ptc, host, &form1);
    if (form1)
        return names + LesseeAddressLines(row);
    return names.isEmpty() ? QString() : names.trimmed() + LesseeAddressLines(row);
}

QString LesseeBox(const TReportRow& row, const QString& ptc)
{
    bool host = false;
    if (!IsLessee(row, ptc, &host))
        return QStringLiteral("None");
    bool form1 = false;
    const QString names = LesseeNames(row, ptc, host, &form1);
    // The cut to 65 characters applies to the names alone, so the address is not shortened by it.
    return names.isEmpty() ? QStringLiteral("None") : names.left(65).trimmed() + LesseeAddressLines(row);
}

QStringList OwnerAddressLines(const TReportRow& row)
{
    const QString cityState = S(row, "OwnCity") + QLatin1Char(' ') + S(row, "OwnState");
    const QString zip = FormatZip(S(row, "OwnZip"));
    if (!S(row, "OwnAddress2").isEmpty())
        return {S(row, "OwnAddress1"), S(row, "OwnAddress2"), cityState, zip};
    // The blank fourth entry keeps the list at four lines, whichever branch is taken.
    return {S(row, "OwnAddress1"), cityState, zip, QString()};
}

QString MailCode(const TReportRow& row)
{
    return QStringLiteral("Mail Code: ") + (S(row, "Own1Type") == QLatin1String("L") ? S(row, "LeaseMail") : QString());
}

QString EmissionLine(const TReportRow& row)
{
    // Fuel is tested first, so "C" or "N" suppresses the line whatever EmisInspInd says; of the
    // indicator's values only "1" and "3" print it.
    if (In(S(row, "VehFuel"), {"C", "N"}))
        return {};
    const QString county = S(row, "Own1Type") != QLatin1String("L") ? S(row, "OwnCounty") : S(row, "LeaseCounty");
    const QString text = QStringLiteral("EMISSION INSPECTION REQUIRED/DIESEL VEHICLES EXEMPT");
    const QString inspection = S(row, "EmisInspInd");
    if (inspection == QLatin1String("3"))
        return text + QStringLiteral("  COUNTY: ") + county;
    if (inspection == QLatin1String("1"))
        return text + QStringLiteral("    COUNTY: ") + county;
    return {};
}

} // namespace certrule
