/*
 * Turns one dealer deal line into column=value pairs. The parser sorts the INI's lines into fixed
 * sections once, when it is built; TDealValues::Parse splits a deal line, and BuildKVList then
 * walks the sections and looks up each named value in that deal. Calculated fields go through
 * ComputeCalcField, whose exceptions BuildKVList hands back as an error text. Building pairs does
 * not change the parser, so one instance serves many deals.
 */
#include "integration/DUQImport.h"

#include "platform/text/Currency.h"

#include <stdexcept>

namespace kyx::import
{

namespace
{

// The parser builds m_sections from this list, so an index found here is valid there too, and
// pairs come out in this order whatever the order in the INI. BuildKVList compares these exact
// spellings, so a section renamed here must be renamed there.
const QStringList kSections = {QStringLiteral("FieldMap"), QStringLiteral("LeaseOwner"), QStringLiteral("CoOwner1"),
                               QStringLiteral("CoOwner2"), QStringLiteral("CalcFields")};

bool Same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// An absent or blank value gives a default amount instead of an error, so a deal may leave out
// parts of a sum. Other text that does not parse throws, with the value's name in the message.
kyx::Currency Amount(const TDealValues& deal, const QString& name)
{
    const QString v = deal.Value(name).trimmed();
    if (v.isEmpty())
        return {};
    const auto amount = kyx::Currency::fromString(v);
    if (!amount)
        throw std::runtime_error(QStringLiteral("%1 \"%2\" is no amount").arg(name, v).toStdString());
    return *amount;
}

// A parameter past the end of the list reads as empty, so a spec may leave off trailing ones.
QString Param(const QStringList& p, int i)
{
    return i < p.size() ? p.at(i).trimmed() : QString();
}

// With parameter values 100, 20, 5, 3, 2 and 10, a system other than QEL gets 20 + 5 + 100 = 125
// whatever the flags say; QEL with only totalTrades off gets 20 + 5 + 100 + 3 + 2 = 130.
kyx::Currency ComputeCost(const QStringList& p, const TDealValues& deal, const TDUQCompanyFlags& flags)
{
    kyx::Currency sum = Amount(deal, Param(p, 1)) + Amount(deal, Param(p, 2));
    if (!Same(flags.dms.trimmed(), "QEL"))
        return sum + Amount(deal, Param(p, 0));
    const std::pair<int, bool> optional[] = {
        {0, flags.cashPrice}, {3, flags.totalTaxableFees}, {4, flags.tax1Base}, {5, flags.totalTrades}};
    for (const auto& [index, on] : optional)
        if (on)
            sum += Amount(deal, Param(p, index));
    return sum;
}

} // namespace

TDealValues TDealValues::Parse(const QString& line)
{
    TDealValues deal;
    QString item;
    bool quoted = false;
    const auto flush = [&] {
        const qsizetype eq = item.indexOf(u'=');
        // The split is at the first "=", so a value may hold further ones; its blanks are kept. An
        // item with nothing before "=" is dropped.
        if (eq > 0)
            deal.m_pairs.append({item.left(eq).trimmed(), item.mid(eq + 1)});
        item.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'"') {
            if (quoted && i + 1 < line.size() && line.at(i + 1) == u'"')
                item += line.at(++i);
            else
                quoted = !quoted;
        } else if (c == u',' && !quoted) {
            flush();
        } else if (c != u'\r' && c != u'\n') {
            item += c;
        }
    }
    flush();
    return deal;
}

// The first of two equal names wins, and an absent name cannot be told from an empty value.
QString TDealValues::Value(const QString& name) const
{
    for (const auto& [n, v] : m_pairs)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool TDealValues::IsLease() const
{
    return Same(Value(QStringLiteral("IsLeaseDeal")).trimmed(), "True");
}

TDUQImportParser::TDUQImportParser(const QString& iniText)
{
    for (const QString& s : kSections)
        m_sections.append({s, {}});
    int section = -1;
    const QStringList lines = iniText.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // An unknown header also ends the section before it, so its lines are skipped instead
            // of joining that section.
            section = -1;
            for (int s = 0; s < kSections.size(); ++s)
                if (kSections.at(s).compare(line.mid(1, line.size() - 2).trimmed(), Qt::CaseInsensitive) == 0)
                    section = s;
            continue;
        }
        if (section < 0)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            m_problems << QStringLiteral("DUQImport.ini line %1 has no \"=\" and is not used: %2").arg(i + 1).arg(line);
            continue;
        }
        m_sections[section].second.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
}

bool TDUQImportParser::BuildKVList(const TDealValues& deal, const TDUQCompanyFlags& flags, TPairs& kv,
                                   QString& error) const
{
    kv.clear();
    const bool lease = deal.IsLease();
    for (const auto& [section, lines] : m_sections) {
        if ((section == QLatin1String("LeaseOwner") && !lease) || (section == QLatin1String("CoOwner1") && lease))
            continue;
        const bool calc = section == QLatin1String("CalcFields");
        for (const auto& [left, right] : lines) {
            if (right.isEmpty())
                continue;
            try {
                // CalcFields lines name the column on the left, the other sections on the right,
                // so the pair is turned round for those.
                if (calc)
                    kv.append({left, ComputeCalcField(right, deal, flags)});
                else
                    kv.append({right, deal.Value(left)});
            } catch (const std::exception& e) {
                error = QStringLiteral("%1: %2").arg(left, QString::fromUtf8(e.what()));
                // kv still holds the pairs built before the failure, so it is not a complete deal.
                return false;
            }
        }
    }
    return true;
}

// Cuts by position and does not check the digits: "03152024" from MMDDYYYY to YYYYMMDD gives
// "20240315". An unknown format on either side returns the value as it came.
QString TDUQImportParser::ConvertDate(const QString& value, const QString& from, const QString& to)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return {};
    QString yyyy, mm, dd;
    if (Same(from, "MMDDYYYY")) {
        mm = v.mid(0, 2), dd = v.mid(2, 2), yyyy = v.mid(4, 4);
    } else if (Same(from, "YYYY-MM-DD")) {
        yyyy = v.mid(0, 4), mm = v.mid(5, 2), dd = v.mid(8, 2);
    } else {
        return value;
    }
    if (Same(to, "YYYYMMDD"))
        return yyyy + mm + dd;
    if (Same(to, "MM/DD/YYYY"))
        return mm + u'/' + dd + u'/' + yyyy;
    return value;
}

// Only the first comma separates the function from its parameters, which are split at "|". Most
// parameters name deal values, but the last two of ConvertDateSTD are the formats themselves.
QString TDUQImportParser::ComputeCalcField(const QString& spec, const TDealValues& deal, const TDUQCompanyFlags& flags)
{
    const qsizetype comma = spec.indexOf(u',');
    const QString function = (comma < 0 ? spec : spec.left(comma)).trimmed();
    const QStringList p = comma < 0 ? QStringList() : spec.mid(comma + 1).split(u'|');
    const auto value = [&](int i) { return deal.Value(Param(p, i)); };
    if (Same(function, "ComputeTradeAmount"))
        return (Amount(deal, Param(p, 0)) + Amount(deal, Param(p, 1))).toString(2);
    if (Same(function, "ConvertDateSTD"))
        return ConvertDate(value(0), Param(p, 1), Param(p, 2));
    if (Same(function, "FormatSoundex") || Same(function, "FormatZip"))
        return value(0).remove(u'-');
    // The first parameter's value decides: exactly "I" takes the second parameter's value,
    // anything else the third's.
    if (Same(function, "GetLastName"))
        return value(0).trimmed() == QLatin1String("I") ? value(1) : value(2);
    if (Same(function, "ComputeCost"))
        return ComputeCost(p, deal, flags).toString(2);
    throw std::runtime_error(QStringLiteral("unknown function \"%1\"").arg(function).toStdString());
}

} // namespace kyx::import
