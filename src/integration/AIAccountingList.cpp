/*
 * Reads the posting days kept on the work station and words the questions and warnings shown
 * before a day is posted or deleted. Rows, PostingOption, StatusOf, ReferenceOf and DeleteRows
 * work on the data module m_data; the question and warning functions work only on the values
 * handed to them. A status goes from Rows or StatusOf into a question, and the matching default
 * function decides which button Enter takes. Completed and unsettled statuses steer both the
 * wording and the default, so a change to one has to be carried into the other.
 */
#include "integration/AIAccountingList.h"

#include "integration/AIAcctgTrans.h"
#include "platform/db/Session.h"

#include <algorithm>

namespace
{
QString Validate(const QString& date)
{
    return QStringLiteral("Are you sure you want to VALIDATE \ra posting entry for %1 ?").arg(date);
}

QString Create(const QString& date)
{
    return QStringLiteral("Are you sure you want to CREATE \ra posting entry for %1 ?").arg(date);
}

// A day the DMS holds already is named with its status before the question, a day whose entry is not settled
// with what is known of it and what the run does about it.
QString WithStatus(const QString& date, const QString& status, const QString& reference, const QString& question)
{
    // Unsettled is tested before completed, so a status counting as both would get the unsettled
    // text. With a reference the text promises that the DMS is asked first; without one there is
    // nothing to ask about, and the clerk is sent to look there.
    if (IsUnsettledPostingStatus(status))
        return PostingUnsettledText(date, status, reference) +
               (reference.isEmpty() ? QStringLiteral("\rLook on the DMS first.\r")
                                    : QStringLiteral("\rThe DMS is asked what that entry holds before anything is "
                                                     "sent.\r")) +
               question;
    if (!IsCompletedPostingStatus(status))
        return question;
    // Date and status are filled in by one arg call, so a percent sign in the first cannot be
    // taken for a placeholder of the second. The question is added afterwards and is not touched
    // by arg at all.
    return QStringLiteral("The accounting of %1 was posted already (%2).\r").arg(date, status) + question;
}

qsizetype PostedCount(const QList<TAIPostStatusRow>& rows)
{
    return std::count_if(rows.begin(), rows.end(),
                         [](const TAIPostStatusRow& r) { return IsCompletedPostingStatus(r.Status); });
}

// A day whose entry is not settled and whose row names none: the run cannot ask the DMS about it.
bool UnsettledUnnamed(const QString& status, const QString& reference)
{
    return IsUnsettledPostingStatus(status) && reference.isEmpty();
}

QString CompletedDeleteWarning(const QList<TAIPostStatusRow>& rows)
{
    const auto posted = PostedCount(rows);
    // An empty text means there is nothing to warn of. A single row is named with its date and
    // status; several are only counted, so of three rows with one completed the text begins "1 of
    // the selected days is in the DMS already".
    if (posted == 0)
        return {};
    if (rows.size() == 1)
        return QStringLiteral("The accounting of %1 is in the DMS already (%2): without its row this work station "
                              "no longer warns before the day is posted again.\r")
            .arg(rows.first().VoucherDate, rows.first().Status);
    return QStringLiteral("%1 of the selected days %2 in the DMS already: without their rows this work station no "
                          "longer warns before they are posted again.\r")
        .arg(posted)
        .arg(posted == 1 ? QStringLiteral("is") : QStringLiteral("are"));
}

QString InterruptedDeleteWarning(const QList<TAIPostStatusRow>& rows)
{
    QString warning;
    // Unlike the completed days, each unsettled one gets its own sentence, because its status and
    // reference differ from day to day.
    for (const TAIPostStatusRow& r : rows)
        if (IsUnsettledPostingStatus(r.Status))
            warning += PostingUnsettledText(r.VoucherDate, r.Status, r.Reference) +
                       QStringLiteral(" Without its row this work station posts the day again without asking the DMS "
                                      "about it.\r");
    return warning;
}
} // namespace

QString TAIAccountingList::FirstColumnTitle() const
{
    return IsRR() ? QStringLiteral("Store No") : QStringLiteral("Company");
}

QList<TAIPostStatusRow> TAIAccountingList::Rows()
{
    // The table is opened before its rows are read.
    m_data.Open(TdmdAI::AIPostStatus);
    QList<TAIPostStatusRow> rows;
    for (const TAIRow& r : m_data.Rows(TdmdAI::AIPostStatus)) {
        const auto text = [&r](const char* column) { return r.Text(QLatin1String(column)); };
        // The values are matched to the fields by position, so their order here must follow the
        // declaration of TAIPostStatusRow. The status is not the stored column but what
        // DayPostingStatus makes of it and the error message; every later check on a row works
        // with that derived status.
        rows << TAIPostStatusRow{text("VoucherSeqDate"),
                                 text("Reference"),
                                 text("SourceCo"),
                                 text("VoucherDate"),
                                 text("TransactionDate"),
                                 text("DebitAmount"),
                                 DayPostingStatus(text("Status"), text("ErrorMessage")),
                                 text("ErrorMessage")};
    }
    // The keys are compared as text, not as dates or numbers: "10" comes before "9". The order is
    // therefore chronological only as far as the stored keys sort that way. Rows with equal keys
    // keep the order in which the table gave them.
    std::stable_sort(rows.begin(), rows.end(), [](const TAIPostStatusRow& a, const TAIPostStatusRow& b) {
        return a.VoucherSeqDate.compare(b.VoucherSeqDate, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

// The answer is fixed for RR and read from the first row of the settings table for ADP. A missing
// table, a table without rows and any other interface all give an empty option, which the
// questions treat like every option other than "V".
QString TAIAccountingList::PostingOption() const
{
    switch (m_data.Interface()) {
    case aiRR:
        return QStringLiteral("S");
    case aiADP: {
        // The table need not exist in the database, so this is checked before its rows are read.
        if (!m_data.TableExists(TdmdAI::AdpAcctgIntrfc))
            return {};
        const QList<TAIRow> rows = m_data.Rows(TdmdAI::AdpAcctgIntrfc);
        return rows.isEmpty() ? QString() : rows.first().Text(QStringLiteral("PostingOption")).trimmed();
    }
    default:
        return {};
    }
}

QString TAIAccountingList::StatusOf(const QString& voucherDate) const
{
    return StoredDayPostingStatus(m_data, voucherDate);
}

QString TAIAccountingList::ReferenceOf(const QString& voucherDate) const
{
    return m_data.PostStatusValue(voucherDate, "Reference");
}

int TAIAccountingList::DeleteRows(const QStringList& voucherSeqDates)
{
    int deleted = 0;
    // The keys are VoucherSeqDate values, not the VoucherDate shown in the questions. Each goes
    // into a statement of its own as a bound parameter, and the results are added up; an empty
    // list runs nothing and returns 0.
    for (const QString& key : voucherSeqDates)
        deleted += m_data.Session().ExecSQL(QStringLiteral("delete from AIPostStatus where VoucherSeqDate = ?"), {key},
                                            m_data.Database());
    return deleted;
}

QString TAIAccountingList::NewQuestion(const QString& date, const QString& postingOption, const QString& status,
                                       const QString& reference)
{
    // Only an exact capital "V" asks to validate. Everything else, an empty option included, asks
    // to create an entry.
    return WithStatus(date, status, reference, postingOption == QLatin1String("V") ? Validate(date) : Create(date));
}

QString TAIAccountingList::TransmitQuestion(const TAIPostStatusRow& row, const QString& postingOption)
{
    QString question;
    // "V" is tested first, so validating wins even when the row has a reference. With option "S"
    // and reference "A12" the clerk is asked to post Reference A12; with "S" and no reference, to
    // create an entry.
    if (postingOption == QLatin1String("V"))
        question = Validate(row.VoucherDate);
    else if (!row.Reference.isEmpty())
        question = QStringLiteral("Are you sure you want to POST\rReference %1 to the DMS ?").arg(row.Reference);
    else
        question = Create(row.VoucherDate);
    return WithStatus(row.VoucherDate, row.Status, row.Reference, question);
}

TMsgDlgBtn TAIAccountingList::QuestionDefault(const QString& status, const QString& reference)
{
    // Only a posting cut short whose entry the DMS named is taken on by Enter; whatever else befell an entry, the
    // clerk reads what is known of it and chooses.
    const bool unsettled = IsUnsettledPostingStatus(status) && !IsInterruptedPostingStatus(status);
    // The conditional applies to the whole "or" expression. An interrupted day with a reference,
    // not counted as completed, makes both sides false, so Enter means Yes. An unsettled day
    // without a reference gives No through RepostConfirmed, and one unsettled in any other way
    // than by interruption gives No through the second term.
    return RepostConfirmed(status, reference) || unsettled ? mbNo : mbYes;
}

bool TAIAccountingList::RepostConfirmed(const QString& status, const QString& reference)
{
    // True for a day that is completed or that is unsettled without a reference. An unsettled day
    // with a reference is left out, since the DMS can be asked about that entry.
    return IsCompletedPostingStatus(status) || UnsettledUnnamed(status, reference);
}

QString TAIAccountingList::DeleteQuestion(const QString& reference, int selectedCount)
{
    // Any count below two, zero included, uses the wording for one row, so the reference must be
    // that of the current row.
    if (selectedCount < 2)
        return QStringLiteral("Are you sure you want to DELETE\rReference %1 from this work station ?").arg(reference);
    return QStringLiteral("Are you sure you want to DELETE the %1\rSelected transactions from this work station ?")
        .arg(selectedCount);
}

QString TAIAccountingList::PostedDeleteWarning(const QList<TAIPostStatusRow>& rows)
{
    // Completed days come first, then the unsettled ones. The result is empty when no row is of
    // either kind.
    return CompletedDeleteWarning(rows) + InterruptedDeleteWarning(rows);
}

TMsgDlgBtn TAIAccountingList::DeleteDefault(const QList<TAIPostStatusRow>& rows)
{
    // A day the DMS holds, whole or cut short, is one whose row alone keeps it from being posted again.
    const bool held = std::any_of(rows.begin(), rows.end(), [](const TAIPostStatusRow& r) {
        // These are the same two tests that fill PostedDeleteWarning, so No is the default exactly
        // when that warning has text. No rows at all give Yes.
        return IsCompletedPostingStatus(r.Status) || IsUnsettledPostingStatus(r.Status);
    });
    return held ? mbNo : mbYes;
}

QStringList TAIAccountingList::VoucherDates(const QString& currentDate, const QStringList& selectedDates)
{
    // A selection takes precedence over the current row, which is not added to it. With neither,
    // the list is empty and there is no day to work on.
    if (!selectedDates.isEmpty())
        return selectedDates;
    return currentDate.isEmpty() ? QStringList() : QStringList{currentDate};
}

QString TAIAccountingList::MultipleTransmitError()
{
    return QStringLiteral("Multiple selections cannot be transmitted\rSelect a single transaction to be transmitted");
}

QString TAIAccountingList::NothingToDisplay()
{
    return QStringLiteral("No Transactions Processed for the dates entered");
}
