/*
 * Answers questions about registration deals from plain values: strings and dates come in, and a
 * deal type, a filter expression, a yes or no, or the column values to write go back. Nothing here
 * reads or writes a row, so the caller applies the result. TListSource relies on ListFiltered to
 * decide whether its query is filtered, and the codes DealTypeChange puts in VehColor are ones
 * DealTypeOfCode turns back into the same type.
 */
#include "screens/lists/rules/uRegtListRules.h"

TDealType DealTypeOfCode(const QString& vehColor)
{
    if (vehColor == QLatin1String("TR1"))
        return ttTitleRegOneStep;
    if (vehColor == QLatin1String("TR2"))
        return ttTitleRegTwoStep;
    if (vehColor == QLatin1String("TO"))
        return ttTitleOnly;
    if (vehColor == QLatin1String("RO"))
        return ttRegi;
    if (vehColor == QLatin1String("NR"))
        return ttInTransit;
    // The codes are compared exactly, without trimming or folding case, so an empty code or "tr1"
    // ends here as well.
    return ttTitleReg;
}

QString StatusFilterExpression(int choice)
{
    if (choice == 1)
        return QStringLiteral("(TransactionStatus = 'I' OR TransactionStatus = 'J')");
    // This is a text comparison, so it takes T and also any status that sorts after it.
    if (choice == 2)
        return QStringLiteral("(TransactionStatus>='T')");
    // Any other choice, 0 among them, gives an empty expression, which ListFiltered counts as no
    // status filter.
    return {};
}

bool ListFiltered(const QString& statusExpression, const QString& searchText)
{
    // A search text of blanks alone does not turn filtering on; the expression is tested as it
    // stands.
    return !statusExpression.isEmpty() || !searchText.trimmed().isEmpty();
}

bool RowPastDeadline(const QString& status, const QDate& notaryDate, const QDate& tankDate, const QDate& today)
{
    if (status == QLatin1String("T") || !notaryDate.isValid() || !tankDate.isValid())
        return false;
    // The deadline day itself counts: with a deadline of 10 May the row is red on 10 May but not
    // on 9 May.
    return today >= tankDate;
}

std::optional<QMap<QString, QString>> DealTypeChange(TDealType chosen, const QString& status,
                                                     const QString& plateTagCode)
{
    static const QString open[] = {QString(), QStringLiteral("I"), QStringLiteral("J"), QStringLiteral("N"),
                                   QStringLiteral("O")};
    // The status is trimmed first, so one of blanks alone matches the empty first entry and counts
    // as open.
    if (std::find(std::begin(open), std::end(open), status.trimmed()) == std::end(open))
        return std::nullopt;
    if (plateTagCode == QLatin1String("NR"))
        return std::nullopt;
    struct Row {
        TDealType type;
        const char16_t *tag, *status, *code;
    };
    static const Row table[] = {{ttTitleRegOneStep, u"N", u"J", u"TR1"},
                                {ttTitleRegTwoStep, u"N", u"I", u"TR2"},
                                {ttTitleOnly, u"L", u"J", u"TO"},
                                {ttInTransit, u"NR", u"J", u"NR"}};
    const auto row = std::find_if(std::begin(table), std::end(table), [chosen](const Row& r) { return r.type == chosen; });
    // Types without a row, such as ttRegi and ttTitleReg, cannot be chosen for a change and give
    // nullopt.
    if (row == std::end(table))
        return std::nullopt;
    QMap<QString, QString> values{{QStringLiteral("PlateTagCode"), QString::fromUtf16(row->tag)},
                                  {QStringLiteral("TransactionStatus"), QString::fromUtf16(row->status)},
                                  {QStringLiteral("VehColor"), QString::fromUtf16(row->code)},
                                  {QStringLiteral("LeaseChg1"), QStringLiteral("N")}};
    // An in-transit deal also has its trade and lien name columns emptied, by writing null strings
    // to them.
    if (chosen == ttInTransit) {
        for (const char* trade : {"TradeAmount", "TradeVIN", "TradeMake", "TradeYear", "TradeBody", "TradeCond", "LienNames"})
            values.insert(QString::fromLatin1(trade), QString());
        values.insert(QStringLiteral("Lien2Chg"), QStringLiteral("E"));
    }
    return values;
}

const TSortTerms& RegtNameSortTerms()
{
    // The registration tables have an index of these terms (the dictionary's ixNameSort): a change here is made
    // there too, or the sort reads every deal.
    static const TSortTerms terms{
        {QStringLiteral("trim(ifnull(iif(Own1Type GLOB 'L*',LeaseName,Own1LastName),'')) COLLATE NOCASE"),
         QStringLiteral("trim(ifnull(iif(Own1Type GLOB 'L*',iif(LeaseNameType='C','',LeaseFirstName),"
                        "iif(Own1Type='C','',Own1FirstName)),'')) COLLATE NOCASE"),
         QStringLiteral("NameDesc COLLATE NOCASE")},
        {QStringLiteral("Own1Type"), QStringLiteral("Own1LastName"), QStringLiteral("Own1FirstName"),
         QStringLiteral("LeaseName"), QStringLiteral("LeaseNameType"), QStringLiteral("LeaseFirstName"),
         QStringLiteral("NameDesc")}};
    return terms;
}
