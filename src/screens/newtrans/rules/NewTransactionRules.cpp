/*
 * Holds the new-transaction decisions as functions of their arguments, with no widget or database
 * access. The dialog's choices come first: deal-type list, matching templates, preselected item
 * and enabled buttons. Preload requests are then built as lists of column and value pairs. Last
 * comes the counter logic, where DecideCounter relies on CompareControlNumbers for the order and
 * on the company's own stepping routine for the next number.
 */
#include "screens/newtrans/rules/NewTransactionRules.h"

#include "framework/cCompany.h"

#include <QtMath>
#include <array>

namespace newtrans
{

TDealTypeListChoice ChooseDealTypeList(const TDealTypeListInputs& in)
{
    TDealTypeListChoice choice;
    if (in.ProcType == ptOneStep)
        choice.ListName = QStringLiteral("DEALTYPE1");
    if (in.ProcType == ptTwoStep)
        choice.ListName = QStringLiteral("DEALTYPE2");
    if (in.ProcType == ptTwoStep && in.Station == stFnI && in.AllowInTransit)
        choice.ListName = QStringLiteral("DEALTYPEB");
    if (in.ProcType == ptBoth)
        choice.ListName = QStringLiteral("DEALTYPEA");
    const QString code = in.HostCode3.trimmed().toUpper();
    if (in.SalvageProfile && code == u"SALVAGE")
        choice.ListName = QStringLiteral("DEALTYPESALVAGE");
    if (in.OLAProfile && code == u"OLA") {
        choice.ListName = QStringLiteral("DEALTYPEOLA");
        choice.Shrink = true;
    }
    return choice;
}

int ShrunkHeight(int height)
{
    // A height of 101 gives 70.7 and so 71.
    return qRound(height * 0.7);
}

bool IsDeal(const QString& dealType, const QString& plateTagCode)
{
    static const QStringList registrationOnly{
        QStringLiteral("S"),  QStringLiteral("DR"), QStringLiteral("DW"), QStringLiteral("GN"), QStringLiteral("GT"),
        QStringLiteral("GW"), QStringLiteral("GP"), QStringLiteral("GX"), QStringLiteral("GE"), QStringLiteral("GR")};
    static const QStringList titled{QString(),           QStringLiteral("N"),  QStringLiteral("O"),
                                    QStringLiteral("T"), QStringLiteral("TX"), QStringLiteral("W"),
                                    QStringLiteral("WX"), QStringLiteral("TR"), QStringLiteral("WR"),
                                    QStringLiteral("TS"), QStringLiteral("TO"), QStringLiteral("WO")};
    if (dealType == u"TO")
        return plateTagCode == u"L";
    if (dealType == u"RO")
        return registrationOnly.contains(plateTagCode);
    // Deal types other than "TO" and "RO", unknown ones included, end up here. The code "L" is in
    // neither list, so its templates are offered for "TO" alone.
    return titled.contains(plateTagCode);
}

QStringList TemplatesFor(const QString& dealType, const QList<QPair<QString, QString>>& templates)
{
    QStringList names;
    for (const auto& [name, tagCode] : templates) {
        if (IsDeal(dealType, tagCode))
            names << name;
    }
    return names;
}

int InitialDealTypeIndex(int lastRegtType, int count)
{
    if (count <= 0)
        return -1;
    // A stored index can outlive the list it was saved for: 5 with three items falls back to 0,
    // while 2 is kept.
    return lastRegtType >= 0 && lastRegtType < count ? lastRegtType : 0;
}

TNewTransactionButtons EnabledButtons(const TNewTransactionState& s)
{
    // Done and Preload share this condition and differ in the preload test, so they are never
    // enabled together.
    const bool acceptable = s.ControlValid && s.DealTypeValid && !s.ControlTaken;
    const bool preloadData = !s.Plate.isEmpty() || !s.Title.isEmpty() || !s.VIN.isEmpty();
    return {acceptable && !preloadData, acceptable && preloadData};
}

QString TInquiryRequest::Value(const QString& column) const
{
    // The first column of that name wins. A missing column and one with an empty value both give
    // an empty result.
    for (const auto& [name, value] : Columns) {
        if (name == column)
            return value;
    }
    return {};
}

QList<TInquiryRequest> PreloadInquiries(const QString& plate, const QString& vin, const QString& title,
                                        const QString& checkDigits)
{
    // Every temporary inquiry is marked as a preload ("P"); the transfer option says what the host answers
    // with: the registration of a plate ("O"), the vehicle record ("V").
    const auto column = [](const char* name, const QString& value) {
        return QPair<QString, QString>(QString::fromLatin1(name), value);
    };
    // At most two requests result. With plate, VIN and title all given, the plate and the VIN are
    // sent and the title is ignored.
    QList<TInquiryRequest> requests;
    if (!plate.isEmpty()) {
        requests.append({{column("PlateReq", QStringLiteral("P")), column("LicenseReq", plate),
                          column("Request", plate), column("TransferOption", QStringLiteral("O"))}});
    }
    if (!vin.isEmpty()) {
        requests.append({{column("PlateReq", QStringLiteral("P")), column("VINReq", vin), column("Request", vin),
                          column("TransferOption", QStringLiteral("V"))}});
    } else if (!title.isEmpty()) {
        requests.append({{column("PlateReq", QStringLiteral("P")), column("TitleReq", title),
                          column("Request", title), column("MakeReq", checkDigits),
                          column("TransferOption", QStringLiteral("V"))}});
    }
    return requests;
}

int CompareControlNumbers(const QString& a, const QString& b)
{
    // Length is compared first because text order alone would put "1000" before "999". Leading
    // zeros count towards the length, so "0999" comes after "999".
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

TCounterDecision DecideCounter(const QString& stored, const QString& accepted, const QString& proposal)
{
    TCounterDecision decision;
    if (accepted.isEmpty())
        return decision;
    // Takes its argument by value because the company routine changes the string in place; the
    // accepted number itself must stay as it is.
    const auto past = [](QString number) {
        TCompany::DetermineNewControlNumber(number);
        return number;
    };
    // With the counter at "105", accepting "105" moves it on from there, even if it was also the
    // proposal. Keeping a proposal of "103" gives Retake, typing "110" moves the counter past
    // "110", and typing "090" changes nothing. The Retake test has to precede the last comparison
    // only in reading order, as the two cannot both hold.
    if (accepted == stored) {
        decision.NewCounter = past(accepted);
    } else if (!proposal.isEmpty() && accepted == proposal && CompareControlNumbers(stored, proposal) > 0) {
        decision.Retake = true; // another workstation advanced the counter past this proposal
    } else if (CompareControlNumbers(accepted, stored) > 0) {
        decision.NewCounter = past(accepted);
    }
    return decision;
}

} // namespace newtrans
