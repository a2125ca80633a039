/*
 * Supplies the rules behind the staged import dialogs without showing a window itself. A staged
 * row's values become a pick list item, an overwrite answer is remembered for the rest of a run,
 * and the text typed for a direct request is checked and joined into one list. The request check
 * and its error text split the memo by the same helper, so the line number in a message fits the
 * line that was judged.
 */
#include "integration/StagedImport.h"

#include "platform/ui/MsgDlgTypes.h"

#include <QUuid>

namespace
{
// A row with fewer columns than expected gives empty texts instead of an access past the end.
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

// A deal or stock number holds letters A-Z, a-z and digits; commas part the numbers of a line.
bool DealListCharacter(QChar c)
{
    // The limit of 128 comes first because isLetterOrNumber also accepts letters and digits of
    // other scripts, such as "é".
    return c.unicode() < 128 && (c.isLetterOrNumber() || c == u',');
}

// The character as the clerk can find it in the memo.
QString CharacterName(QChar c)
{
    if (c == u' ')
        return QStringLiteral("a blank");
    if (c == u'\t')
        return QStringLiteral("a tab");
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return QStringLiteral("a control character");
    return u'"' + QString(c) + u'"';
}

// The memo's lines without the carriage return of a CR LF line end.
QStringList MemoLines(const QString& memo)
{
    // Empty lines are kept here, so that the index plus one is the line the clerk sees.
    QStringList lines = memo.split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}
} // namespace

QString NewImportRun()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TStagedDeal StagedDealItem(const QStringList& values)
{
    TStagedDeal deal;
    deal.control = At(values, 0);
    if (At(values, 1).compare(QLatin1String("L"), Qt::CaseInsensitive) == 0) {
        deal.name = JoinName(At(values, 2), At(values, 5));
        // A lease name is cut at the first " LSE", in capitals only, after both parts were joined.
        // "ACME LSE" with "JOHN" is first "ACME LSE, JOHN" and ends as "ACME".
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
    // An earlier "to all" answer decides without calling ask again; it lasts as long as this
    // object, so each run needs a new one.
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
    // No, and any other way the question ends, skips this control only.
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

// Joins the lines that are not empty: "12,34", an empty line and "56" give "12,34,56". The list is
// built even when valid turns false, so the caller must look at valid before using it.
QString TDirectImportRequest::BuildDealNumStockList(const QString& memo, bool& valid)
{
    valid = InvalidCharacter(memo).isEmpty();
    QStringList parts;
    for (const QString& line : MemoLines(memo))
        if (!line.isEmpty())
            parts << line;
    return parts.join(u',');
}

// Stops at the first bad character, counting lines from 1; an empty result is also what
// BuildDealNumStockList takes as valid.
QString TDirectImportRequest::InvalidCharacter(const QString& memo)
{
    const QStringList lines = MemoLines(memo);
    for (int i = 0; i < lines.size(); ++i)
        for (const QChar c : lines.at(i))
            if (!DealListCharacter(c))
                return QStringLiteral("Line %1 holds %2").arg(i + 1).arg(CharacterName(c));
    return {};
}

// An empty memo and a bad character get different messages: a single blank is reported as a
// character, not as a missing number. Numbers() is replaced on each call and is meant for use only
// after an empty result.
QString TDirectImportRequest::Check(const QString& memo)
{
    bool valid = true;
    m_numbers = BuildDealNumStockList(memo, valid);
    if (m_numbers.isEmpty() && valid)
        return QStringLiteral("Stock/Deal Number(s) is not entered.");
    if (!valid)
        return QStringLiteral("Stock/Deal Number(s) entered not valid. ") + InvalidCharacter(memo) +
               QStringLiteral(": a number holds only letters and digits, and numbers are separated by commas or "
                              "new lines.");
    return {};
}
