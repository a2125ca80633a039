#pragma once
// The decisions of the registration entry screen that depend only on a deal's values: what Delete means for a
// status, which of Transmit, Correction, Send to JOF and the repeat menu are offered, where the duplicate-title
// address display reads from, and the ready count under the edit list.
#include <QString>
#include <QStringList>

namespace kyx
{
class IRecordFields;
}

// What Delete does with a deal of a status.
enum class TRegtDeleteAction {
    BackOut,     // pending at the host (E, P, R): backed out there first; deleted only when that worked
    LocalDelete, // not at the host yet (empty, I, J, N, O) or any other status: deleted here
    Refuse,      // complete (T) or reserved (V, W): kept, with "Complete deals cannot be backed out"
};
TRegtDeleteAction RegtDeleteAction(const QString& status);

// The tool-bar buttons the validation report switches, and the status panel's repeat menu (save as template,
// change control number), which a complete deal no longer offers.
struct TRegtButtons {
    bool Transmit = false;
    bool Correction = false;
    bool SendToJOF = false;
    bool Repeat = false;
    bool operator==(const TRegtButtons&) const = default;
};
// transmittable: the base's verdict (a current row that is ready to send).
TRegtButtons RegtButtons(bool transmittable, const QString& status, const QString& lienCheck,
                         const QString& plateTagCode);

// Why a pending deal (P) whose own fields all pass is not offered Transmit: its lien is not verified, and that
// alone keeps it from being ready. Worded as a line of the message panel ("<caption>: <what fails>. <why>").
// Empty when the deal is not pending, its lien is verified, or fields fail as well (the panel names those, and
// checking Lien Verified alone would not make the deal ready). lienCheck: the validation engine's value, which
// is ahead of the stored one while the check box has the focus.
QString LienHoldReason(const QString& status, const QString& lienCheck, int failedFields);

// The duplicate-title address display: which labels show and which columns the plain labels read.
struct TDupTitleDisplay {
    bool ShowKept = false;   // the plain labels (true) or the data-bound ones of the current address
    QStringList Sources;     // address 1, address 2, ZIP, city, state
};
TDupTitleDisplay DupTitleDisplay(bool showKept, bool completed);
// The columns that hold a duplicate title's new address while the deal is open (cleared by "clear").
const QStringList& DupTitleKeptColumns();

// "n record(s) are ready".
QString ReadyText(int checkedCount);

// The duplicate-title display a deal needs when it is opened: nothing for other deal types.
enum class TDupTitleOnOpen { None, ShowKept, ShowCompleted };
TDupTitleOnOpen DupTitleOnOpen(const QString& dealType, const QString& status);

// The first word of a form caption, lower-cased, for the question "Delete <word>?".
QString DeleteQuestion(const QString& caption);
// The entry screen's first question on Delete: for a deal pending at the host it says first that the deal is
// backed out there, then asks as DeleteQuestion does.
QString RegtDeleteQuestion(const QString& status, const QString& caption);

// Why a refused transaction type, or a plate line refused for the transaction type, stands: the engine only says
// that the requirement failed. What the reason says depends on the kind of deal and, for a two-step deal, on its
// step (its second step is sent once the first is pending at the host: E, P or R).
struct TRefusedDeal {
    QString PlateTagCode;
    QString DealType; // VehColor
    QString Status;   // TransactionStatus
};
inline constexpr const char* kInTransitOnTitleAndRegistration =
    "The in-transit transaction type issues no plate, and a title and registration deal needs one: choose another "
    "transaction type, or make the deal a Temporary In-transit deal.";
// The reason the message panel adds to a refused column; empty when the engine's own text says enough.
QString RefusalReason(const QString& column, const TRefusedDeal& deal);
// What the clerk is told once a correction of a pending deal came back: the host's messages when it sent some,
// else whether it took the correction (with its reference) and that the deal stays pending. Empty when the deal
// is complete now (its certificates print instead).
struct TCorrectionAnswer {
    QString Text;
    bool Taken = false;
};
TCorrectionAnswer CorrectionAnswer(const QString& control, bool accepted, const QString& status,
                                   const QString& reference, const QStringList& messages);
