// The shared value rules of the printouts and the values of the full printout, the pull ticket, the inquiry and
// licence verification reports and the lists.
#include "Lib/validation/CDVCommaText.h"
#include "reports/uReportFormat.h"
#include "reports/udmXOQReports.h"
#include "reports/urptCertificateRules.h"
#include "reports/urptPrintoutRules.h"

#include <QLocale>

namespace printrule
{

// Turns stored column texts into the words, dates, names and money that the printouts show. The
// functions keep no state: each result depends on the arguments, so they can be called in any
// order. Unreadable or missing input mostly ends as blank text or as 0 cents rather than as an
// error. Money goes through SumCents into whole cents and back to text through CentsText, and the
// acceptance lists are written and read as comma text by a pair of functions that share their key
// names. Mid counts from 1 and gives an empty text for a start below 1.
QString Mid(const QString& text, int from, int length)
{
    return from < 1 ? QString() : text.mid(from - 1, length);
}

// Blanks around the number are ignored for the test, so " 0123456789 " prints as "(012)345-6789".
// A text that fails the test is returned untrimmed, just as it came.
QString PhoneText(const QString& phone)
{
    const QString t = phone.trimmed();
    bool digits = t.size() == 10;
    for (const QChar c : t)
        digits = digits && c.isDigit();
    if (!digits)
        return phone;
    return QStringLiteral("(%1)%2-%3").arg(t.left(3), t.mid(3, 3), t.mid(6, 4));
}

// "481234567" becomes "48123-4567"; characters after the ninth are dropped. Five characters or
// fewer are returned unchanged.
QString ITZip(const QString& zip, const QString& state)
{
    if (zip.size() <= 5 || state == QLatin1String("XX"))
        return zip;
    return zip.left(5) + QLatin1Char('-') + zip.mid(5, 4);
}

// A part of blanks alone counts as empty, and the others are trimmed, so a missing middle name
// leaves no double blank: "ANN", " ", "LEE" gives "ANN LEE".
QString JoinNames(const QStringList& parts)
{
    QStringList given;
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            given << part.trimmed();
    return given.join(QLatin1Char(' '));
}

QString ShortDate(const TReportRow& row, const QString& field)
{
    const QDate date = row.Date(field);
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yy")) : QString();
}

QString LongDate(const TReportRow& row, const QString& field)
{
    const QDate date = row.Date(field);
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

QString InquiryDate(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    const QDate date = ParseStoredDate(text.trimmed());
    // The zero date itself is refused too, so the first day that prints is 12/31/1899.
    if (!date.isValid() || date <= QDate(1899, 12, 30))
        return {};
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

QString InsuranceName(const QString& code, const QString& description, const QString& agent)
{
    if (code.isEmpty())
        return QStringLiteral("None");
    const QString name = description.trimmed();
    // A description equal to the code tells the reader nothing, so it is treated like an empty one
    // and the typed agent is printed.
    return name.isEmpty() || name == code ? agent : name;
}

QString ITOwnerBlock(const TReportRow& row)
{
    auto s = [&row](const char* field) { return row.Str(QLatin1String(field)); };
    auto firstMiddle = [&](const char* first, const char* middle) {
        return s(middle).isEmpty() ? s(first) : s(first) + QLatin1Char(' ') + s(middle);
    };
    QString text;
    const QString last = s("Own1LastName"), last2 = s("Own2LastName");
    // Different last names give each owner a line of their own; a shared last name is printed
    // once, after both first names, as in "JOHN A & JANE B SMITH".
    if (last != last2) {
        text = s("Own1FirstName").isEmpty() ? last
                                            : firstMiddle("Own1FirstName", "OwnA1MiddleName") + QLatin1Char(' ') + last;
        // The second owner's type decides the form: "C" prints the last name field alone, "I" the
        // full name. With another type the second owner is left out of this branch.
        if (s("Own2Type") == QLatin1String("C"))
            text += QStringLiteral(" &\n") + last2;
        else if (s("Own2Type") == QLatin1String("I"))
            text += QStringLiteral(" &\n") + s("Own2FirstName") + QLatin1Char(' ') + s("OwnA2MiddleName") +
                    QLatin1Char(' ') + last2;
    } else {
        if (!s("Own1FirstName").isEmpty())
            text = firstMiddle("Own1FirstName", "OwnA1MiddleName");
        if (!text.isEmpty())
            text += QStringLiteral(" & ");
        if (!s("Own2FirstName").isEmpty())
            text += firstMiddle("Own2FirstName", "OwnA2MiddleName");
        // With neither first name given, the text starts with the joining blank, and trimming
        // leaves the last name alone.
        text = (text + QLatin1Char(' ') + last).trimmed();
    }
    text += QLatin1Char('\n') + s("OwnAddress1");
    // The second address line is added just when it has text, so that no empty line splits the
    // block.
    if (!s("OwnAddress2").isEmpty())
        text += QLatin1Char('\n') + s("OwnAddress2");
    return text + QLatin1Char('\n') + s("OwnCity") + QLatin1Char(' ') + s("OwnState") + QLatin1Char(' ') +
           ITZip(s("OwnZip"), s("OwnState"));
}

// Only the first letter counts and it must be a capital; letters not listed here print blank.
QString FullStatusText(const QString& status)
{
    if (status.isEmpty())
        return {};
    switch (status.at(0).unicode()) {
    case u'I':
    case u'J':
    case u'N':
    case u'O':
        return QStringLiteral("INCOMPLETE");
    case u'P':
        return QStringLiteral("PENDING");
    case u'R':
        return QStringLiteral("READY");
    case u'T':
        return QStringLiteral("COMPLETE");
    case u'V':
    case u'W':
        return QStringLiteral("RESERVED");
    case u'X':
        return QStringLiteral("BACKOUT");
    case u'Z':
        return QStringLiteral("CORRECTION");
    default:
        return {};
    }
}

// A plain "Y" means YES here, while VtfText makes no such test and accepts "2" instead.
QString OdtfText(const QString& survivor)
{
    return survivor == TEXT_ODTF_AND_VTF || survivor == TEXT_ODTF_ONLY || survivor == QLatin1String("Y")
               ? QStringLiteral("YES")
               : QStringLiteral("NO");
}

QString VtfText(const QString& survivor)
{
    return survivor == TEXT_ODTF_AND_VTF || survivor == QLatin1String("2") ? QStringLiteral("YES")
                                                                           : QStringLiteral("NO");
}

// The groups take 5, 4, 6 and 3 characters, 18 in all: "ABCDE1234FGHIJK567" prints as "ABCDE 1234
// FGHIJK - 567". Anything beyond the eighteenth character is dropped.
QString WIDDashed(const QString& wid)
{
    if (wid.isEmpty())
        return {};
    return wid.mid(0, 5) + QLatin1Char(' ') + wid.mid(5, 4) + QLatin1Char(' ') + wid.mid(9, 6) + QStringLiteral(" - ") +
           wid.mid(15, 3);
}

bool PullTicketAdmits(const QString& vehColor, const QString& status)
{
    // The whole status must be "T", unlike FullStatusText, which looks at the first letter. So
    // "TR2" with "T" is held back and "TR2" with "P" prints, and for other deals it is the
    // reverse.
    const bool complete = status == QLatin1String("T");
    return vehColor == QLatin1String("TR2") ? !complete : complete;
}

qint64 SumCents(const QStringList& amounts)
{
    qint64 cents = 0;
    for (const QString& amount : amounts) {
        QString t = amount.trimmed();
        // Currency signs and thousands commas go first, so that the minus is found at the start in
        // "-$1,234.50" as well as in "$-1,234.50".
        t.remove(QLatin1Char('$')).remove(QLatin1Char(','));
        const bool negative = t.startsWith(QLatin1Char('-'));
        if (negative)
            t.remove(0, 1);
        const QStringList parts = t.split(QLatin1Char('.'));
        bool okWhole = false, okFrac = true;
        const qint64 whole = parts.value(0).isEmpty() ? 0 : parts.value(0).toLongLong(&okWhole);
        // An empty whole part is read as 0, so ".5" counts as 50 cents instead of being skipped as
        // unreadable.
        okWhole = okWhole || parts.value(0).isEmpty();
        // One decimal is padded to two, and decimals after the second are cut, not rounded: "12.5"
        // gives 1250 and "12.349" gives 1234.
        const QString frac = (parts.value(1) + QStringLiteral("00")).left(2);
        const qint64 part = parts.size() > 1 ? frac.toLongLong(&okFrac) : 0;
        // A bad amount is passed over by itself; the rest of the list is still added up.
        if (t.isEmpty() || parts.size() > 2 || !okWhole || !okFrac)
            continue;
        cents += (negative ? -1 : 1) * (whole * 100 + part);
    }
    return cents;
}

QString CentsText(qint64 cents)
{
    // The sign is written separately because integer division loses it for small amounts: -5 / 100
    // is 0, yet -5 cents must read "-0.05". The cents are padded to two digits for the same reason
    // of place value.
    return rptfmt::FormatMoney(QStringLiteral("%1%2.%3")
                                   .arg(cents < 0 ? QStringLiteral("-") : QString())
                                   .arg(qAbs(cents) / 100)
                                   .arg(qAbs(cents) % 100, 2, 10, QLatin1Char('0')));
}

QString PullTicketOwner(const TReportRow& row)
{
    auto owner = [&row](const char* type, const char* first, const char* middle, const char* last) {
        // An owner whose type is not "I" is printed by the last name field alone, whatever the
        // first and middle name columns hold.
        if (row.Str(QLatin1String(type)) != QLatin1String("I"))
            return row.Str(QLatin1String(last)).trimmed();
        return JoinNames({row.Str(QLatin1String(first)), row.Str(QLatin1String(middle)), row.Str(QLatin1String(last))});
    };
    const QString one = owner("Own1Type", "Own1FirstName", "OwnA1MiddleName", "Own1LastName");
    const QString two = owner("Own2Type", "Own2FirstName", "OwnA2MiddleName", "Own2LastName");
    // The second owner is judged by the finished name, so an empty one adds no dangling " and ".
    return two.isEmpty() ? one : one + QStringLiteral(" and ") + two;
}

QString DldvStatusDescription(const TReportRow& row)
{
    const QString status = row.Str(QStringLiteral("Status")).trimmed();
    // Status "0" shows the first message alone, while "1" and "1F" list up to ten, one per line.
    // The first five characters are cut from each: "12345TEXT" prints "TEXT".
    if (status == QLatin1String("0"))
        return row.Str(QStringLiteral("Msg1")).mid(5);
    if (status != QLatin1String("1") && status != QLatin1String("1F"))
        return {};
    QStringList lines;
    for (int i = 1; i <= 10; ++i) {
        const QString msg = row.Str(QStringLiteral("Msg%1").arg(i));
        if (!msg.isEmpty())
            lines << msg.mid(5);
    }
    return lines.join(QLatin1Char('\n'));
}

QString ListFee(const QString& amount)
{
    return CentsText(SumCents({amount}));
}

TAgreementAcceptance AcceptanceFromCommaText(const QString& line)
{
    TAgreementAcceptance row;
    // The names must match those written by AcceptanceKeyList letter for letter, "Juridiction"
    // included; a name changed on one side only would leave its column empty.
    const std::pair<const char*, QString TAgreementAcceptance::*> keys[] = {
        {"Juridiction", &TAgreementAcceptance::jurisdiction},
        {"CMF", &TAgreementAcceptance::cmf},
        {"UserID", &TAgreementAcceptance::userId},
        {"UserName", &TAgreementAcceptance::userName},
        {"HardwareID", &TAgreementAcceptance::hardwareId},
        {"AcceptDte", &TAgreementAcceptance::acceptDate}};
    for (const QString& item : CDVSplitCommaText(line)) {
        QString name, value;
        // Items that are not name=value pairs are skipped, unknown names have no effect, and when
        // a name is repeated the last value stays.
        if (!CDVSplitNameValue(item, &name, &value))
            continue;
        for (const auto& [key, member] : keys)
            if (name == QLatin1String(key))
                row.*member = value;
    }
    return row;
}

QStringList AcceptanceKeyList(const QList<TAgreementAcceptance>& rows)
{
    QStringList lines;
    // Each pair is joined as one item, so a comma inside a user name does not split it when
    // AcceptanceFromCommaText reads the line back.
    for (const TAgreementAcceptance& row : rows)
        lines << CDVJoinCommaText({QStringLiteral("Juridiction=") + row.jurisdiction, QStringLiteral("CMF=") + row.cmf,
                                   QStringLiteral("UserID=") + row.userId, QStringLiteral("UserName=") + row.userName,
                                   QStringLiteral("HardwareID=") + row.hardwareId,
                                   QStringLiteral("AcceptDte=") + row.acceptDate});
    return lines;
}

QStringList AcceptanceColumns(const TAgreementAcceptance& row)
{
    return {row.jurisdiction, row.cmf, row.userId, row.userName, row.hardwareId, row.acceptDate};
}

QList<std::pair<QString, QString>> StopPairs(const TReportRow& row)
{
    const std::pair<const char*, const char*> pairs[] = {{"Cond1", "Cond2"},  {"Cond3", "Cond4"},
                                                         {"Cond5", "Cond6"},  {"Cond7", "Cond8"},
                                                         {"Cond9", "Cond10"}, {"OwnLine8", "OwnLine9"}};
    QList<std::pair<QString, QString>> shown;
    for (const auto& [a, b] : pairs) {
        const QString one = row.Str(QLatin1String(a)), two = row.Str(QLatin1String(b));
        // A half-filled pair is kept with its empty side, so the two texts stay in their own
        // places; up to six pairs are returned, in the order of the table.
        if (!one.isEmpty() || !two.isEmpty())
            shown.append({one, two});
    }
    return shown;
}

bool InquiryHasLiens(const TReportRow& row)
{
    // A blank column is no lien, whether the database keeps it as null or as an empty text.
    return !row.Str(QStringLiteral("Lien1Line1")).isEmpty() || !row.Str(QStringLiteral("Lien2Line1")).isEmpty();
}

} // namespace printrule
