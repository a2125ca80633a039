/*
 * Turns raw field texts of report rows into the texts that the bands print. The number formatters
 * put in their separators when the length fits and otherwise hand the text back as it came, so odd
 * input still prints. BrandCodes unpacks a packed brand text: TableAt picks a translation table by
 * layout and position, and the translated text is split into single letters. Parse08NameAddress
 * sorts the numbered message lines into four outputs. The lookup maps are built on first use and
 * then only read.
 */
#include "reports/uReportFormat.h"

#include "framework/cCustomKyxApplHelpers.h"
#include "platform/text/Currency.h"

#include <QMap>

namespace rptfmt
{

QString Format2(const QString& one, const QString& two)
{
    // Only an empty second text drops the slash: "A" and "" give "A", but "" and "B" give "/B".
    return two.isEmpty() ? one : one + QLatin1Char('/') + two;
}

QString FormatCSZ(const QString& city, const QString& state, const QString& zip)
{
    // One missing part blanks the whole line, so no stray comma or half an address line is
    // printed.
    if (city.isEmpty() || state.isEmpty() || zip.isEmpty())
        return {};
    return city + QStringLiteral(", ") + state + QStringLiteral("  ") + FormatZIP9(zip);
}

QString FormatYN(const QString& yn)
{
    // Only "Y" or "y" counts as yes; an empty text, "YES" or " Y" counts as no.
    return BoolToYN(yn.toUpper() == QLatin1String("Y"));
}

QString FormatVetTag(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (!trimmed.isEmpty()) {
        // The first character after the blanks decides, so " 25" gives "Partial". The fallback
        // below returns the code untrimmed.
        switch (trimmed.at(0).unicode()) {
        case '1':
            return QStringLiteral("100%");
        case '2':
            return QStringLiteral("Partial");
        case '3':
            return QStringLiteral("Other");
        default:
            break;
        }
    }
    return code;
}

QString FormatXOQDateMMDDYYYY(const QString& yyyymmdd)
{
    // The :: picks the global function of the same name, not this one. An empty date is answered
    // here and never reaches it.
    return yyyymmdd.isEmpty() ? QString() : ::FormatXOQDateMMDDYYYY(yyyymmdd);
}

QString FormatXOQCurrency(const QString& cents)
{
    return ::FormatXOQCurrency(cents, false, false, false, TEmptyMoneyText::Empty);
}

QString FormatIBT(const QString& ibt)
{
    // The length counts characters, not digits: "12345678" becomes "1234-5678", while a text that
    // already has its hyphen is nine long and stays as it is.
    return ibt.size() == 8 ? ibt.left(4) + QLatin1Char('-') + ibt.mid(4, 4) : ibt;
}

QString FormatLicenseNo(const QString& licenseNo)
{
    // A number already grouped is fourteen characters long and passes unchanged, so formatting
    // twice does no harm.
    if (licenseNo.size() != 12)
        return licenseNo;
    return licenseNo.left(4) + QLatin1Char('-') + licenseNo.mid(4, 4) + QLatin1Char('-') + licenseNo.mid(8, 4);
}

QString FormatZIP9(const QString& zip)
{
    return zip.size() == 9 ? zip.left(5) + QLatin1Char('-') + zip.mid(5, 4) : zip;
}

QString FormatMoney(const QString& amount)
{
    // A text that does not parse falls back to a default-constructed Currency, so the bad text
    // itself never reaches the band.
    const std::optional<kyx::Currency> value = kyx::Currency::fromString(amount.trimmed());
    return ::FormatXOQCurrency(value ? *value : kyx::Currency(), true, true, false);
}

QString PlateTagCodePrintDesc(const QString& code, int maxLength, const std::function<QString(const QString&)>& lookup)
{
    static const QMap<QString, QString> texts{{QStringLiteral("GN"), QStringLiteral("NEW ISSUE REG")},
                                              {QStringLiteral("S"), QStringLiteral("STD RENEW")},
                                              {QStringLiteral("W"), QStringLiteral("TFR W/RENEW")},
                                              {QStringLiteral("TX"), QStringLiteral("TFR EXCHANGE")},
                                              {QStringLiteral("WX"), QStringLiteral("TFR EXC W/RENEW")},
                                              {QStringLiteral("WR"), QStringLiteral("TFR W/RENEW REPL")},
                                              {QStringLiteral("TR"), QStringLiteral("TFR W/REPLCMNT")},
                                              {QStringLiteral("TS"), QStringLiteral("TFR W/STKR REPL")},
                                              {QStringLiteral("LM"), QStringLiteral("LIEN MAINTENANCE")}};
    // The match is exact, including case. A fixed text comes back whole: "WR" gives its sixteen
    // characters even with a maxLength of 10.
    const auto fixed = texts.constFind(code);
    if (fixed != texts.constEnd())
        return *fixed;
    // The cut applies to the looked-up description or, without a lookup, to the code itself.
    return (lookup ? lookup(code) : code).left(maxLength);
}

namespace
{

const QMap<QChar, QString>& WeightBrands()
{
    // TableAt hands out pointers to these maps, so they must stay static; a local map would leave
    // the pointer dangling.
    static const QMap<QChar, QString> map{{QLatin1Char('K'), QStringLiteral("JG")},
                                          {QLatin1Char('Y'), QStringLiteral("G")}};
    return map;
}

const QMap<QChar, QString>& ConditionBrands()
{
    // One letter stands for a combination: "X" gives "RWTM", which BrandCodes splits into R, W, T
    // and M.
    static const QMap<QChar, QString> map{
        {QLatin1Char('A'), QStringLiteral("RT")},   {QLatin1Char('B'), QStringLiteral("RW")},
        {QLatin1Char('C'), QStringLiteral("RN")},   {QLatin1Char('D'), QStringLiteral("RM")},
        {QLatin1Char('E'), QStringLiteral("WT")},   {QLatin1Char('F'), QStringLiteral("WN")},
        {QLatin1Char('G'), QStringLiteral("WM")},   {QLatin1Char('H'), QStringLiteral("TM")},
        {QLatin1Char('I'), QStringLiteral("MN")},   {QLatin1Char('J'), QStringLiteral("RWT")},
        {QLatin1Char('K'), QStringLiteral("RWN")},  {QLatin1Char('L'), QStringLiteral("RNM")},
        {QLatin1Char('O'), QStringLiteral("RWM")},  {QLatin1Char('P'), QStringLiteral("RTM")},
        {QLatin1Char('U'), QStringLiteral("WTM")},  {QLatin1Char('V'), QStringLiteral("WNM")},
        {QLatin1Char('X'), QStringLiteral("RWTM")}, {QLatin1Char('Y'), QStringLiteral("RWNM")}};
    return map;
}

const QMap<QChar, QString>& OtherBrands()
{
    // The same letter differs by table: "K" is "O" here, "JG" among the weights and "RWN" among
    // the conditions. The position must therefore choose the table.
    static const QMap<QChar, QString> map{{QLatin1Char('E'), QStringLiteral("E")},
                                          {QLatin1Char('K'), QStringLiteral("O")}};
    return map;
}

// The translation table of a 1-based position of the packed text, by layout.
const QMap<QChar, QString>* TableAt(bool layoutR, int position)
{
    // Positions count from 1 after the layout letter, so position 3 is the fourth character of the
    // brand text.
    const int weight[2] = {layoutR ? 1 : 6, layoutR ? 2 : 7};
    const int condition[2] = {layoutR ? 3 : 8, layoutR ? 4 : 9};
    const int other = layoutR ? 13 : 12;
    if (position == weight[0] || position == weight[1])
        return &WeightBrands();
    if (position == condition[0] || position == condition[1])
        return &ConditionBrands();
    if (position == other)
        return &OtherBrands();
    // No table means that the character stands for itself.
    return nullptr;
}

} // namespace

QStringList BrandCodes(const QString& brandText)
{
    if (brandText.isEmpty())
        return {};
    const bool layoutR = brandText.at(0) == QLatin1Char('R') || brandText.at(0) == QLatin1Char('r');
    const QString packed = brandText.mid(1);
    QStringList codes;
    for (int i = 0; i < packed.size(); ++i) {
        const QChar c = packed.at(i);
        const QMap<QChar, QString>* table = TableAt(layoutR, i + 1);
        // A character its table lacks also stands for itself. A blank trims to nothing and adds no
        // code, but still takes up its position: "RK A" gives J, G from position 1, nothing from
        // 2, and R, T from 3.
        const QString code = (table ? table->value(c, QString(c)) : QString(c)).trimmed();
        for (const QChar part : code)
            codes << QString(part);
    }
    return codes;
}

void Parse08NameAddress(const TReportRow& row, QString& name, QString& addr1, QString& addr2, QString& csz)
{
    for (int i = 1; i <= 10; ++i) {
        const QString line = row.Str(QStringLiteral("Msg") + QString::number(i));
        if (line.isEmpty())
            continue;
        // The five-character kind, not the slot number, decides the output, so lines may come in
        // any order; of two with the same kind the later wins. The sixth character is skipped:
        // "0001D ABC" gives "ABC". A kind without text empties its output.
        const QString kind = line.left(5);
        const QString text = line.mid(6);
        if (kind == QLatin1String("0001D"))
            name = text;
        else if (kind == QLatin1String("0002D"))
            addr1 = text;
        else if (kind == QLatin1String("0003D"))
            addr2 = text;
        else if (kind == QLatin1String("0004D"))
            csz = text;
    }
}

} // namespace rptfmt
