/*
 * Decides, for the rows of a posting template, which controls are open, which values are still
 * missing, what is cleared on leaving a row and how amounts are written. The functions keep no
 * state: they take a row or a text and return an answer, leaving the caller to apply it. The
 * checks for missing definition values build on the rules for open controls. The detail rules for
 * opening and for clearing follow the same chain of sign, amount and qualifier, so a change to one
 * must be made in the other.
 */
#include "integration/AIPostTmpltRules.h"

#include "integration/AIOptionsRules.h"

#include <QHash>
#include <QRegularExpression>

namespace kyx::ai
{

namespace
{

// These codes pair by position with TemplateUseWords: place 13 is "Refer" here and "Reference"
// there. A new use goes into both lists at the same place.
const QStringList& UseCodes()
{
    static const QStringList codes = {
        QStringLiteral("AccountNo"), QStringLiteral("Accrual"),   QStringLiteral("Amount"),
        QStringLiteral("CompanyNo"), QStringLiteral("ControlNo"), QStringLiteral("Date"),
        QStringLiteral("DocType"),   QStringLiteral("JournalNo"), QStringLiteral("Misc"),
        QStringLiteral("M13Flag"),   QStringLiteral("Qualifier"), QStringLiteral("QualifierValue"),
        QStringLiteral("ReferPrefix"), QStringLiteral("Refer"),   QStringLiteral("ReferSuffix"),
        QStringLiteral("Sign"),      QStringLiteral("StatCnt")};
    return codes;
}

bool Given(const QString& s)
{
    return !s.trimmed().isEmpty();
}

// The column holds a number, so an empty choice may have been stored as 0: that is no record source either.
bool SourceChosen(const QString& recSource)
{
    return Given(recSource) && recSource.trimmed() != QLatin1String("0");
}

// Two decimals from a whole number of cents.
QString FromCents(qint64 cents, bool negative)
{
    // The cents are padded to two digits, so 1205 gives "12.05". The sign is left off for zero,
    // which avoids "-0.00".
    const QString text = QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    return negative && cents != 0 ? QLatin1Char('-') + text : text;
}

} // namespace

QStringList TemplateUseWords()
{
    return {QStringLiteral("Account Number"), QStringLiteral("Accrual"),        QStringLiteral("Amount"),
            QStringLiteral("Company Number"), QStringLiteral("Control Number"), QStringLiteral("Date"),
            QStringLiteral("Document Type"),  QStringLiteral("Journal Number"), QStringLiteral("Miscellaneous"),
            QStringLiteral("Month-13"),       QStringLiteral("Qualifier"),      QStringLiteral("Qualifier Value"),
            QStringLiteral("Reference Prefix"), QStringLiteral("Reference"),    QStringLiteral("Reference Suffix"),
            QStringLiteral("Sign"),           QStringLiteral("Stat Count")};
}

QString TemplateUseCode(const QString& words)
{
    // Unknown words give index -1, for which value() returns an empty code.
    return UseCodes().value(TemplateUseWords().indexOf(words));
}

QString TemplateUseWordsOf(const QString& code)
{
    const QStringList words = TemplateUseWords();
    // A value that already is one of the words comes back unchanged; an unknown code gives an
    // empty text.
    if (words.contains(code))
        return code;
    return words.value(UseCodes().indexOf(code));
}

TDefControls DefinitionEnabled(const TDefinitionRow& r)
{
    TDefControls on{};
    // A protected row has every control off, whatever it holds.
    if (r.protectedRow)
        return on;
    const bool use = Given(r.elementType);
    const bool useAndDesc = use && Given(r.displayDescription);
    on[dcUse] = true;
    // Each control opens on the one before it: use, description, record source, field number, then
    // the two positions. Emptying an early value therefore closes all that depend on it.
    on[dcDescription] = use;
    on[dcRecSource] = useAndDesc;
    on[dcFieldNo] = on[dcRecSource] && SourceChosen(r.recSource);
    on[dcStartPos] = on[dcEndPos] = on[dcFieldNo] && Given(r.recFieldNo);
    on[dcDataFormat] = useAndDesc && (r.elementType == QLatin1String("Amount") || r.elementType == QLatin1String("Date"));
    // Output is the counterpart of the field number: a chosen record source opens the field
    // number, and no source opens the constant output, never both.
    on[dcOutput] = on[dcRecSource] && !SourceChosen(r.recSource);
    on[dcCharacteristics] = useAndDesc;
    return on;
}

QList<TDefControl> DefinitionMissing(const TDefinitionRow& r)
{
    // A protected row has all controls off, so its field number and output are not asked for,
    // while use, description and ending position are still checked.
    const TDefControls on = DefinitionEnabled(r);
    QList<TDefControl> missing;
    // "Qualifier" is in the list of uses but is not accepted for a definition, so it is reported
    // like an empty one.
    if (!Given(r.elementType) || r.elementType == QLatin1String("Qualifier"))
        missing.append(dcUse);
    if (!Given(r.displayDescription))
        missing.append(dcDescription);
    // An empty field number fails the pattern too, so a chosen record source without a field is
    // reported here.
    if (on[dcFieldNo] && !FieldNumberValid(r.recFieldNo))
        missing.append(dcFieldNo);
    if (Given(r.startPos) && !Given(r.endPos))
        missing.append(dcEndPos);
    if (on[dcOutput] && !Given(r.constantText))
        missing.append(dcOutput);
    return missing;
}

bool FieldNumberValid(const QString& text)
{
    // The host's record layouts number a field "record.field"; "3." names record 3 as a whole.
    static const QRegularExpression pattern(QStringLiteral("^[1-9][0-9]*\\.[0-9]*$"));
    // "3.12" and "3." match; "3", "0.1" and ".5" do not. The text is not trimmed, so a leading
    // space is refused as well.
    return pattern.match(text).hasMatch();
}

QStringList DataFormats(const QString& elementType)
{
    // The first entry is empty and stands for no conversion. Other element types get no list at
    // all, in step with DefinitionEnabled, which opens the format only for dates and amounts.
    if (elementType == QLatin1String("Date"))
        return {QString(),
                QStringLiteral("mmddyy"),
                QStringLiteral("mmddyyyy"),
                QStringLiteral("yymmdd"),
                QStringLiteral("yyyymmdd"),
                QStringLiteral("mm/dd/yy"),
                QStringLiteral("mm-dd-yy"),
                QStringLiteral("mm/dd/yyyy"),
                QStringLiteral("mm-dd-yyyy")};
    if (elementType == QLatin1String("Amount"))
        return {QString(), QStringLiteral("*100"), QStringLiteral("/100")};
    return {};
}

QString EndPosAfterStart(const QString& startPos, const QString& endPos)
{
    if (!Given(startPos))
        return {};
    // No ending position yet stays none: the clerk is asked for one rather than given one unseen.
    if (!Given(endPos))
        return {};
    const int start = startPos.trimmed().toInt();
    bool ok = false;
    const int end = endPos.trimmed().toInt(&ok);
    // An end before the start, or one that is no number, is moved to the start: 5 and 3 give "5",
    // while 5 and " 9 " give "9".
    return !ok || end < start ? QString::number(start) : endPos.trimmed();
}

QString NormaliseAmount(const QString& text)
{
    QString t = text.trimmed();
    // The minus may stand at either end, so "12.50-" is negative too. It is noted before the loop
    // below, which keeps only digits and points: "-1,234.5" is left as "1234.5" and ends as
    // "-1234.50".
    const bool negative = t.startsWith(QLatin1Char('-')) || t.endsWith(QLatin1Char('-'));
    QString kept;
    for (const QChar c : t)
        if (c.isDigit() || c == QLatin1Char('.'))
            kept.append(c);
    const qsizetype point = kept.indexOf(QLatin1Char('.'));
    // Without a point, or with several, the digits are read as whole cents: "1250" gives "12.50"
    // and "1.234.56" gives "1234.56". Only the last 18 digits are used, which a qint64 can hold.
    if (point < 0 || kept.count(QLatin1Char('.')) > 1) {
        kept.remove(QLatin1Char('.'));
        return kept.isEmpty() ? QString() : FromCents(kept.right(18).toLongLong(), negative);
    }
    // Sixteen digits are the limit here because the number is multiplied by 100 below and must
    // still fit a qint64.
    const QString whole = kept.left(point).right(16);
    const QString fraction = kept.mid(point + 1);
    // A point with no digit on either side is no amount and gives an empty text, not "0.00".
    if (whole.isEmpty() && fraction.isEmpty())
        return {};
    // The added zeros make a short fraction two digits long, so "5" counts as 50 cents. An empty
    // whole part converts to 0.
    qint64 cents = whole.toLongLong() * 100 + (fraction + QStringLiteral("00")).left(2).toLongLong();
    // Only the third decimal decides, and the carry runs into the whole part: "1.995" is 199 cents
    // plus 1, so "2.00". The sign is applied afterwards, so "-1.995" gives "-2.00".
    if (fraction.size() > 2 && fraction.at(2) >= QLatin1Char('5'))
        ++cents; // half a cent or more rounds up
    return FromCents(cents, negative);
}

std::optional<QString> OutputFromDescription(const TDefinitionRow& r)
{
    // No value means that the output is to be left alone, which differs from an empty text. A
    // constant already given, or a record source, is not overwritten.
    if (Given(r.constantText) || SourceChosen(r.recSource))
        return std::nullopt;
    // A description without digits normalises to an empty output for an amount.
    if (r.elementType == QLatin1String("Amount"))
        return NormaliseAmount(r.displayDescription);
    return r.displayDescription;
}

QString DefinitionDeleteRefusal(int seqNo, bool inUse)
{
    // The first entry is refused whether or not it is in use. An empty text means the definition
    // may be deleted.
    if (seqNo == 1)
        return kDeleteVersionEntry;
    return inUse ? kDefinitionInUse : QString();
}

bool DefinitionBlank(const TDefinitionRow& r)
{
    // A protected row never counts as blank, even when all its values are empty.
    if (r.protectedRow)
        return false;
    for (const QString* value : {&r.elementType, &r.displayDescription, &r.recSource, &r.recFieldNo, &r.startPos,
                                 &r.endPos, &r.dataConversion, &r.constantText, &r.characteristics})
        if (!value->isEmpty())
            return false;
    return true;
}

QStringList DefinitionExchangeProblems(const TDefinitionRow& r)
{
    // Collects the labels of the offending values, so that one message can name them all; an empty
    // list means the row can be written to the exchange file.
    QStringList bad;
    const std::pair<const char*, const QString*> values[] = {{"Display Description", &r.displayDescription},
                                                              {"Field Number", &r.recFieldNo},
                                                              {"Output Value", &r.constantText},
                                                              {"Characteristics", &r.characteristics}};
    for (const auto& [name, value] : values)
        if (!ExchangeTextAllowed(*value))
            bad.append(QLatin1String(name));
    return bad;
}

QStringList HeaderMissing(TDms dms, const THeaderRow& r)
{
    QStringList missing;
    if (!Given(r.sourceCo))
        missing.append(QStringLiteral("SourceCo"));
    if (dms == TDms::Adp && !Given(r.journalNo))
        missing.append(QStringLiteral("JournalNo"));
    if (!Given(r.acctgDate))
        missing.append(QStringLiteral("AcctgDate"));
    if (dms == TDms::Adp && !Given(r.docType))
        missing.append(QStringLiteral("DocType"));
    // One of the three reference parts is enough. When none is given all three columns are named,
    // since any of them would settle it.
    if (!Given(r.referNo) && !Given(r.referNoPrefix) && !Given(r.referNoSuffix))
        missing << QStringLiteral("ReferNoPrefix") << QStringLiteral("ReferNo") << QStringLiteral("ReferNoSuffix");
    return missing;
}

TDetailEnabled DetailEnabled(const TDetailRow& r)
{
    TDetailEnabled on;
    // The first qualifier is always open, as it does not wait for a sign and an amount like the
    // other four.
    on.qualField[0] = true;
    on.qualNot[0] = on.qualValue[0] = Given(r.qualField[0]);
    // Within each group the sign opens the amount, the amount opens the qualifier field, and that
    // opens its comparison and value.
    for (int n = 1; n < 5; ++n) {
        on.amount[n] = Given(r.sign[n]);
        on.qualField[n] = on.amount[n] && Given(r.amount[n]);
        on.qualNot[n] = on.qualValue[n] = on.qualField[n] && Given(r.qualField[n]);
    }
    return on;
}

QStringList DetailMissing(TDms dms, const TDetailRow& r)
{
    QStringList missing;
    if (dms == TDms::Adp && !Given(r.targetCo))
        missing.append(QStringLiteral("TargetCo"));
    if (!Given(r.accountNo))
        missing.append(QStringLiteral("AccountNo"));
    // The first amount is checked the other way round from the rest: here an amount asks for its
    // sign, while in groups 2 to 5 a sign asks for its amount.
    if (Given(r.amount1) && !Given(r.sign[0]))
        missing.append(QStringLiteral("Sign1"));
    if (Given(r.qualField[0])) {
        if (!Given(r.qualNot[0]))
            missing.append(QStringLiteral("QualifierNot1"));
        if (!Given(r.qualValue[0]))
            missing.append(QStringLiteral("QualifierValue1"));
    }
    for (int n = 1; n < 5; ++n) {
        // The arrays count from 0 and the column names from 1, so sign[1] without an amount is
        // reported as "Amount2".
        if (Given(r.sign[n]) && !Given(r.amount[n]))
            missing.append(QStringLiteral("Amount%1").arg(n + 1));
        if (Given(r.qualField[n]) && !Given(r.qualNot[n]))
            missing.append(QStringLiteral("QualifierNot%1").arg(n + 1));
    }
    return missing;
}

TDetailRow DetailAfterLeave(const TDetailRow& row)
{
    TDetailRow r = row;
    if (!Given(r.qualField[0]))
        r.qualNot[0].clear(), r.qualValue[0].clear();
    for (int n = 1; n < 5; ++n) {
        // This must come before the qualifier test below, which then sees the emptied field and
        // clears the rest in the same pass. The sign itself stays, so DetailMissing can still ask
        // for the amount.
        if (!Given(r.sign[n]) || !Given(r.amount[n]))
            r.amount[n].clear(), r.qualField[n].clear();
        if (!Given(r.qualField[n]))
            r.qualNot[n].clear(), r.qualValue[n].clear();
    }
    return r;
}

QList<int> Amount1SeqNos(const QString& stored)
{
    QList<int> out;
    // Empty parts and parts that are no number are skipped: "1||x|3" gives 1 and 3, which
    // Amount1Text writes back as "1|3". Order and duplicates are kept.
    for (const QString& part : stored.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (ok)
            out.append(n);
    }
    return out;
}

QString Amount1Text(const QList<int>& checked)
{
    QStringList parts;
    for (const int n : checked)
        parts.append(QString::number(n));
    return parts.join(QLatin1Char('|'));
}

bool DefinitionListed(TDms dms, const QString& column, const QString& elementType, const QString& recFieldNo)
{
    // Several columns can draw on one element type, such as the three control columns. The lookup
    // uses the full column name, so "ControlNo2" needs its own entry.
    static const QHash<QString, QString> byType = {
        {QStringLiteral("SourceCo"), QStringLiteral("CompanyNo")},  {QStringLiteral("TargetCo"), QStringLiteral("CompanyNo")},
        {QStringLiteral("AcctgDate"), QStringLiteral("Date")},      {QStringLiteral("DocType"), QStringLiteral("DocType")},
        {QStringLiteral("M13Flag"), QStringLiteral("M13Flag")},     {QStringLiteral("AllocID"), QStringLiteral("M13Flag")},
        {QStringLiteral("AccountNo"), QStringLiteral("AccountNo")}, {QStringLiteral("Accrual"), QStringLiteral("Accrual")},
        {QStringLiteral("ControlNo"), QStringLiteral("ControlNo")}, {QStringLiteral("ControlNo2"), QStringLiteral("ControlNo")},
        {QStringLiteral("Productivity"), QStringLiteral("ControlNo")}, {QStringLiteral("StatCount"), QStringLiteral("StatCnt")},
        {QStringLiteral("ReferNoPrefix"), QStringLiteral("ReferPrefix")}, {QStringLiteral("ReferNo"), QStringLiteral("Refer")},
        {QStringLiteral("ReferNoSuffix"), QStringLiteral("ReferSuffix")}};
    const bool nonAmount = elementType != QLatin1String("Amount");
    const bool withFieldNo = Given(recFieldNo);
    // The closing digit is cut so that "Amount1" to "Amount5" share one rule.
    const QString numbered = QString(column).remove(QRegularExpression(QStringLiteral("[1-5]$")));
    if (column == QLatin1String("JournalNo"))
        return dms == TDms::Adp ? elementType == QLatin1String("JournalNo") : nonAmount;
    // Tested ahead of the general lookup, which would list only the matching type. Here a numbered
    // field of another type is offered too, unless it is an amount.
    if (column.startsWith(QLatin1String("ReferNo")))
        return elementType == byType.value(column) || (nonAmount && withFieldNo);
    if (numbered == QLatin1String("Sign"))
        return elementType == QLatin1String("Sign");
    if (numbered == QLatin1String("Amount"))
        return elementType == QLatin1String("Amount");
    // A qualifier field compares something from a record, so only the field number counts and
    // amounts are listed too.
    if (numbered == QLatin1String("QualifierField"))
        return withFieldNo;
    if (numbered == QLatin1String("QualifierNot"))
        return elementType == QLatin1String("Qualifier");
    if (numbered == QLatin1String("QualifierValue"))
        return elementType == QLatin1String("QualifierValue");
    if (byType.contains(column))
        return elementType == byType.value(column);
    return nonAmount; // bank code, vendor number, the journal and posting descriptions
}

bool AllocIdEnabled(const QStringList& lineAllocIds, int currentLine, const QString& yesSeqNo)
{
    // Without a sequence number for "yes" no line can be holding it, so the box stays open.
    if (!Given(yesSeqNo))
        return true;
    for (int i = 0; i < lineAllocIds.size(); ++i)
        if (i != currentLine && lineAllocIds.at(i).trimmed() == yesSeqNo.trimmed())
            return false;
    return true;
}

} // namespace kyx::ai
