/*
 * Turns the plain values of a deal into what the registration screen may do and say. Delete, the
 * tool-bar buttons and the pending-deal texts reduce the status to one letter through Letter and
 * branch on it. The refusal texts first sort the deal into a TTypedDeal with TypedDealOf and pick
 * the sentence by that kind. Nothing here reads the database or keeps state between calls, so the
 * functions can be called in any order and again whenever a value changes.
 */
#include "screens/rules/RegtEntryRules.h"

namespace
{
// Only the first character after trimming counts, so " P1" reads as P. A blank status gives a null
// QChar, which equals none of the status letters.
QChar Letter(const QString& status)
{
    const QString s = status.trimmed();
    return s.isEmpty() ? QChar() : s.at(0);
}
bool OneOf(QChar c, QStringView letters)
{
    // A null letter belongs to no set, so a caller for whom a blank status matters has to test
    // isNull itself, as RegtDeleteAction does.
    return !c.isNull() && letters.contains(c);
}
} // namespace

// The letter sets do not overlap, so the order of the tests does not decide the result. An
// unlisted letter, such as X, falls through to LocalDelete and is handled like a deal that never
// reached the host.
TRegtDeleteAction RegtDeleteAction(const QString& status)
{
    const QChar c = Letter(status);
    if (OneOf(c, u"EPR"))
        return TRegtDeleteAction::BackOut;
    if (c.isNull() || OneOf(c, u"IJNO"))
        return TRegtDeleteAction::LocalDelete;
    if (OneOf(c, u"TVW"))
        return TRegtDeleteAction::Refuse;
    return TRegtDeleteAction::LocalDelete;
}

TRegtButtons RegtButtons(bool transmittable, const QString& status, const QString& lienCheck,
                         const QString& plateTagCode)
{
    const bool pending = Letter(status) == u'P';
    TRegtButtons b;
    // An unverified lien opens Correction even when the deal is not transmittable: P with false
    // and "N" offers it, P with false and "Y" does not. Transmit needs the opposite of pending, so
    // the two are never offered together.
    b.Correction = pending && (transmittable || lienCheck != u"Y");
    b.Transmit = transmittable && !pending;
    b.SendToJOF = plateTagCode == u"NR";
    b.Repeat = Letter(status) != u'T';
    return b;
}

QString LienHoldReason(const QString& status, const QString& lienCheck, int failedFields)
{
    // The reason is given only when the lien alone holds the deal: P, "N" and 0 failed fields give
    // the text, while the same deal with 2 failed fields gives an empty string.
    if (Letter(status) != u'P' || lienCheck.trimmed() == u"Y" || failedFields > 0)
        return {};
    return QStringLiteral("Lien Verified: not checked. The deal stays pending, and Transmit is not offered, until "
                          "its lien is verified.");
}

const QStringList& DupTitleKeptColumns()
{
    static const QStringList columns{QStringLiteral("Lien2Address"), QStringLiteral("Lien1Address"),
                                     QStringLiteral("Lien2Zip"), QStringLiteral("Lien2City"),
                                     QStringLiteral("Lien2State")};
    return columns;
}

TDupTitleDisplay DupTitleDisplay(bool showKept, bool completed)
{
    static const QStringList current{QStringLiteral("OwnAddress1"), QStringLiteral("OwnAddress2"),
                                     QStringLiteral("OwnZip"), QStringLiteral("OwnCity"), QStringLiteral("OwnState")};
    // The two flags work independently: showKept only passes through, while completed alone
    // chooses the columns.
    return {showKept, completed ? current : DupTitleKeptColumns()};
}

QString ReadyText(int checkedCount)
{
    return QString::number(checkedCount) + QStringLiteral(" record(s) are ready");
}

TDupTitleOnOpen DupTitleOnOpen(const QString& dealType, const QString& status)
{
    if (dealType != u"DT")
        return TDupTitleOnOpen::None;
    return Letter(status) == u'T' ? TDupTitleOnOpen::ShowCompleted : TDupTitleOnOpen::ShowKept;
}

QString DeleteQuestion(const QString& caption)
{
    // The caption needs a blank after its first word, because the word is whatever stands left of
    // that blank: "Registration Entry" becomes "Delete registration?".
    const qsizetype blank = caption.indexOf(u' ');
    const QString word = blank < 0 ? QString() : caption.left(blank);
    return QStringLiteral("Delete ") + word.toLower() + u'?';
}

QString RegtDeleteQuestion(const QString& status, const QString& caption)
{
    const QString question = DeleteQuestion(caption);
    // Asking RegtDeleteAction rather than testing the letters again keeps the warning in step with
    // what Delete then does.
    if (RegtDeleteAction(status) != TRegtDeleteAction::BackOut)
        return question;
    return QStringLiteral("The deal is pending at the host: it will be backed out at the host before it is deleted "
                          "here.\n") + question;
}

namespace
{
// The kinds of deal whose transaction type the clerk chooses; the others set it with the deal type.
enum class TTypedDeal { OneStep, FirstStep, SecondStep, RegistrationOnly, LienMaintenance, Other };

TTypedDeal TypedDealOf(const TRefusedDeal& deal)
{
    const QString type = deal.DealType.trimmed();
    // The status tells the steps apart: TR2 with P is the second step, TR2 with a blank status or
    // any letter other than E, P or R is the first.
    if (type == u"TR2")
        return OneOf(Letter(deal.Status), u"EPR") ? TTypedDeal::SecondStep : TTypedDeal::FirstStep;
    if (type == u"RO")
        return TTypedDeal::RegistrationOnly;
    if (type == u"LM")
        return TTypedDeal::LienMaintenance;
    static const QStringList setByDealType{QStringLiteral("TO"), QStringLiteral("NR"), QStringLiteral("CT"),
                                           QStringLiteral("DT"), QStringLiteral("ST")};
    // A deal type without rules of its own (an imported code) is handled as a one-step title and registration.
    return type.isEmpty() || setByDealType.contains(type) ? TTypedDeal::Other : TTypedDeal::OneStep;
}

// Why the transaction type itself stands when none is chosen.
QString NoTransactionType(TTypedDeal kind)
{
    switch (kind) {
    case TTypedDeal::OneStep:
    case TTypedDeal::SecondStep:
        return QStringLiteral("Choose the transaction type: a title and registration deal is sent with the way its "
                              "plate is issued or transferred.");
    case TTypedDeal::FirstStep:
        return QStringLiteral("Choose the transaction type: a two-step title and registration deal is sent with the "
                              "way its plate is issued or transferred, or with NR while the vehicle is in transit.");
    case TTypedDeal::RegistrationOnly:
        return QStringLiteral("Choose the transaction type: a registration-only deal is sent with its renewal "
                              "transaction.");
    case TTypedDeal::LienMaintenance:
        return QStringLiteral("Choose the transaction: a lien maintenance deal is sent with the lien transaction it "
                              "makes.");
    case TTypedDeal::Other:
        break;
    }
    return QStringLiteral("Choose the transaction type: the deal is sent with one.");
}

// Why the issue and transfer plate lines stand when the transaction type is in transit ("NR"), which issues no
// plate, on a deal whose rules ask for one.
QString InTransitWithoutPlate(TTypedDeal kind)
{
    switch (kind) {
    case TTypedDeal::OneStep:
        return QString::fromLatin1(kInTransitOnTitleAndRegistration);
    case TTypedDeal::SecondStep:
        return QStringLiteral("The in-transit transaction type issues no plate, and the second step of a two-step "
                              "title and registration deal registers the vehicle with one: give the plate issued or "
                              "transferred, or choose another transaction type.");
    case TTypedDeal::RegistrationOnly:
        return QStringLiteral("The in-transit transaction type issues no plate, and a registration-only deal "
                              "registers the vehicle with one: choose its renewal transaction instead.");
    // FirstStep and Other get no reason. A first step may be sent with NR while the vehicle is in
    // transit, so the missing plate is not explained by the transaction type there.
    default:
        return {};
    }
}
} // namespace

// An empty transaction type is explained by the kind of deal, a filled one is named as not
// accepted. The plate columns get a reason only with NR: "Plate" on a TR2 deal with status P gives
// the second-step text, and any other column gives an empty string.
QString RefusalReason(const QString& column, const TRefusedDeal& deal)
{
    const TTypedDeal kind = TypedDealOf(deal);
    const QString tag = deal.PlateTagCode.trimmed();
    if (column == QLatin1String("PlateTagCode"))
        return tag.isEmpty() ? NoTransactionType(kind)
                             : QStringLiteral("%1 is not a transaction type this deal takes: choose one from the "
                                              "list.")
                                   .arg(tag);
    const bool plate = column == QLatin1String("Plate") || column == QLatin1String("RepPlate");
    return plate && tag == QLatin1String("NR") ? InTransitWithoutPlate(kind) : QString();
}

TCorrectionAnswer CorrectionAnswer(const QString& control, bool accepted, const QString& status,
                                   const QString& reference, const QStringList& messages)
{
    // The default answer has Taken false even when accepted is true, so Taken says nothing about
    // the host's decision once the deal is complete.
    if (status == u"T")
        return {};
    // Host messages win over the standard texts for accepted and refused corrections alike; Taken
    // still carries the verdict. Both values go into one arg call, so a "%1" inside a host message
    // is not replaced.
    if (!messages.isEmpty())
        return {QStringLiteral("The host answered the correction of control %1:\n%2").arg(control, messages.join(u'\n')),
                accepted};
    if (!accepted)
        return {QStringLiteral("The host did not take the correction of control %1; the deal stays as it was.")
                    .arg(control),
                false};
    const QString ref = reference.isEmpty() ? QString() : QStringLiteral(" (reference %1)").arg(reference);
    return {QStringLiteral("The host accepted the correction of control %1%2; the deal stays pending.").arg(control, ref),
            true};
}
