#include "integration/StagedImport.h"

#include "platform/ui/MsgDlgTypes.h"

namespace
{
QString At(const QStringList& values, int i)
{
    return i < values.size() ? values.at(i).trimmed() : QString();
}

QString JoinName(const QString& first, const QString& second)
{
    if (!first.isEmpty() && !second.isEmpty())
        return first + QStringLiteral(", ") + second;
    return first.isEmpty() ? second : first;
}
} // namespace

TStagedDeal StagedDealItem(const QStringList& values)
{
    TStagedDeal deal;
    deal.control = At(values, 0);
    if (At(values, 1).compare(QLatin1String("L"), Qt::CaseInsensitive) == 0) {
        deal.name = JoinName(At(values, 2), At(values, 5));
        const qsizetype lse = deal.name.indexOf(QLatin1String(" LSE"));
        if (lse >= 0)
            deal.name.truncate(lse);
    } else {
        deal.name = JoinName(At(values, 2), At(values, 3));
    }
    deal.vin = At(values, 6);
    return deal;
}

bool TOverwriteAnswers::ShouldImport(bool exists, const std::function<int()>& ask)
{
    if (!exists)
        return true;
    if (m_all != All::Ask)
        return m_all == All::Yes;
    switch (ask()) {
    case mrYesToAll:
        m_all = All::Yes;
        return true;
    case mrNoToAll:
        m_all = All::No;
        return false;
    case mrYes:
        return true;
    default:
        return false;
    }
}

TDirectImportRequest::TDirectImportRequest(const QString& defaultImportBy)
{
    const QString by = defaultImportBy.trimmed().toUpper();
    m_dealIdType = by == QLatin1String("DN") ? QStringLiteral("DealNumber") : QStringLiteral("StockNumber");
    m_word = by == QLatin1String("DN") ? QStringLiteral("Deal") : by == QLatin1String("SN") ? QStringLiteral("Stock")
                                                                                             : QString();
}

QString TDirectImportRequest::LabelText() const
{
    return QStringLiteral("%1 Number(s) separated by comma or  New line").arg(m_word);
}

QString TDirectImportRequest::BuildDealNumStockList(const QString& memo, bool& valid)
{
    valid = true;
    QStringList parts;
    for (QString line : memo.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        for (const QChar c : line)
            if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == u',')))
                valid = false;
        if (!line.isEmpty())
            parts << line;
    }
    return parts.join(u',');
}

QString TDirectImportRequest::Check(const QString& memo)
{
    bool valid = true;
    m_numbers = BuildDealNumStockList(memo, valid);
    if (m_numbers.isEmpty() && valid)
        return QStringLiteral("Stock/Deal Number(s) is not entered.");
    if (!valid)
        return QStringLiteral("Stock/Deal Number(s) entered not valid.");
    return {};
}
