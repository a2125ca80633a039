#include "screens/rules/DldvPoaData.h"

#include "framework/CLibText.h"

namespace dldv
{

QChar Flag(const QString& flags, int position)
{
    return position >= 1 && position <= flags.size() ? flags.at(position - 1) : QLatin1Char('0');
}

QString SetFlag(const QString& flags, int position, QChar value)
{
    if (position < 1 || position > kFlagCount)
        return flags;
    QString result = flags.isEmpty() ? QStringLiteral("0000") : flags;
    if (result.size() < kFlagCount)
        result = result.leftJustified(kFlagCount, QLatin1Char('0'));
    result[position - 1] = value;
    return result;
}

QString PartyTag(int party)
{
    static const char* const tags[] = {"O1", "O2", "L1", "L2"};
    return party >= 1 && party <= 4 ? QString::fromLatin1(tags[party - 1]) : QString();
}

QString PartyTitle(int party)
{
    static const char* const titles[] = {"Owner Information", "Co-Owner Information", "Lessee Information",
                                         "Co-Lessee Information"};
    return party >= 1 && party <= 4 ? QString::fromLatin1(titles[party - 1]) : QString();
}

const QStringList& Suffixes()
{
    static const QStringList list = {
        QStringLiteral("JR"),  QStringLiteral("SR"),   QStringLiteral("1ST"), QStringLiteral("I"),
        QStringLiteral("2ND"), QStringLiteral("II"),   QStringLiteral("3RD"), QStringLiteral("III"),
        QStringLiteral("4TH"), QStringLiteral("IV"),   QStringLiteral("5TH"), QStringLiteral("V"),
        QStringLiteral("6TH"), QStringLiteral("VI"),   QStringLiteral("7TH"), QStringLiteral("VII"),
        QStringLiteral("8TH"), QStringLiteral("VIII"), QStringLiteral("9TH"), QStringLiteral("IX")};
    return list;
}

TNameSplit SplitSuffix(const QString& lastNameColumn)
{
    const QStringList words = lastNameColumn.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() || !Suffixes().contains(words.last()))
        return {lastNameColumn, QString()};
    return {words.mid(0, words.size() - 1).join(QLatin1Char(' ')), words.last()};
}

QString JoinSuffix(const QString& lastName, const QString& suffix)
{
    return (lastName.trimmed() + QLatin1Char(' ') + suffix.trimmed()).trimmed();
}

QStringList SplitQuoted(const QString& text, QChar delim)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        if (c == delim && !quoted) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

QString PoaRecord(const QString& section9, int party)
{
    if (party < 1 || party > 4)
        return {};
    const QStringList groups = SplitQuoted(section9, QLatin1Char('~'));
    if (groups.size() < 5)
        return {};
    const QStringList subFields = SplitQuoted(groups.at(4), QLatin1Char(';'));
    return subFields.size() > party ? subFields.at(party) : QString();
}

QString ReplacePoaRecord(const QString& section9, int party, const QString& record)
{
    if (party < 1 || party > 4)
        return section9;
    QStringList groups = section9.isEmpty() ? QStringList() : SplitQuoted(section9, QLatin1Char('~'));
    while (groups.size() < 6)
        groups << QString(); // the four groups before, group 5 and the closing "~"
    QStringList subFields = SplitQuoted(groups.at(4), QLatin1Char(';'));
    if (subFields.first().isEmpty())
        subFields[0] = QStringLiteral("A");
    for (int p = int(subFields.size()); p <= 4; ++p)
        subFields << PartyTag(p) + QString(19, QLatin1Char('|'));
    subFields[party] = record;
    groups[4] = subFields.join(QLatin1Char(';'));
    return groups.join(QLatin1Char('~'));
}

const QStringList& PoaKeys()
{
    static const QStringList keys = {
        QStringLiteral("DLDV Exception"), QStringLiteral("DLDV Status"),        QStringLiteral("POA for Owner"),
        QStringLiteral("First Name"),     QStringLiteral("Middle Name"),        QStringLiteral("Last Name"),
        QStringLiteral("Suffix"),         QStringLiteral("DL Type"),            QStringLiteral("DL No/ID"),
        QStringLiteral("DL State"),       QStringLiteral("DL Expiration Date"), QStringLiteral("DOB"),
        QStringLiteral("Address 1"),      QStringLiteral("Address 2"),          QStringLiteral("Zip"),
        QStringLiteral("City"),           QStringLiteral("State")};
    return keys;
}

bool HasPoaSeparator(const QString& value)
{
    for (const QChar c : kPoaSeparators)
        if (value.contains(c))
            return true;
    return false;
}

QString BuildPoaRecord(const TPoaRecord& record)
{
    QString text;
    for (QString value : record.values) {
        StripChars(value, kPoaSeparators);
        text += value + QLatin1Char('|');
    }
    return text;
}

TPoaRecord ParsePoaRecord(const QString& text)
{
    TPoaRecord record;
    const QStringList items = SplitQuoted(text, QLatin1Char('|'));
    for (int i = 0; i < piCount && i < items.size(); ++i)
        record.values.at(std::size_t(i)) = ExtractStr(text, i + 1, QLatin1Char('|'));
    return record;
}

QString ExceptionCode(const QString& listText)
{
    if (listText == QLatin1String("MILITARY ID"))
        return QStringLiteral("M");
    if (listText == QLatin1String("OUT OF STATE  DL/ID"))
        return QStringLiteral("N");
    return QStringLiteral("Y");
}

QString ExceptionText(const QString& code)
{
    if (code == u"M")
        return QStringLiteral("MILITARY ID");
    if (code == u"N")
        return QStringLiteral("OUT OF STATE  DL/ID");
    return {};
}

QString PoaInfoText(const QString& record)
{
    if (record.isEmpty())
        return QStringLiteral("No Information");
    const QStringList items = SplitQuoted(record, QLatin1Char('|'));
    QString text;
    for (int i = 1; i <= PoaKeys().size() && i < items.size(); ++i) {
        QString value = ExtractStr(record, i + 1, QLatin1Char('|'));
        const QString& key = PoaKeys().at(i - 1);
        if (key == u"DL Expiration Date" || key == u"DOB")
            value = value.left(4) + QLatin1Char('/') + value.mid(4, 2) + QLatin1Char('/') + value.mid(6);
        text += QLatin1Char('\r') + key + QStringLiteral(" : ") + value;
    }
    return text;
}

namespace
{
// A date in an owner's DOB column, as the screen's date box writes one.
QString DobText(const QDate& day)
{
    return day.toString(QStringLiteral("MM/dd/yyyy"));
}
} // namespace

std::optional<QString> CoOwnerDobShorthand(const QString& dob, const QDate& today)
{
    if (dob.trimmed().compare(QLatin1String("C"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return DobText(today);
}

TTypeChange TypeChange(int party, const QString& type, const QString& flags, const QDate& today)
{
    TTypeChange change{SetFlag(flags, party, QLatin1Char('0')), std::nullopt, std::nullopt};
    const bool individual = type == u"I";
    const bool company = type == u"C";
    const QString todayText = DobText(today);
    switch (party) {
    case 1:
        if (individual || company)
            change.dob = individual ? QString() : todayText;
        if (individual || company || type == u"L")
            change.flags = SetFlag(change.flags, 5, individual ? QLatin1Char('Y') : QLatin1Char('0'));
        break;
    case 2:
        if (individual || company)
            change.dob = individual ? QString() : todayText;
        if (individual)
            change.exception = QStringLiteral("Y");
        break;
    case 3:
        if (individual || company || type == u"L")
            change.flags = SetFlag(change.flags, 6, individual ? QLatin1Char('Y') : QLatin1Char('0'));
        break;
    case 4:
        if (individual)
            change.exception = QStringLiteral("Y");
        break;
    default:
        return {flags, std::nullopt, std::nullopt};
    }
    return change;
}

} // namespace dldv
