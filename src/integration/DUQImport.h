#pragma once
// The mapping of the direct road: a deal line of the gateway (a comma text of name=value pairs named by the
// dealer system) becomes RegtImport column=value pairs by the field map "DUQImport.ini" of the program folder.
//
// The INI is read as raw lines, since its CalcFields lines hold "," and "|" and one deal name may feed several
// columns. Five sections in this order: FieldMap, LeaseOwner (lease deals only), CoOwner1 (other deals only),
// CoOwner2, CalcFields. Lines read DealName=Column, and in CalcFields Column=Function,P1|P2|... Amounts are
// summed as exact decimals and written with a point and two decimals, whatever the locale.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kyx::import
{

using TPairs = QList<QPair<QString, QString>>;

// The deal line's pairs (double-quoted items may hold commas; "" is a quote). Names compare without case.
class TDealValues
{
public:
    static TDealValues Parse(const QString& line);
    QString Value(const QString& name) const;
    bool IsLease() const;

private:
    TPairs m_pairs;
};

struct TDUQCompanyFlags {
    QString dms; // "DUQIMPDMS"
    bool cashPrice = true, totalTaxableFees = true, tax1Base = true, totalTrades = true;
};

class TDUQImportParser
{
public:
    explicit TDUQImportParser(const QString& iniText);
    // Lines of the INI that could not be read (no "="), one text each.
    const QStringList& Problems() const { return m_problems; }

    // The column=value pairs of the deal, in the order of the sections; false with error when a calculated field
    // cannot be computed.
    bool BuildKVList(const TDealValues& deal, const TDUQCompanyFlags& flags, TPairs& kv, QString& error) const;
    // Throws std::runtime_error for an unknown function or a value that is no number.
    static QString ComputeCalcField(const QString& spec, const TDealValues& deal, const TDUQCompanyFlags& flags);
    // ConvertDateSTD's reformatting of one value.
    static QString ConvertDate(const QString& value, const QString& from, const QString& to);

private:
    QList<QPair<QString, TPairs>> m_sections;
    QStringList m_problems;
};

} // namespace kyx::import
