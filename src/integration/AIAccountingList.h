#pragma once
// The accounting list without a window: the company's posting status rows in voucher-date order, the posting
// option its questions are worded by, the questions it asks, the voucher dates a selection stands for and the
// removal of rows from this workstation.
//
// The questions follow the company's own interface: an ADP company's posting option from its ADP row (read only
// when that table is there, never made for the asking), an R&R company always saves ("S"), as its run does. A
// day whose row already shows a completed posting says so, with that status, before the question, because
// posting it again puts its amounts into the DMS's books twice. So does a day whose entry on the DMS is not
// settled (its posting was cut short, its detail went unanswered or unsent, its entry could not be removed): with
// what is known of the journal entry the DMS had opened, which the run asks the DMS about before it sends
// anything, or without one, when the clerk must look on the DMS first.
#include "integration/udmdAI.h"
#include "platform/ui/MsgDlgTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

// One status row as the list shows it.
struct TAIPostStatusRow {
    QString VoucherSeqDate, Reference, SourceCo, VoucherDate, TransactionDate, DebitAmount, Status, ErrorMessage;
};

class TAIAccountingList
{
public:
    explicit TAIAccountingList(TdmdAI& data) : m_data(data) {}

    bool IsRR() const { return m_data.Interface() == aiRR; }
    // The title of the first column: "Store No" for an R&R company, else "Company".
    QString FirstColumnTitle() const;
    // Makes the status table when it is missing; its rows ordered by VoucherSeqDate (case-insensitive).
    QList<TAIPostStatusRow> Rows();
    // "V" validation only, "P" post, "S" save to WIP; empty when an ADP company has no settings row yet.
    QString PostingOption() const;
    // The Status of the day's row; empty when the day has none.
    QString StatusOf(const QString& voucherDate) const;
    // The Reference of the day's row (the journal entry of an ADP posting); empty when the day has none.
    QString ReferenceOf(const QString& voucherDate) const;
    // Removes the rows of those keys from this workstation only; the number removed.
    int DeleteRows(const QStringList& voucherSeqDates);

    // The question before posting a new day (date "mm/dd/yyyy"); status and reference: the day's current row's,
    // if any.
    static QString NewQuestion(const QString& date, const QString& postingOption, const QString& status,
                               const QString& reference = {});
    // The question before transmitting a listed day again.
    static QString TransmitQuestion(const TAIPostStatusRow& row, const QString& postingOption);
    // The answer Enter gives to the New or Transmit question of a day of that status: No for a day the DMS holds
    // already (a second posting puts its amounts into the books twice), for a day whose entry is not settled and
    // unnamed (the DMS may hold one the run cannot ask about) and for a named entry whose detail or removal went
    // wrong; Yes for a posting cut short after the DMS named its entry, and for any other day.
    static TMsgDlgBtn QuestionDefault(const QString& status, const QString& reference = {});
    // Whether the clerk's Yes to that question is the run's leave to post a day that may be in the DMS already,
    // so that the run does not ask again.
    static bool RepostConfirmed(const QString& status, const QString& reference);
    // The question before deleting: the current row's reference for one, the count for several.
    static QString DeleteQuestion(const QString& reference, int selectedCount);
    // What goes before that question when rows to delete hold a completed posting or one cut short: the status
    // row is this workstation's only note that the DMS holds (or may hold) the day, and without it nothing warns
    // before the day is posted again. Empty when none of them was posted or cut short.
    static QString PostedDeleteWarning(const QList<TAIPostStatusRow>& rows);
    // The answer Enter gives to the Delete question: No when a row to delete holds a completed posting (the warning
    // above says what its removal costs), else Yes.
    static TMsgDlgBtn DeleteDefault(const QList<TAIPostStatusRow>& rows);
    // The voucher dates a report is run for: the selected rows' dates in selection order, else the current row's.
    static QStringList VoucherDates(const QString& currentDate, const QStringList& selectedDates);

    static QString MultipleTransmitError();
    static QString NothingToDisplay();

private:
    TdmdAI& m_data;
};
