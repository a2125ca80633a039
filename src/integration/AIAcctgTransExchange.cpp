// The run's frame and the template exchange with the host.
#include "integration/AIAcctgTrans.h"

#include "integration/AccountingDocuments.h"
#include "platform/db/FieldValue.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/text/Cp1252.h"
#include "platform/text/SafeFile.h"
#include "platform/ui/DialogService.h"
#include "platform/vantrel/Vantrel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace
{
// The interfaces whose rows carry the DMS log-on in clear.
const QStringList kLogOnTags{QStringLiteral("ADP"), QStringLiteral("RR")};

// Reads the text as UTF-8, which matches the toStdString() used when WriteAndSendAcctTable throws,
// so a path with accented letters reaches the log intact.
QString What(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Puts the host's result code into words for the clerk. Any other code, 4 for example, gives an
// empty heading, and the message then starts with its line break.
QString ResultHeading(int result)
{
    if (result == 1)
        return QStringLiteral("Processing Error Encountered");
    if (result == 2 || result == 3)
        return QStringLiteral("Application Error Encountered");
    return {};
}
} // namespace

// The three calls hand the library's result code and error text back unchanged; judging them
// (below 1 is success) is left to the run.
int TVantrelAcctHost::SendAcctTable(const QString& company, const QString& tag, const QString& file, QString& error)
{
    return kyx::vantrel().VantrelSendAcctTable(company, tag, file, error);
}

int TVantrelAcctHost::GetAcctTable(const QString& company, const QString& tag, const QString& file, QString& error)
{
    return kyx::vantrel().VantrelGetAcctTable(company, tag, file, error);
}

int TVantrelAcctHost::GeneratePosting(const QString& company, const QString& date, const QString& dms,
                                      const QStringList& requestPaths, QString& error)
{
    return kyx::vantrel().VantrelGeneratePosting(company, date, dms, requestPaths, error);
}

// Data and Host are used later without a check, so a run lacking either is refused here. View,
// Log, Now and the environment's CompanyCode may be unset and are tested at each use in this
// class.
TAIAcctgTrans::TAIAcctgTrans(TAIRunContext context) : m_ctx(std::move(context))
{
    if (!m_ctx.Data || !m_ctx.Host)
        throw std::invalid_argument("the accounting run needs its tables and the host library");
    // File paths are made by plain joining, so the folder must end in "/". An empty folder stays
    // empty, because adding the slash would turn a relative path into one at the root.
    if (!m_ctx.ExchangePath.isEmpty() && !m_ctx.ExchangePath.endsWith(QLatin1Char('/')))
        m_ctx.ExchangePath += QLatin1Char('/');
}

void TAIAcctgTrans::SetTitle(const QString& title)
{
    if (m_ctx.View)
        m_ctx.View->SetTitle(title);
}

void TAIAcctgTrans::SetStatus(const QString& status)
{
    if (m_ctx.View)
        m_ctx.View->SetStatus(status);
}

void TAIAcctgTrans::SetOkEnabled(bool enabled)
{
    if (m_ctx.View)
        m_ctx.View->SetOkEnabled(enabled);
}

// Shows nothing overnight, when nobody is there to close a box. The box leaves no trace of its
// own, so callers write to the log as well.
void TAIAcctgTrans::ErrorBox(const QString& message) const
{
    if (!bIsOvernight)
        MessageDlg(message, mtError, mbOK);
}

void TAIAcctgTrans::LogError(const QString& line) const
{
    if (m_ctx.Log)
        m_ctx.Log(ltError, mtError, line);
}

void TAIAcctgTrans::LogDaily(const QString& line) const
{
    if (m_ctx.Log)
        m_ctx.Log(ltDaily, mtInformation, line);
}

QString TAIAcctgTrans::CompanyCode() const
{
    const TAIEnvironment& env = Data().Environment();
    return env.CompanyCode ? env.CompanyCode() : QString();
}

// True says that the job was started, not that it succeeded: the outcome is in the status line,
// the log and, for a posting, Posted(). A repeated call or a company without an interface gives
// false.
bool TAIAcctgTrans::DoAICommTransactions()
{
    if (m_ran)
        return false;
    // Set before the interface is looked at, so a call that ends there uses up the object too.
    m_ran = true;
    if (Data().Interface() == aiNone)
        return false;
    Data().OpenTables();
    const bool enabled = Data().GetEnabled();
    switch (AcctInterfaceProcessType) {
    case aiSend:
        ResyncAIDefTables(bForceResync);
        break;
    case aiRestore:
        RestoreAIDefTables();
        break;
    case aiPost:
        // Only posting depends on the enabled flag; templates can be sent and restored while the
        // interface is switched off.
        if (enabled)
            PostAITrans(bForceResync, CompleteDate, bIsOvernight);
        break;
    }
    return true;
}

// Each entry is the table name, "|" and its tag, which the callers take apart again with
// section(). Tables that do not exist are left out, so neither a send nor a restore touches them.
// The interface table comes first, then DEF, HDR and DTL.
QStringList TAIAcctgTrans::GetAITables() const
{
    QStringList list;
    auto add = [this, &list](const QString& table, const char* tag) {
        if (Data().TableExists(table))
            list << table + QLatin1Char('|') + QLatin1String(tag);
    };
    if (Data().Interface() == aiADP)
        add(TdmdAI::AdpAcctgIntrfc, "ADP");
    else
        add(TdmdAI::RrAcctgIntrfc, "RR");
    add(TdmdAI::AIPostTmpltDef, "DEF");
    add(TdmdAI::AIPostTmpltHdr, "HDR");
    add(TdmdAI::AIPostTmpltDtl, "DTL");
    return list;
}

// The wording for the clerk. ADP and RR share one name because a company's list holds only one of
// them; an unknown tag is shown as it is.
QString TAIAcctgTrans::GetDisplayTableName(const QString& tag)
{
    if (tag == QLatin1String("ADP") || tag == QLatin1String("RR"))
        return QStringLiteral("Accounting Interface Information");
    if (tag == QLatin1String("DEF"))
        return QStringLiteral("Posting Template Definitions");
    if (tag == QLatin1String("HDR"))
        return QStringLiteral("Posting Template Header");
    if (tag == QLatin1String("DTL"))
        return QStringLiteral("Posting Template Detail");
    return tag;
}

QString TAIAcctgTrans::GetHostDisplayTableName(const QString& tag)
{
    if (tag == QLatin1String("ADP"))
        return QStringLiteral("ADPAcctgIntrfc");
    if (tag == QLatin1String("RR"))
        return QStringLiteral("RRAcctgIntrfc");
    if (tag == QLatin1String("DEF"))
        return QStringLiteral("AIPostTmpltDef");
    if (tag == QLatin1String("HDR"))
        return QStringLiteral("AIPostTmpltHdr");
    if (tag == QLatin1String("DTL"))
        return QStringLiteral("AIPostTmpltDtl");
    return tag;
}

// Decides three things: whether the send file is written for its owner alone, whether it is
// deleted after the call, and whether the recover file is deleted once read. A new tag with
// passwords has to join kLogOnTags to get all three.
bool TAIAcctgTrans::CarriesLogOn(const QString& tag)
{
    return kLogOnTags.contains(tag);
}

QString TAIAcctgTrans::SendFileName(const QString& tag)
{
    return QStringLiteral("AI_") + tag + QStringLiteral("_Send.txt");
}

// Bare file names without the folder, two for each log-on tag: AI_ADP_Send.txt,
// AI_ADP_Recover.txt, then the same for RR. The caller has to add the exchange folder.
QStringList TAIAcctgTrans::LogOnExchangeFiles()
{
    QStringList files;
    for (const QString& tag : kLogOnTags)
        files << SendFileName(tag) << RecoverFileName(tag);
    return files;
}

QString TAIAcctgTrans::SendFilePath(const QString& tag) const
{
    return m_ctx.ExchangePath + SendFileName(tag);
}

QString TAIAcctgTrans::RecoverFilePath(const QString& tag) const
{
    return m_ctx.ExchangePath + RecoverFileName(tag);
}

QString TAIAcctgTrans::RecoverFileName(const QString& tag)
{
    return QStringLiteral("AI_") + tag + QStringLiteral("_Recover.txt");
}

bool TAIAcctgTrans::ResyncAIDefTables(bool force)
{
    SetOkEnabled(false);
    bool allSent = true;
    for (const QString& entry : GetAITables()) {
        const QString table = entry.section(QLatin1Char('|'), 0, 0);
        const QString tag = entry.section(QLatin1Char('|'), 1, 1);
        const auto stamp = Data().Stamp(table);
        // A table is skipped only when it has a stamp whose two halves are equal. One without a
        // stamp is sent as if it had changed, and force sends them all.
        if (!force && stamp && stamp->first == stamp->second)
            continue;
        // The call stands to the left of && on purpose: with the operands swapped, one failed
        // table would keep the following ones from being sent at all.
        allSent = SendAIDefTable(table, tag) && allSent;
    }
    SetOkEnabled(true);
    return allSent;
}

bool TAIAcctgTrans::SendAIDefTable(const QString& table, const QString& tag)
{
    // Starts as true so that only a completed hand-over to the host can turn it into a success.
    bool failed = true;
    try {
        // Has to run before the text is built, because BuildAIDefSendRequest reads the rows from
        // the table as it stands then.
        if (tag == QLatin1String("HDR"))
            Data().RemoveDMSSpecificHdrFields();
        else if (tag == QLatin1String("DTL"))
            Data().RemoveDMSSpecificDtlFields();
        QString refusal;
        const QString text = BuildAIDefSendRequest(table, tag, &refusal);
        // A refused table is not marked as sent, so the next resync tries it again and reports it
        // again until the value is changed.
        if (!refusal.isEmpty()) {
            SetTitle(QStringLiteral("Sending Posting Template:"));
            SetStatus(QStringLiteral("Failed to Send %1").arg(GetDisplayTableName(tag)));
            LogError(refusal);
            ErrorBox(refusal);
            return false;
        }
        if (!LeftOutBlankRows(table, tag, text))
            return true;
        SendAcctTableToHost(text, tag, failed);
        // Marked only after the host took the table; marking it earlier would make the next resync
        // skip a table that never arrived.
        if (!failed)
            Data().MarkSent(table);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Failed to Send %1: %2").arg(GetDisplayTableName(tag), What(e)));
        failed = true;
    }
    return !failed;
}

// Both the send text and the count of rows left out come from this list, so the two agree. Only
// the header and detail tables are filtered; the others go whole.
QList<TAIRow> TAIAcctgTrans::RowsToSend(const QString& table) const
{
    QList<TAIRow> rows = Data().Rows(table);
    if (table == TdmdAI::AIPostTmpltHdr || table == TdmdAI::AIPostTmpltDtl)
        rows.removeIf([&table](const TAIRow& row) { return TdmdAI::IsBlankTemplateRow(table, row); });
    return rows;
}

// Says in the day's log how many rows stayed out as blank; false when nothing is left to send (the table is then
// not sent, and stays due).
bool TAIAcctgTrans::LeftOutBlankRows(const QString& table, const QString& tag, const QString& text)
{
    // With five stored rows of which two are blank, leftOut is 2 and the other three are sent.
    // With all five blank the text is empty and the answer is false. A table without any rows
    // gives 0 and true.
    const qsizetype leftOut = Data().Rows(table).size() - RowsToSend(table).size();
    if (leftOut == 0)
        return true;
    const QString display = GetDisplayTableName(tag);
    LogDaily(QStringLiteral("%1: %2 blank row(s) holding no choice were not sent to the XOQ Host")
                 .arg(display)
                 .arg(leftOut));
    // Every row ends in "^", so an empty text means that no row at all was left.
    if (!text.isEmpty())
        return true;
    SetTitle(QStringLiteral("Sending Posting Template:"));
    SetStatus(QStringLiteral("Nothing to Send of %1").arg(display));
    return false;
}

// Two detail rows holding A, B and C, nothing become "A@B@1^C@@2^". Every column keeps its place
// even when empty, because a restore assigns the values by position.
QString TAIAcctgTrans::BuildAIDefSendRequest(const QString& table, const QString& tag, QString* refusal) const
{
    const kyx::db::FieldDefList columns = Data().Columns(table);
    QString text;
    int number = 0;
    for (const TAIRow& row : RowsToSend(table)) {
        QStringList values;
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant stored = row.Values.value(c);
            QString value;
            // Passwords are stored enciphered and travel in clear, which is why the files of these
            // tables get special care. A null in any other column travels as empty text.
            if (Data().IsPasswordColumn(table, columns.at(c).Name))
                value = Data().ClearPassword(stored);
            else if (!stored.isNull())
                value = kyx::db::StoredToText(columns.at(c).DataType, stored);
            static const QString breakers = QStringLiteral("@^\r\n");
            for (QChar ch : value)
                if (breakers.contains(ch)) {
                    // The row number counts the rows being sent, not the stored ones: if the
                    // second stored row is blank, a bad value in the third is reported as row 2.
                    if (refusal)
                        *refusal = QStringLiteral("%1 cannot be sent: the column %2 of row %3 holds \"@\", \"^\" "
                                                  "or a line break")
                                       .arg(GetDisplayTableName(tag), columns.at(c).Name)
                                       .arg(number + 1);
                    // Gives up the whole text, so that a table never goes out with some of its
                    // rows missing.
                    return {};
                }
            values << value;
        }
        ++number;
        text += values.join(QLatin1Char('@'));
        if (tag == QLatin1String("DTL"))
            text += QLatin1Char('@') + QString::number(number);
        text += QLatin1Char('^');
    }
    return text;
}

bool TAIAcctgTrans::WriteAndSendAcctTable(const QString& text, const QString& tag, const QString& path,
                                          const QString& display)
{
    // Clears away the file of an earlier send first, so that old rows are not left under this name
    // if the write fails.
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString why;
    // The interface rows carry the DMS log-on in clear: no other account of the machine may read a byte of them,
    // not even while the file is being written or after a kill left it behind.
    const QByteArray bytes = kyx::toCp1252(text);
    // A failed write throws instead of returning false; SendAcctTableToHost catches it, logs the
    // reason and counts the table as failed.
    if (!(CarriesLogOn(tag) ? kyx::WriteOwnerOnlyFile(path, bytes, &why) : kyx::WriteFileSafely(path, bytes, &why)))
        throw std::runtime_error(why.toStdString());
    QString error;
    VantrelErrorResult = m_ctx.Host->SendAcctTable(CompanyCode(), tag, path, error);
    if (VantrelErrorResult < 1) {
        SetStatus(QStringLiteral("Successfully Sent ") + display);
        return true;
    }
    SetStatus(QStringLiteral("Failed to Send %1").arg(display));
    const QString message = ResultHeading(VantrelErrorResult) + QLatin1Char('\r') + error + QStringLiteral("\r\r") +
                            QStringLiteral("Failed to Send %1").arg(display);
    LogError(message);
    ErrorBox(message);
    return false;
}

void TAIAcctgTrans::SendAcctTableToHost(const QString& text, const QString& tag, bool& failed)
{
    failed = false;
    // Empty text means a table without rows: the host is not called and failed stays false, so
    // SendAIDefTable counts the table as sent.
    if (text.isEmpty())
        return;
    const QString display = GetDisplayTableName(tag);
    SetTitle(QStringLiteral("Sending Posting Template:"));
    SetStatus(display);
    const QString path = SendFilePath(tag);
    // The interface rows carry the DMS passwords in clear: their file lives only as long as the call.
    const bool secret = CarriesLogOn(tag);
    // A local guard whose destructor deletes the file on every way out of the method, an exception
    // included. It acts only for log-on tables; other send files stay in the exchange folder.
    struct Remove {
        QString path;
        bool active;
        ~Remove()
        {
            if (active)
                QFile::remove(path);
        }
    } remove{path, secret};
    try {
        failed = !WriteAndSendAcctTable(text, tag, path, display);
    } catch (const std::exception& e) {
        // A table that did not reach the host must go again at the next resync.
        SetStatus(QStringLiteral("Failed to Send %1").arg(display));
        LogError(QStringLiteral("Failed to Send %1: %2").arg(display, What(e)));
        failed = true;
    }
}

void TAIAcctgTrans::RestoreAIDefTables()
{
    SetOkEnabled(false);
    // The result is not looked at, so one table's failure does not stop the others; each failure
    // shows in the status line and the log.
    for (const QString& entry : GetAITables())
        GetAIDefTable(entry.section(QLatin1Char('|'), 0, 0), entry.section(QLatin1Char('|'), 1, 1));
    SetOkEnabled(true);
}

bool TAIAcctgTrans::GetAIDefTable(const QString& table, const QString& tag)
{
    const QString display = GetDisplayTableName(tag);
    SetTitle(QStringLiteral("Recovering Posting Template:"));
    SetStatus(display);
    const QString path = RecoverFilePath(tag);
    // Without this, a file left by an earlier recovery could be read as the host's present answer
    // if the call wrote none.
    QFile::remove(path);
    QString error;
    bool failed = false;
    VantrelErrorResult = m_ctx.Host->GetAcctTable(CompanyCode(), tag, path, error);
    if (VantrelErrorResult >= 1) {
        SetStatus(QStringLiteral("Failed Recovery of %1").arg(display));
        const QString message =
            ResultHeading(VantrelErrorResult) + QLatin1Char('\r') + error + QStringLiteral("\r\r") +
            QStringLiteral("Unable to RECOVER posting template %1 from the XOQ Host system")
                .arg(GetHostDisplayTableName(tag));
        ErrorBox(message);
        // Does not return yet, because the recover file of a log-on table must still be deleted
        // below, even if the host failed after writing part of it.
        failed = true;
    }
    QString firstLine;
    if (!failed) {
        QByteArray bytes;
        if (ReadAccountingDocument(path, bytes))
            firstLine = kyx::fromCp1252(bytes).section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
        // An unreadable or empty file counts as a failure before RefillTable runs; otherwise the
        // table would be emptied with nothing to put back.
        failed = firstLine.isEmpty();
    }
    // Secrets of the interface rows travel in clear: the file goes once read.
    if (CarriesLogOn(tag))
        QFile::remove(path);
    if (!failed)
        failed = !RefillTable(table, tag, firstLine);
    if (failed) {
        SetStatus(QStringLiteral("Failed Recovery of %1").arg(display));
        LogError(QStringLiteral("Unable to RECOVER posting template %1 from the XOQ Host for Company %2")
                     .arg(GetHostDisplayTableName(tag), m_ctx.CompanyName));
        return false;
    }
    SetStatus(QStringLiteral("Successful Recovery of ") + display);
    return true;
}

void TAIAcctgTrans::InsertRefillRow(const QString& table, const kyx::db::FieldDefList& columns,
                                    const QStringList& elements)
{
    QStringList names, marks;
    QVariantList params;
    // Elements go to columns by position, up to the shorter of the two lists. An element past the
    // last column, such as the row number a detail row carries in the send format, is dropped; a
    // column without an element is left out of the insert.
    for (int c = 0; c < columns.size() && c < elements.size(); ++c) {
        const kyx::db::FieldDef& def = columns.at(c);
        QVariant value = elements.at(c);
        // The file holds the password in clear, so it is enciphered again before it is stored, the
        // reverse of what BuildAIDefSendRequest does.
        if (Data().IsPasswordColumn(table, def.Name))
            value = Data().EncipherPassword(value);
        names << QStringLiteral("\"%1\"").arg(def.Name);
        marks << QStringLiteral("?");
        params << kyx::db::TextToStored(def.DataType, def.Size, value.toString(), def.Name, table);
    }
    Data().Session().ExecSQL(QStringLiteral("insert into %1 (%2) values (%3)")
                                 .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                             params, Data().Database());
}

// Empties the table and fills it from the rows of the line, all in one unit of work: a fault leaves the
// table as it was.
bool TAIAcctgTrans::RefillTable(const QString& table, const QString& tag, const QString& firstLine)
{
    try {
        const kyx::db::FieldDefList columns = Data().Columns(table);
        kyx::db::Transaction work(Data().Session(), table);
        Data().Session().ExecSQL(QStringLiteral("delete from %1").arg(table), {}, Data().Database());
        // "A@B^C@D^" splits into "A@B", "C@D" and an empty last part, which ends the loop. An
        // empty row in the middle would end it as well, and the rows after it would not be read.
        for (const QString& row : firstLine.split(QLatin1Char('^'))) {
            if (row.isEmpty())
                break;
            InsertRefillRow(table, columns, row.split(QLatin1Char('@')));
        }
        // What was restored is the host's copy: the table is in step with the host, unless the steps below
        // have to change it.
        Data().MarkSent(table);
        Data().SetFileVersion(table);
        if (tag == QLatin1String("HDR"))
            Data().RemoveDMSSpecificHdrFields();
        else if (tag == QLatin1String("DTL"))
            Data().RemoveDMSSpecificDtlFields();
        // Comes last, so that the delete, the new rows and the clean-up of DMS-specific fields
        // take effect together.
        work.Commit();
        return true;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("%1: %2").arg(GetDisplayTableName(tag), What(e)));
        return false;
    }
}
