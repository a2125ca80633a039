/*
 * Takes a deal whose preliminary record the host accepted through the clerk's confirmation of its
 * plate and stickers. ConfirmUser runs it: it may first ask about a name change, then fills a
 * TInventoryOffer from the row and from lists the host's library writes, shows the dialog, and on
 * answer 1 stores the choice. The row and preBuf are the shared state, because the caller writes
 * preBuf back over the row afterwards, so whatever must outlast that restore has to be in preBuf
 * too. The InventoryRules functions work on plain values alone and touch neither.
 */
#include "processing/records/udmProcessInventory.h"

#include "framework/cCustomKyxAppl.h"
#include "framework/cCustomKyxApplHelpers.h"
#include "platform/db/Dataset.h"
#include "platform/text/SafeFile.h"
#include "processing/codec/DatasetFields.h"
#include "processing/codec/RecordFields.h"
#include "processing/host/ProcessContext.h"
#include "processing/host/uDMHost.h"
#include "processing/records/udmProcess.h"

#include <QDir>
#include <QTemporaryFile>

using namespace kyx;

namespace
{

// A field the row does not have reads as empty text, so comparisons against it simply fail instead
// of throwing.
QString textInventory(db::Dataset& row, const char* name)
{
    const db::Field* field = row.FindField(QString::fromLatin1(name));
    return field != nullptr ? field->AsString() : QString();
}

// Blank parts drop out before joining, so "ANN", "" and "LEE" give "ANN LEE" with a single space.
QString joined(std::initializer_list<QString> parts)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.join(u' ');
}

// Position matters here and in kOwnerNames: 0 to 2 are the parts of the first name, 3 to 5 those
// of the second. inventoryNameChoice and storeInventoryChoice index by these positions, so both
// arrays must keep six entries in the same order.
const char* const kLeaseNames[] = {"LeaseFirstName", "LeaseMiddleName", "LeaseName",
                                   "Lease2FirstName", "Lease2MiddleName", "Lease2Name"};
const char* const kOwnerNames[] = {"Own1FirstName", "OwnA1MiddleName", "Own1LastName",
                                   "Own2FirstName", "OwnA2MiddleName", "Own2LastName"};

// The kinds (person or company) of the two names, which the state's names bring along.
const char* const kLeaseNameTypes[] = {"LeaseNameType", "Lease2NameType"};
const char* const kOwnerNameTypes[] = {"Own1Type", "Own2Type"};

bool isLease(db::Dataset& row)
{
    return textInventory(row, "Own1Type") == u"L";
}

// Own1Type picks the array, so the entered names are read from and written back to the same set of
// fields.
const char* const* namesOf(db::Dataset& row)
{
    return isLease(row) ? kLeaseNames : kOwnerNames;
}

// Names and the address go through editText, the same access loadPreBuf uses for the enciphered
// owner fields; textInventory would give the field's text as stored.
QString editText(db::Dataset& row, const char* name)
{
    return TDatasetFields(row).editText(QString::fromLatin1(name));
}

// Sets a value of the row as it was before the send; an empty value stays as a line, so that the restore
// empties the field rather than leaving whatever it then holds.
void keepInPreBuf(QStringList& preBuf, const QString& name, const QString& value)
{
    // An existing line is replaced where it stands, so a name has one value when the restore walks
    // the list. Only the text before the first "=" is compared, which lets a value contain "="
    // itself.
    const QString line = name + u'=' + value;
    for (QString& existing : preBuf) {
        const qsizetype eq = existing.indexOf(u'=');
        if (eq >= 0 && sameFieldName(QStringView(existing).left(eq), name)) {
            existing = line;
            return;
        }
    }
    preBuf << line;
}

// A plate list is offered for these deal codes (and for an in-transit deal that already has a plate).
bool offersPlates(const QString& code, const QString& plate)
{
    // Splitting makes the test match whole codes: "T" is found as an entry of its own, not as a
    // part of "TO".
    static const QStringList codes = QStringLiteral("N,T,W,TO,WO,TS,GT,GW,TR,TX,WX,WR,DR,DW,GN,GR,GX,GE,GP")
                                         .split(u',');
    return codes.contains(code) || (code == u"NR" && !plate.isEmpty());
}

} // namespace

namespace InventoryRules
{

bool PlateChoiceEnabled(const QString& plateTagCode, bool hasEntries)
{
    // Some codes here, such as "T" and "GW", also pass offersPlates: their plate is shown with a
    // list, but the choice stays disabled.
    static const QStringList kept = QStringLiteral("O,TO,WO,TS,W,T,S,GT,GW").split(u',');
    return !kept.contains(plateTagCode) && hasEntries;
}

bool AcceptEnabled(const TChoice& plate, const TChoice& sticker, const TChoice& wsticker, bool stickersUsed)
{
    // A disabled drop-down counts as filled, since the clerk could not fill it. An enabled one
    // with empty text blocks Accept.
    auto filled = [](const TChoice& c) { return !c.enabled || !c.text.isEmpty(); };
    return filled(plate) && (!stickersUsed || filled(sticker)) && filled(wsticker);
}

bool AcceptsAtOnce(const QString& plateTagCode)
{
    static const QStringList codes = QStringLiteral("L,PA,PM,PK,PE,T").split(u',');
    return codes.contains(plateTagCode);
}

bool StickerNotOffered(bool stickersUsed, const QStringList& stickers, const QString& typed)
{
    // With one sticker or none in the list the typed text is not checked. With "A1" and "A2"
    // offered, typing "A3" gives true.
    return stickersUsed && stickers.size() > 1 && !stickers.contains(typed);
}

QString PromptText(const QString& item)
{
    return item.isEmpty() ? QStringLiteral("N/A") : item;
}

} // namespace InventoryRules

QStringList ParseInventoryList(const QByteArray& bytes)
{
    QStringList items;
    QString rest = QString::fromLatin1(bytes);
    // Each pass cuts off the text up to the next colon. "A1::B2:C3" gives "A1", an empty item and
    // "B2"; "C3" has no colon after it and is dropped.
    for (qsizetype at = rest.indexOf(u':'); at >= 0; at = rest.indexOf(u':')) {
        items << rest.left(at);
        rest = rest.mid(at + 1);
    }
    return items;
}

bool LoadInvReserve(const TdmHost* host, const QString& Location, const QString& InvType, const QString& InvStatus,
                    QStringList& InvItems)
{
    if (host == nullptr)
        return false;
    // A private file in the user's temporary folder: the program folder may be read-only, and two clerks must
    // not read each other's list.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/kyxinv-XXXXXX.tmp"));
    // Opening is what creates the file and settles its unique name. It is closed again so that the
    // library can write to it by name, while the object still owns the file and deletes it on
    // every return.
    if (!file.open())
        return false;
    file.close();
    // Texts longer than 255 characters are cut without an error.
    if (!host->Library().VantrelGetInventoryToFile(Location.left(255), InvType.left(255), InvStatus.left(255),
                                                   file.fileName()))
        return false;
    QByteArray bytes;
    QString error;
    if (!ReadTextFileBytes(file.fileName(), &bytes, &error))
        return false;
    // Items are appended, and only after the read succeeded, so the reserved item the caller put
    // in first stays first and a failure leaves the list as it was. Duplicates are not removed: a
    // reserved item the host also lists appears twice.
    InvItems << ParseInventoryList(bytes);
    return true;
}

namespace
{

// The names as entered (before the send) and as the state's answer has them.
TNameChoice inventoryNameChoice(db::Dataset& row, const TNameValueFields& entered)
{
    const char* const* names = namesOf(row);
    // The argument is the index of a name's first part, 0 for the first name and 3 for the second.
    auto enteredName = [&](int first) {
        return joined({entered.text(QString::fromLatin1(names[first])), entered.text(QString::fromLatin1(names[first + 1])),
                       entered.text(QString::fromLatin1(names[first + 2]))});
    };
    auto stateName = [&](int first) {
        return joined({editText(row, kOwnerNames[first]), editText(row, kOwnerNames[first + 1]),
                       editText(row, kOwnerNames[first + 2])});
    };
    return TNameChoice{enteredName(0), enteredName(3), stateName(0), stateName(3)};
}

// Asked only when an offer needs the list of what is on hand: it reads the station table.
QString inventoryLocation(TdmProcess& process)
{
    return process.TerminalId ? process.TerminalId() : QString();
}

// What the dialog shows of the deal before any list of plates or stickers is read.
TInventoryOffer inventoryOfferOfDeal(TdmProcess& process, db::Dataset& row, const TNameChoice& choice, bool stateNames)
{
    TInventoryOffer offer;
    offer.Control = textInventory(row, "Control");
    offer.PlateTagCode = textInventory(row, "PlateTagCode");
    offer.DealType = process.GetTagCodeString(offer.PlateTagCode);
    offer.VehicleClass = textInventory(row, "VehicleClass");
    offer.FeesEditable = process.IsFeeChange();
    process.AddNMVTIS(offer.Nmvtis, row);
    // The offer only points to the row and the engine, so it must not outlive the ConfirmUser call
    // that built it.
    offer.Row = &row;
    offer.Engine = &process.ddvRegT();
    offer.OwnerName = stateNames ? choice.State1 : choice.Entered1;
    offer.CoOwnerName = stateNames ? choice.State2 : choice.Entered2;
    offer.OwnerAddress = editText(row, "OwnAddress1");
    offer.LienHolder = textInventory(row, "Lien1LastName");
    offer.Plate = textInventory(row, "Plate");
    // Note the negation: stickers count as used while IsStickerEffective is false. When it is true
    // the sticker stays empty, which also keeps offerInventoryStickers from reading a list.
    offer.StickersUsed = !process.IsStickerEffective();
    offer.Sticker = offer.StickersUsed ? textInventory(row, "Sticker") : QString();
    offer.WSticker = textInventory(row, "UnSticker");
    return offer;
}

void offerInventoryPlates(TdmProcess& process, db::Dataset& row, TInventoryOffer& offer)
{
    const QString code = textInventory(row, "PlateTagCode");
    if (!offersPlates(code, offer.Plate))
        return;
    offer.PlateShown = true;
    // A "DR" deal whose VehRecallInd is neither "1" nor "5" shows RepPlate as its plate and gets
    // no list, so the host is not asked.
    if (code == u"DR" && textInventory(row, "VehRecallInd") != u"1" && textInventory(row, "VehRecallInd") != u"5") {
        offer.Plate = textInventory(row, "RepPlate");
        return;
    }
    // RepPlate heads the list only when the row has no plate; offer.Plate itself then stays empty.
    const QString first = !offer.Plate.isEmpty() ? offer.Plate : textInventory(row, "RepPlate");
    if (!first.isEmpty())
        offer.Plates << first;
    // A failed read does not stop the confirmation: the clerk gets a note and whatever is already
    // in the list.
    if (!LoadInvReserve(process.Host.Get(), inventoryLocation(process), textInventory(row, "PlateType"),
                        QStringLiteral("V"), offer.Plates))
        offer.Notes << QStringLiteral("Unable to retrieve list of available plates");
}

void offerInventoryStickers(TdmProcess& process, db::Dataset& row, TInventoryOffer& offer)
{
    if (!offer.StickersUsed || textInventory(row, "PlateTagCode") == u"TR" || offer.Sticker.isEmpty())
        return;
    offer.StickerShown = true;
    offer.Stickers << offer.Sticker;
    const db::Field* exp = row.FindField(QStringLiteral("PlateExpDate"));
    // The inventory type of a sticker is its expiry year and month, so 31 March 2027 gives "2703".
    // processINVA builds the same type when it returns a sticker, and the two must stay alike.
    const QString type = exp != nullptr ? exp->AsDateTime().date().toString(QStringLiteral("yyMM")) : QString();
    if (!LoadInvReserve(process.Host.Get(), inventoryLocation(process), type, QStringLiteral("V"), offer.Stickers))
        offer.Notes << QStringLiteral("Unable to retrieve list of available stickers");
}

void offerInventoryWeightStickers(TdmProcess& process, db::Dataset& row, TInventoryOffer& offer)
{
    if (offer.WSticker.isEmpty())
        return;
    offer.WStickerShown = true;
    offer.WStickers << offer.WSticker;
    // "W" and the weight class form the type, again as in processINVA.
    const QString type = u'W' + GetWeightClass([&](const QString& n) { return row.FieldByName(n)->Value(); });
    if (!LoadInvReserve(process.Host.Get(), inventoryLocation(process), type, QStringLiteral("V"), offer.WStickers))
        offer.Notes << QStringLiteral("Unable to retrieve list of available weight stickers");
}

// Stores the accepted plate and stickers and settles the names: the entered ones go back on the row, unless the
// clerk took the state's, which the restore after the preliminary step then keeps.
void storeInventoryChoice(db::Dataset& row, const TInventoryOffer& offer, const TNameValueFields& entered,
                          bool takeState, QStringList& preBuf)
{
    const char* const* names = namesOf(row);
    row.Edit();
    TDatasetFields fields(row);
    fields.setText(QStringLiteral("Plate"), offer.Plate);
    // While stickers are not used the offer's sticker is empty, and storing it would wipe the one
    // on the row.
    if (offer.StickersUsed)
        fields.setText(QStringLiteral("Sticker"), offer.Sticker);
    fields.setText(QStringLiteral("UnSticker"), offer.WSticker);
    // With the state's names taken, the row already holds them and only preBuf changes, so that
    // the restore writes them again. Otherwise the entered names replace those on the row and
    // preBuf needs no change.
    for (int i = 0; i < 6; ++i) {
        const QString name = QString::fromLatin1(names[i]);
        if (takeState)
            keepInPreBuf(preBuf, name, fields.editText(name));
        else
            fields.setEditText(name, entered.text(name));
    }
    if (takeState) {
        // A name the state holds as a company's must not go back to being a person's, nor the reverse.
        for (const char* type : isLease(row) ? kLeaseNameTypes : kOwnerNameTypes)
            keepInPreBuf(preBuf, QString::fromLatin1(type), fields.text(QString::fromLatin1(type)));
    }
    // Posting here lets the caller read the stored plate and stickers and compare them with the
    // reserved ones, to return those that were exchanged.
    row.Post();
}

} // namespace

int ConfirmUser(TdmProcess& process, db::Dataset& row, QStringList& preBuf, const TInventoryDialogs& dialogs)
{
    // The entered names are read from a copy, so updating preBuf later cannot alter them.
    QStringList before = preBuf;
    const TNameValueFields entered(before);
    const TNameChoice choice = inventoryNameChoice(row, entered);
    bool takeState = false;
    // The question comes only for a TransStat beginning with "4". Any answer but 1 leaves before
    // the row or preBuf is touched.
    if (textInventory(row, "TransStat").startsWith(u'4') && dialogs.NameChange) {
        const int answer = dialogs.NameChange(choice, takeState);
        if (answer != 1)
            return answer;
    }
    // This decides only which names the dialog shows. An "RO" deal shows the state's names, but
    // without takeState the entered ones are still stored.
    const bool stateNames = takeState || textInventory(row, "VehColor") == u"RO";
    TInventoryOffer offer = inventoryOfferOfDeal(process, row, choice, stateNames);
    offerInventoryPlates(process, row, offer);
    offerInventoryStickers(process, row, offer);
    offerInventoryWeightStickers(process, row, offer);
    // processRegt keeps CDV suspended for the whole run. It is lifted just while the dialog is
    // open, as the offer hands the dialog the rule engine for fee edits, and suspended again
    // before the choice is stored.
    process.SuspendCDV(false);
    // Without a Confirm dialog the answer is 2, so the deal counts as abandoned and is never
    // committed unseen.
    const int answer = dialogs.Confirm ? dialogs.Confirm(offer) : 2;
    process.SuspendCDV(true);
    if (answer != 1)
        return answer;
    storeInventoryChoice(row, offer, entered, takeState, preBuf);
    return answer;
}
