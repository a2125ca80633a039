#pragma once
// The confirmation of the plate and stickers the host reserved for a deal: what the "Commit/Abandon" dialog is
// offered (the deal, the reserved items, the other items the host's inventory holds) and how the clerk's choice
// reaches the row. The dialogs themselves live with the screens, behind TInventoryDialogs.
#include <QString>
#include <QStringList>
#include <functional>

class TdmHost;
class TdmProcess;
class TCDV;
namespace kyx::db
{
class Dataset;
}

// What the confirmation dialog shows and what the clerk picked (Plate, Sticker, WSticker on OK).
struct TInventoryOffer {
    QString Control, DealType, OwnerName, CoOwnerName, OwnerAddress, LienHolder;
    QString Plate, Sticker, WSticker;
    QStringList Plates, Stickers, WStickers; // the reserved item first, then the available ones
    bool PlateShown = false, StickerShown = false, WStickerShown = false;
    QStringList Notes; // inventory lists that could not be retrieved
    QString PlateTagCode, VehicleClass;
    bool StickersUsed = true; // false once registration stickers are no longer issued
    bool FeesEditable = false; // the workstation lets the clerk change the standing fees
    QStringList Nmvtis;        // the NMVTIS lines of the preliminary answer
    // The deal's row and its rule engine, for the fee edits (none: the dialog shows no fee edits).
    kyx::db::Dataset* Row = nullptr;
    TCDV* Engine = nullptr;
};

// The rules of the "Commit/Abandon" dialog, kept apart from its widgets.
namespace InventoryRules
{
// Whether the clerk may pick another plate: never for deals that keep their plate, else when there is a list.
bool PlateChoiceEnabled(const QString& plateTagCode, bool hasEntries);
// Accept is offered when every enabled drop-down (the sticker one only while stickers are used) has a text.
struct TChoice {
    bool enabled = false;
    QString text;
};
bool AcceptEnabled(const TChoice& plate, const TChoice& sticker, const TChoice& wsticker, bool stickersUsed);
// Deals whose Accept closes the dialog at once, without the confirmation prompt.
bool AcceptsAtOnce(const QString& plateTagCode);
// The typed sticker is not one of several offered: the clerk must pick again.
bool StickerNotOffered(bool stickersUsed, const QStringList& stickers, const QString& typed);
// The text the confirmation prompt shows for an item ("N/A" when there is none).
QString PromptText(const QString& item);
} // namespace InventoryRules

// The names of the name-change question: as entered and as the state's answer has them.
struct TNameChoice {
    QString Entered1, Entered2, State1, State2;
};

struct TInventoryDialogs {
    // The "Name Change Confirmation": 1 (OK) or 2 (Cancel); takeState tells whether the state's names were chosen.
    std::function<int(const TNameChoice& names, bool& takeState)> NameChange;
    // The "Commit/Abandon" dialog: 1 when committed (the offer holds the choice), anything else abandoned.
    std::function<int(TInventoryOffer& offer)> Confirm;
};

// Reads the items of an inventory type and status at a location through host's library; false without a host or
// when the library could not write them. The list file is a private temporary file, removed afterwards.
bool LoadInvReserve(const TdmHost* host, const QString& Location, const QString& InvType, const QString& InvStatus,
                    QStringList& InvItems);
// The items of a downloaded list: the texts before each ":" (text after the last ":" is ignored).
QStringList ParseInventoryList(const QByteArray& bytes);

// The inventory confirmation of a deal whose preliminary record the host accepted; preBuf is the row before
// the send (name=value), updated when the clerk keeps the state's names. 1 when the clerk committed.
int ConfirmUser(TdmProcess& process, kyx::db::Dataset& row, QStringList& preBuf, const TInventoryDialogs& dialogs);
