/*
 * Translates between the option texts a clerk chooses from and the short codes stored for them,
 * and holds a few text checks for the same frames. An index is found by looking up the stored
 * text's first letter in a string of letters, and a code is taken back from the choice list by
 * that index, so letters and choices must keep the same order. No state is kept.
 */
#include "integration/AIOptionsRules.h"

namespace kyx::ai
{

namespace
{
const QString kXoqSuffix = QStringLiteral("*XOQ");

int IndexOfFirstLetter(const QString& stored, QStringView letters)
{
    const QString s = stored.trimmed();
    // The empty text must be caught before at(0). For a stored "cdj" the letter C is at place 1 of
    // "GC", which is the choice "CDJ".
    return s.isEmpty() ? -1 : int(letters.indexOf(s.at(0).toUpper()));
}
} // namespace

QStringList PostingOptionChoices()
{
    return {QStringLiteral("SAVE TO WIP"), QStringLiteral("POST TO ACCOUNTING"), QStringLiteral("VALIDATION ONLY")};
}

QStringList PostingTriggerChoices()
{
    return {QStringLiteral("OVERNIGHT PROCESSING"), QStringLiteral("MANUAL PROCESSING")};
}

QStringList TransCodeChoices()
{
    return {QStringLiteral("GEJ"), QStringLiteral("CDJ")};
}

int PostingOptionIndex(const QString& stored)
{
    return IndexOfFirstLetter(stored, u"SPV");
}

int PostingTriggerIndex(const QString& stored)
{
    return IndexOfFirstLetter(stored, u"OM");
}

int TransCodeIndex(const QString& stored)
{
    return IndexOfFirstLetter(stored, u"GC");
}

QString PostingOptionCode(int index)
{
    // An index of -1 gives an empty text, so no choice stores an empty code.
    return PostingOptionChoices().value(index).left(1);
}

QString PostingTriggerCode(int index)
{
    return PostingTriggerChoices().value(index).left(1);
}

QString TransCodeCode(int index)
{
    return TransCodeChoices().value(index);
}

QString AdpLoginNameOnLeave(const QString& typed)
{
    if (typed.isEmpty() || typed.endsWith(kXoqSuffix))
        return typed;
    return typed + kXoqSuffix;
}

bool ExchangeTextAllowed(const QString& value)
{
    return !value.contains(QLatin1Char('@')) && !value.contains(QLatin1Char('^'));
}

bool ClearsCashDisbursementFields(bool transCodeChanged, const QString& transCode)
{
    return transCodeChanged && transCode.trimmed().toUpper() != QLatin1String("CDJ");
}

} // namespace kyx::ai
