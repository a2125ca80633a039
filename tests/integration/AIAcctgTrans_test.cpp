/*
 * Runs the accounting transfer and posting jobs of TAIAcctgTrans against a host held in memory and
 * checks what reached that host, what was logged and what the AIPostStatus row of the day says.
 * RunFixture owns the tables and the fake host and hands out runs that point at both, so several
 * runs of one fixture see what the earlier ones left behind. A test usually arranges data or host
 * results first, starts a run, then reads the host's record, the log lines and the row. The dialog
 * service, the file mode mask and the write hook outlive a fixture, so the tests that touch them
 * also put them back.
 */
#include "integration/AIAcctgTrans.h"

#include "AcctFixture.h"
#include "platform/db/WorkstationLocks.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/DialogService.h"
#include "support/TestSupport.h"

#include "platform/text/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

using accttest::AcctFixture;

namespace
{
// A file that cannot be opened reads as an empty array, so the caller cannot tell a missing file
// from an empty one.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A host library that keeps what it is sent and answers from it.
struct FakeHost : IAcctHost {
    // File contents by table tag. SendAcctTable fills it and GetAcctTable serves from it, so a
    // restore test can insert a file here without sending anything first.
    QHash<QString, QByteArray> tables;
    // Tags in the order of the calls. A refused send is listed too, one that throws is not.
    QStringList sent;
    QHash<QString, QFile::Permissions> sentModes; // of each send file, as the library found it
    // A value of 1 or more refuses the matching call and is returned as its result; 0 lets it
    // succeed.
    int sendResult = 0, getResult = 0, generateResult = 0;
    bool throwOnSend = false, throwOnGenerate = false;
    // Matched to the paths by position; an empty entry leaves its file unwritten, which is how a
    // test withholds a single document.
    QList<QByteArray> documents; // the six documents GeneratePosting writes
    // Counts the calls, including those that are refused or throw, so 0 proves that a run stopped
    // before it asked the host for a posting.
    int generated = 0;

    int SendAcctTable(const QString&, const QString& tag, const QString& file, QString& error) override
    {
        if (throwOnSend)
            throw std::runtime_error("socket gone");
        sent << tag;
        // The mode has to be read during the call, because the run deletes the file with the
        // log-on as soon as the library is done with it.
        sentModes.insert(tag, QFileInfo(file).permissions());
        if (sendResult >= 1) {
            error = QStringLiteral("HOST REFUSED");
            return sendResult;
        }
        // The contents are copied here for the same reason: after the return the file may be gone.
        // A refused send never gets this far, so its tag stays out of the tables.
        tables.insert(tag, ReadAll(file));
        return 0;
    }
    int GetAcctTable(const QString&, const QString& tag, const QString& file, QString& error) override
    {
        // A tag that nothing was stored under is refused with 1 even when getResult is 0;
        // otherwise the result set by the test is passed on.
        if (getResult >= 1 || !tables.contains(tag)) {
            error = QStringLiteral("NOT ON FILE");
            return getResult >= 1 ? getResult : 1;
        }
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(tables.value(tag));
        return 0;
    }
    int GeneratePosting(const QString&, const QString&, const QString&, const QStringList& paths,
                        QString& error) override
    {
        // Counted before the throw and the refusal, so the failure cases can expect exactly 1.
        ++generated;
        if (throwOnGenerate)
            throw std::runtime_error("no memory for the documents");
        if (generateResult >= 1) {
            error = QStringLiteral("NO REGISTRATIONS");
            return generateResult;
        }
        // Stops at the shorter of the two lists. With no documents set, the call succeeds and
        // writes nothing, which the run has to treat as a failed posting of its own accord.
        for (int i = 0; i < paths.size() && i < documents.size(); ++i)
            if (!documents.at(i).isEmpty()) {
                QFile out(paths.at(i));
                if (out.open(QIODevice::WriteOnly))
                    out.write(documents.at(i));
            }
        return 0;
    }
};

// A company with an enabled interface row, a filled posting template and a host that accepts
// everything until a test says otherwise. The runs keep plain pointers to the data and the host
// and their callbacks capture this object, so no run may outlive its fixture.
struct RunFixture : AcctFixture {
    FakeHost host;
    std::unique_ptr<TdmdAI> data;

    RunFixture()
    {
        data = std::make_unique<TdmdAI>(env());
        // The tables must be open before the first row can be fetched and updated below; first()
        // also needs at least one row to be there.
        data->OpenTables();
        const qint64 id = data->Rows(TdmdAI::AdpAcctgIntrfc).first().RowId;
        // The user and password set here are the ones the tests look for later, in clear in the
        // sent ADP table and absent from the stored documents.
        data->Update(TdmdAI::AdpAcctgIntrfc, id,
                     {{QStringLiteral("Enabled"), true},
                      {QStringLiteral("UserID"), QStringLiteral("CLERK")},
                      {QStringLiteral("LoginPassword"), QStringLiteral("s3cret")}});
        GiveTemplate(*data);
        // These two become the second and third detail lines, after the one already there. The
        // amount holds a bar on purpose: it has to travel unchanged as one value between two
        // separators.
        data->Append(TdmdAI::AIPostTmpltDtl, {{QStringLiteral("Amount1"), QStringLiteral("7|8")}});
        data->Append(TdmdAI::AIPostTmpltDtl, {{QStringLiteral("AccountNo"), 11}});
    }
    // Clears the one value that makes the header count as filled. The row itself stays, so the
    // runs meet a header without a choice rather than a missing header.
    void blankHeader()
    {
        data->Update(TdmdAI::AIPostTmpltHdr, data->Rows(TdmdAI::AIPostTmpltHdr).first().RowId,
                     {{QStringLiteral("SourceCo"), QVariant()}});
    }
    // Builds a run for the job without starting it, so that a test can still set flags, tags and
    // options. Each call gives a new object over the same data and host.
    std::unique_ptr<TAIAcctgTrans> run(TAcctInterfaceProcessType job, bool overnight = true)
    {
        TAIRunContext context;
        context.Data = data.get();
        context.Host = &host;
        context.CompanyName = QStringLiteral("Demo Motors");
        context.ExchangePath = dir.path();
        // The date is read from the fixture at each call, so moving today also moves the clock of
        // runs that were built earlier.
        context.Now = [this] { return QDateTime(today, QTime(9, 0)); };
        // Only lines of type ltError land in errors; all other types go to daily, and the dialog
        // type plays no part in the choice.
        context.Log = [this](TLogType type, TMsgDlgType, const QString& line) {
            (type == ltError ? errors : daily) << line;
        };
        auto r = std::make_unique<TAIAcctgTrans>(context);
        r->AcctInterfaceProcessType = job;
        r->bIsOvernight = overnight;
        // The same day that status() selects by; the two have to be changed together.
        r->CompleteDate = QStringLiteral("03/09/2026");
        return r;
    }
    // Reads one column of the day's row as text. The name is pasted into the statement as it
    // stands, so it must be a valid column of AIPostStatus.
    QString status(const QString& column)
    {
        return scalar(QStringLiteral("select %1 from AIPostStatus where VoucherDate = '03/09/2026'").arg(column));
    }
};
} // namespace

// Each detail row: its stored columns joined by "@", then "@" and its number, then "^"; the DMS passwords go in
// clear, and their file is gone once the library has read it.
TEST(AIAcctgTrans, SendFilesAndWhatTravels)
{
    RunFixture f; // three detail rows: the stamped one and two more
    auto run = f.run(aiSend);
    // Forces all four tables out whether or not they changed since their last send.
    run->bForceResync = true;
    run->DoAICommTransactions();
    EXPECT_EQ(f.host.sent, (QStringList{QStringLiteral("ADP"), QStringLiteral("DEF"), QStringLiteral("HDR"),
                                        QStringLiteral("DTL")}));
    // Each line ends with the row mark, so three lines split into four pieces, the last of them
    // empty.
    const QStringList rows = kyx::fromCp1252(f.host.tables.value(QStringLiteral("DTL"))).split(QLatin1Char('^'));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows.at(3).isEmpty());
    // Joining n columns takes n - 1 separators and the line number adds one more, so a complete
    // line holds as many separators as the table has columns.
    const int columns = static_cast<int>(f.data->Columns(TdmdAI::AIPostTmpltDtl).size());
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(rows.at(n).count(QLatin1Char('@')), columns) << n;
        EXPECT_TRUE(rows.at(n).endsWith(QLatin1Char('@') + QString::number(n + 1))) << rows.at(n).toStdString();
    }
    EXPECT_TRUE(rows.at(1).contains(QStringLiteral("@7|8@"))) << rows.at(1).toStdString();
    const QString adp = kyx::fromCp1252(f.host.tables.value(QStringLiteral("ADP")));
    // The flag ahead of the user may be either value; what counts is that the user, one empty
    // column and the password in clear follow it in this order.
    EXPECT_TRUE(adp.contains(QStringLiteral("@False@CLERK@@s3cret@")) || adp.contains(QStringLiteral("@True@CLERK@@s3cret@")))
        << adp.toStdString();
    EXPECT_TRUE(adp.contains(QStringLiteral("@51694ECB28@")));
    EXPECT_FALSE(QFileInfo::exists(run->SendFilePath(QStringLiteral("ADP"))));
    EXPECT_TRUE(QFileInfo::exists(run->SendFilePath(QStringLiteral("DEF"))));
    // The pair compares the table's current version with the one last sent. Equal halves mean
    // nothing is due; the tests of failed sends expect them to differ.
    const auto stamp = f.data->Stamp(TdmdAI::AIPostTmpltDtl);
    EXPECT_EQ(stamp->first, stamp->second);

    // Without force only what changed since goes; a second job of the same dialog does nothing.
    EXPECT_FALSE(run->DoAICommTransactions());
    f.host.sent.clear();
    // The date moves on before the header's version is renewed. The other three tables still match
    // what was sent, so the next run has one table to send.
    f.today = f.today.addDays(1);
    f.data->UpdateVersion(TdmdAI::AIPostTmpltHdr);
    // The result is true although a single table went: tables that are not due do not count as
    // failures.
    EXPECT_TRUE(f.run(aiSend)->ResyncAIDefTables(false));
    EXPECT_EQ(f.host.sent, QStringList{QStringLiteral("HDR")});
}

// The interface rows carry the DMS log-on in clear: every file of their send, the one being written as much as
// the one the library reads, is readable by its owner alone, whatever the account's file mode mask allows others.
TEST(AIAcctgTrans, TheLogOnInClearIsNeverReadableByAnotherAccount)
{
    RunFixture f;
    // This mask allows others to read: a file created with the usual 0666 ends up as 0644. A
    // strict mask inherited from the environment would hide a file that the run forgot to
    // restrict.
    const mode_t mask = ::umask(022);
    // Both the mask and the write hook belong to the whole process. The guard puts them back even
    // when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([mask] {
        ::umask(mask);
        kyx::SetWriteFault({});
    });
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    const QString send = TAIAcctgTrans::SendFileName(QStringLiteral("ADP"));
    QStringList openToOthers, seenWhileWritten; // the send's files (its own, the temporary) when the bytes go in
    // The fault hook serves as an observer here: it looks at the directory at the moment of
    // writing and returns an empty string, which lets the write go ahead.
    kyx::SetWriteFault([&](const QString& target) {
        // The trailing wildcard and the hidden flag also catch a temporary file whose name starts
        // with that of the send. Writes to other targets are passed over.
        if (QFileInfo(target).fileName() == send)
            for (const QFileInfo& file :
                 QDir(f.dir.path()).entryInfoList({send + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
                seenWhileWritten << file.fileName();
                if (file.permissions() & others)
                    openToOthers << file.fileName();
            }
        return QString();
    });
    auto run = f.run(aiSend);
    run->bForceResync = true;
    run->DoAICommTransactions();
    // Needed before the next check: a missing tag would yield an empty permission set, which looks
    // just like a properly closed file.
    ASSERT_TRUE(f.host.sentModes.contains(QStringLiteral("ADP")));
    EXPECT_FALSE(f.host.sentModes.value(QStringLiteral("ADP")) & others)
        << std::hex << int(f.host.sentModes.value(QStringLiteral("ADP")));
    ASSERT_FALSE(seenWhileWritten.isEmpty()) << "the send was never written: the test proves nothing";
    EXPECT_TRUE(openToOthers.isEmpty()) << openToOthers.join(u'|').toStdString();
    // Also shows that the mask really left files open to others, so the closed ADP file is the
    // run's own doing.
    EXPECT_TRUE(f.host.sentModes.value(QStringLiteral("DEF")) & QFile::ReadOther) << "a template file stays as it was";
}

// A header or line that holds no choice of the clerk's never goes to the host: the other lines go, numbered as
// they are sent, and the day's log says what stayed home; a table left with nothing to send is not sent and
// stays due.
TEST(AIAcctgTrans, BlankTemplateRowsStayHome)
{
    RunFixture f;
    f.blankHeader();
    // A line with no values at all, placed between filled lines so that the numbering has a gap to
    // close.
    f.data->Append(TdmdAI::AIPostTmpltDtl, {});
    f.data->Append(TdmdAI::AIPostTmpltDtl, {{QStringLiteral("ControlNo"), 13}});
    auto run = f.run(aiSend);
    run->bForceResync = true;
    run->DoAICommTransactions();
    EXPECT_EQ(f.host.sent, (QStringList{QStringLiteral("ADP"), QStringLiteral("DEF"), QStringLiteral("DTL")}));
    const QStringList rows = kyx::fromCp1252(f.host.tables.value(QStringLiteral("DTL"))).split(QLatin1Char('^'));
    ASSERT_EQ(rows.size(), 5) << "four lines of five, and the end";
    // The fifth stored line travels as number 4: numbers are given to the lines that go, not to
    // the rows in the table.
    for (int n = 0; n < 4; ++n)
        EXPECT_TRUE(rows.at(n).endsWith(QLatin1Char('@') + QString::number(n + 1))) << rows.at(n).toStdString();
    EXPECT_TRUE(rows.at(3).contains(QStringLiteral("@13@"))) << "the line after the blank one";
    EXPECT_TRUE(f.daily.contains(
        QStringLiteral("Posting Template Detail: 1 blank row(s) holding no choice were not sent to the XOQ Host")))
        << f.daily.join(u'|').toStdString();
    EXPECT_TRUE(f.daily.contains(
        QStringLiteral("Posting Template Header: 1 blank row(s) holding no choice were not sent to the XOQ Host")))
        << f.daily.join(u'|').toStdString();
    // Nothing of the header was sent, so its stamp must not be marked as sent; otherwise a header
    // filled in later with no new version could be passed over.
    const auto header = f.data->Stamp(TdmdAI::AIPostTmpltHdr);
    EXPECT_NE(header->first, header->second) << "the header goes once it holds a choice";
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'|').toStdString();

    // Nor is a day posted from such a template.
    f.run(aiPost)->DoAICommTransactions();
    EXPECT_EQ(f.host.generated, 0);
    EXPECT_EQ(f.status(QStringLiteral("ErrorMessage")),
              QStringLiteral("The posting template has no header; nothing was posted for 03/09/2026"));
}

// Four ways for a send to fail: two in the host library and two in the data, where a stored value
// would break the row format. Each must return false, log an error, leave the stamp due and put
// nothing under the tag at the host.
TEST(AIAcctgTrans, ASendThatFailsKeepsTheTableDue)
{
    struct Case {
        const char* what;
        std::function<void(RunFixture&)> arrange;
    };
    const Case cases[] = {
        {"host refuses", [](RunFixture& f) { f.host.sendResult = 1; }},
        {"library throws", [](RunFixture& f) { f.host.throwOnSend = true; }},
        {"value breaks the rows",
         [](RunFixture& f) {
             // The value contains the column separator. Sent as it is, the line would carry one
             // separator too many and the host would read each later column one place off.
             f.exec(QStringLiteral("update AIPostTmpltDef set DisplayDescription = 'A@B' where SeqNo = 5"));
         }},
        {"line break", [](RunFixture& f) {
             // the line break stands in the literal itself: both engines take it so
             f.exec(QStringLiteral("update AIPostTmpltDef set ConstantText = 'A\nB' where SeqNo = 5"));
         }},
    };
    // A new fixture for each case, because a stamp or log line left by one case would decide the
    // checks of the next.
    for (const Case& c : cases) {
        RunFixture f;
        c.arrange(f);
        auto run = f.run(aiSend);
        EXPECT_FALSE(run->SendAIDefTable(TdmdAI::AIPostTmpltDef, QStringLiteral("DEF"))) << c.what;
        const auto stamp = f.data->Stamp(TdmdAI::AIPostTmpltDef);
        EXPECT_NE(stamp->first, stamp->second) << c.what;
        EXPECT_FALSE(f.errors.isEmpty()) << c.what;
        EXPECT_FALSE(f.host.tables.contains(QStringLiteral("DEF"))) << c.what;
    }
}

// A day whose posting the host cannot generate is failed, logged and recorded with the host's reason.
TEST(AIAcctgTrans, APostingTheHostCannotGenerateFailsTheDay)
{
    // A result of 1 or more makes the fake host refuse, the flag makes it throw. The logged text
    // and the stored one are compared separately because they are worded differently.
    const struct {
        const char* what;
        int result;
        bool throws;
        const char *logged, *stored;
    } cases[] = {
        {"host refuses", 2, false,
         "Application Error Encountered\rNO REGISTRATIONS\r\r"
         "Unable to generate posting transaction for Company Demo Motors",
         "NO REGISTRATIONS"},
        {"library throws", 0, true,
         "Accounting Interface Unable to generate posting transaction for Company Demo Motors: "
         "no memory for the documents",
         "Unable to generate posting transaction for Company Demo Motors: no memory for the documents"},
    };
    for (const auto& c : cases) {
        RunFixture f;
        f.host.generateResult = c.result;
        f.host.throwOnGenerate = c.throws;
        auto run = f.run(aiPost);
        // Starts as false so that a true afterwards can only come from the call.
        bool failed = false;
        // Called directly, without the template send that DoAICommTransactions makes first, so the
        // failure can only stem from the generation itself.
        run->GetXMLPostingDocsFromHost(QStringLiteral("03/09/2026"), failed, true);
        EXPECT_TRUE(failed) << c.what;
        EXPECT_EQ(f.host.generated, 1) << c.what;
        EXPECT_TRUE(f.errors.contains(QString::fromUtf8(c.logged)))
            << c.what << ": " << f.errors.join(u'|').toStdString();
        EXPECT_EQ(f.status(QStringLiteral("ErrorMessage")), QString::fromUtf8(c.stored)) << c.what;
    }
}

// A restore refills the table in one piece, or leaves it as it was.
TEST(AIAcctgTrans, RestoreRefillsWhollyOrNotAtAll)
{
    RunFixture f;
    // One picture of the table serves all cases. They share the fixture, since each of them must
    // leave the rows exactly as they were.
    const QList<QStringList> before = f.texts(*f.data, TdmdAI::AIPostTmpltDtl);
    struct Case {
        const char* what;
        QByteArray file;
        int result;
    };
    // The failures come at different stages: a file whose first line is empty, a host that
    // delivers no file at all, and a row with text in a column that does not take it. The last one
    // must not cost the table its old rows.
    const Case cases[] = {
        {"empty first line", QByteArray("\r\n1@2@3^"), 0},
        {"host refuses", QByteArray("x^"), 1},
        {"row that does not fit", QByteArray("DEMO01@notanumber@@@@@7^"), 0},
    };
    for (const Case& c : cases) {
        // Put straight into the host's store, as if it had been sent earlier. For the refusing
        // host the contents do not matter, as they are never written out.
        f.host.tables.insert(QStringLiteral("DTL"), c.file);
        f.host.getResult = c.result;
        // Without this the message of the previous case would satisfy the check below.
        f.errors.clear();
        EXPECT_FALSE(f.run(aiRestore)->GetAIDefTable(TdmdAI::AIPostTmpltDtl, QStringLiteral("DTL"))) << c.what;
        EXPECT_EQ(f.texts(*f.data, TdmdAI::AIPostTmpltDtl), before) << c.what;
        EXPECT_TRUE(f.errors.join(QLatin1Char('\n')).contains(QStringLiteral("Unable to RECOVER posting template "
                                                                               "AIPostTmpltDtl")))
            << c.what;
    }
}

// The day's row from the flags of the run, the tests made in their written order.
TEST(AIAcctgTrans, StatusRowsFromFlags)
{
    // One line of the table of outcomes. With rr set, the case goes through UpdateRrPostingStatus
    // and transIdOrStatus is the status word of the reply; otherwise it goes through
    // UpdateAdpPostingStatus and the same field is the transaction id. statusCode is used by the
    // first kind alone.
    struct Case {
        const char* what;
        bool rr;
        QString transIdOrStatus, statusCode, errCnt, option;
        int result;
        bool comm, removed, validationOnly, validationError, invalidGroup;
        QString expected;
    };
    // Three parts divided by asterisks; the last one, JE42, must turn up as the row's Reference.
    const QString id = QStringLiteral("PA1*X*JE42");
    // Some cases set two flags to fix which one wins: result 1 beats a connection error, a
    // connection error beats an invalid group, and a removed transaction beats a given id. Result
    // 3 leaves the status empty, so an empty status does not mean that no row was written.
    const Case cases[] = {
        {"adp posted to G/L", false, id, {}, {}, QStringLiteral("P"), 0, false, false, false, false, false,
         QStringLiteral("Posted to G/L")},
        {"adp to WIP", false, id, {}, {}, QStringLiteral("S"), 0, false, false, false, false, false,
         QStringLiteral("Posted to WIP")},
        {"adp with errors", false, id, {}, QStringLiteral("2"), QStringLiteral("S"), 0, false, false, false, false, false,
         QStringLiteral("Posted to WIP with Error(s)")},
        {"adp validation", false, id, {}, {}, QStringLiteral("V"), 0, false, false, true, false, false,
         QStringLiteral("Validation Successful")},
        {"adp validation errors", false, id, {}, {}, QStringLiteral("V"), 0, false, false, true, true, false,
         QStringLiteral("Validated with Error(s)")},
        {"adp removed", false, id, {}, {}, QStringLiteral("S"), 0, false, true, false, false, false,
         QStringLiteral("Rejected with Error(s)")},
        {"adp invalid group", false, {}, {}, {}, QStringLiteral("S"), 0, false, false, false, false, true,
         QStringLiteral("Invalid Group or IP Address")},
        {"adp connection", false, {}, {}, {}, QStringLiteral("S"), 0, true, false, false, false, true,
         QStringLiteral("XOQ Connection Failure")},
        {"adp processing error first", false, {}, {}, {}, QStringLiteral("S"), 1, true, false, false, false, false,
         QStringLiteral("Processing Error Encountered")},
        {"adp result 3", false, {}, {}, {}, QStringLiteral("S"), 3, false, false, false, false, false, QString()},
        {"rr posted", true, QStringLiteral("Success"), {}, {}, {}, 0, false, false, false, false, false,
         QStringLiteral("Posted to DMS")},
        {"rr with errors", true, QStringLiteral("Success"), QStringLiteral("700"), {}, {}, 0, false, false, false, false,
         false, QStringLiteral("Posted to DMS with Error(s)")},
        {"rr refused", true, QStringLiteral("Failure"), {}, {}, {}, 0, false, false, false, false, false,
         QStringLiteral("Processing Error Encountered")},
        {"rr application", true, {}, {}, {}, {}, 2, false, false, false, false, false,
         QStringLiteral("Application Error Encountered")},
    };
    for (const Case& c : cases) {
        RunFixture f;
        auto run = f.run(aiPost);
        run->PostingOption = c.option;
        run->VantrelErrorResult = c.result;
        run->bXOQComm_Error = c.comm;
        run->bTransactionRemoved = c.removed;
        run->bValidationOnly = c.validationOnly;
        run->bValidationError = c.validationError;
        run->bInvalidGroup = c.invalidGroup;
        run->TagList.Set(QStringLiteral("ErrWIP_ErrCnt"), c.errCnt);
        // Amounts arrive in hundredths without a decimal point: -2500 becomes -25.00 and -12345
        // becomes -123.45. Both sets of tags are filled for every case, so a method that reads the
        // other kind's tags is caught by the wrong figure.
        run->TagList.Set(QStringLiteral("TransWIP_CreditAmt"), QStringLiteral("-2500"));
        run->TagList.Set(QStringLiteral("TransWIP_DebitAmt"), QStringLiteral("2500"));
        run->TagList.Set(QStringLiteral("RequestData_CreditAmt"), QStringLiteral("-12345"));
        run->TagList.Set(QStringLiteral("RequestData_StoreNo"), QStringLiteral("12"));
        if (c.rr)
            run->UpdateRrPostingStatus(QStringLiteral("03/09/2026"), c.transIdOrStatus, c.statusCode,
                                       QStringLiteral("why"), false);
        else
            run->UpdateAdpPostingStatus(QStringLiteral("03/09/2026"), c.transIdOrStatus, QStringLiteral("why"), false);
        EXPECT_EQ(f.status(QStringLiteral("Status")), c.expected) << c.what;
        // The voucher day is stored a second time as year, month and day, which sorts by date even
        // as text. TransactionDate is a separate date, here the day after the voucher day.
        EXPECT_EQ(f.status(QStringLiteral("VoucherSeqDate")), QStringLiteral("20260309")) << c.what;
        EXPECT_EQ(f.status(QStringLiteral("TransactionDate")), QStringLiteral("03/10/2026")) << c.what;
        // Checked only when the case supplies an id, because Reference is cut from it.
        if (!c.rr && !c.transIdOrStatus.isEmpty()) {
            EXPECT_EQ(f.status(QStringLiteral("CreditAmount")), QStringLiteral("-25.00")) << c.what;
            EXPECT_EQ(f.status(QStringLiteral("DebitAmount")), QStringLiteral("25.00")) << c.what;
            EXPECT_EQ(f.status(QStringLiteral("Reference")), QStringLiteral("JE42")) << c.what;
        }
        if (c.rr && !c.transIdOrStatus.isEmpty()) {
            EXPECT_EQ(f.status(QStringLiteral("CreditAmount")), QStringLiteral("-123.45")) << c.what;
            EXPECT_EQ(f.status(QStringLiteral("SourceCo")), QStringLiteral("12")) << c.what;
        }
    }
}

// A day the DMS holds is never replaced by a failed attempt; the unattended pass does not post it twice.
TEST(AIAcctgTrans, ACompletedDayIsKept)
{
    RunFixture f;
    auto first = f.run(aiPost);
    first->PostingOption = QStringLiteral("P");
    // Writes the completed row directly, without the host, so the count of generated postings is
    // still 0 for the checks below.
    first->UpdateAdpPostingStatus(QStringLiteral("03/09/2026"), QStringLiteral("A*B*JE1"), {}, false);
    ASSERT_EQ(f.status(QStringLiteral("Status")), QStringLiteral("Posted to G/L"));

    auto failed = f.run(aiPost);
    failed->VantrelErrorResult = 1;
    // Two failed attempts, one with a message and one with the last argument reversed; neither may
    // replace the completed row.
    failed->UpdateAdpPostingStatus(QStringLiteral("03/09/2026"), {}, QStringLiteral("boom"), false);
    failed->UpdateAdpPostingStatus(QStringLiteral("03/09/2026"), {}, {}, true);
    EXPECT_EQ(f.status(QStringLiteral("Status")), QStringLiteral("Posted to G/L"));

    auto again = f.run(aiPost);
    again->DoAICommTransactions();
    // A day found completed counts as posted for this run as well, although the host was never
    // asked.
    EXPECT_TRUE(again->Posted());
    EXPECT_EQ(f.host.generated, 0);
    EXPECT_TRUE(f.daily.join(QLatin1Char('\n')).contains(QStringLiteral("posted already")));

    // Attended, the clerk is asked first; No leaves everything as it was.
    TDialogService& boxes = TDialogService::Instance();
    // The service is one instance for the whole program, so answers and shown boxes of earlier
    // tests have to be cleared before and after use.
    boxes.Reset();
    boxes.SetMode(TDialogService::Mode::Scripted);
    // The answer is tied to a piece of the box's text, so the test also fixes which question is
    // being answered.
    boxes.QueueAnswer(mrNo, QStringLiteral("posted already"));
    f.run(aiPost, false)->DoAICommTransactions();
    EXPECT_EQ(f.host.generated, 0);
    ASSERT_FALSE(boxes.Shown().isEmpty());
    EXPECT_EQ(boxes.Shown().first().defaultButton, mbNo) << "Enter does not post the day again";
    // The accounting list asked already, naming the status: the run does not ask a second time and posts.
    boxes.Reset();
    auto confirmed = f.run(aiPost, false);
    // Set without RepostSeen, the agreement holds for whatever row is found; the next test covers
    // the case where the seen row is given too.
    confirmed->bRepostConfirmed = true;
    boxes.QueueAnswer(mrOk, QStringLiteral("made no posting document")); // this test host makes none
    // Any box without a queued answer fails the test at once, which is how a second question would
    // show up.
    boxes.SetUnansweredHandler([](const QString& box) { ADD_FAILURE() << "asked again: " << box.toStdString(); });
    confirmed->DoAICommTransactions();
    boxes.SetUnansweredHandler({});
    // The earlier runs left the count at 0, so this one call belongs to the confirmed run.
    EXPECT_EQ(f.host.generated, 1);
    boxes.Reset();
}

// The clerk agreed to post a day again as the list showed its row; when another workstation posted the day in the
// meantime, the row read again under the day's claim is not the one agreed to, and the clerk is asked anew.
TEST(AIAcctgTrans, AnAgreementToPostAgainHoldsOnlyForTheRowTheClerkSaw)
{
    struct Case {
        const char* what;
        QString seenStatus, seenReference;
        bool askedAgain;
    };
    // The stored row is the same each time, Posted to G/L with JE1. The first case matches it in
    // full, the second differs in the reference alone and the third in both parts, so comparing
    // the status by itself would miss the second.
    const Case cases[] = {
        {"the row as the clerk saw it", QStringLiteral("Posted to G/L"), QStringLiteral("JE1"), false},
        {"another entry posted since", QStringLiteral("Posted to G/L"), QStringLiteral("JE0"), true},
        {"posted since an interrupted posting the clerk saw", QStringLiteral("Posting interrupted"), QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunFixture f;
        auto first = f.run(aiPost);
        first->PostingOption = QStringLiteral("P");
        first->UpdateAdpPostingStatus(QStringLiteral("03/09/2026"), QStringLiteral("A*B*JE1"), {}, false);
        ASSERT_EQ(f.status(QStringLiteral("Reference")), QStringLiteral("JE1"));
        TDialogService& boxes = TDialogService::Instance();
        boxes.Reset();
        boxes.SetMode(TDialogService::Mode::Scripted);
        // The question must name the status found in the table now, not the one the clerk saw.
        // When the agreement holds, the run goes on and ends with the box about missing documents
        // instead.
        if (c.askedAgain)
            boxes.QueueAnswer(mrNo, QStringLiteral("posted already (Posted to G/L)"));
        else
            boxes.QueueAnswer(mrOk, QStringLiteral("made no posting document")); // this test host makes none
        boxes.SetUnansweredHandler(
            [](const QString& box) { ADD_FAILURE() << "unexpected box: " << box.toStdString(); });
        auto confirmed = f.run(aiPost, false);
        confirmed->bRepostConfirmed = true;
        // Status and reference in this order, as the list displayed them when the clerk agreed.
        confirmed->RepostSeen = std::make_pair(c.seenStatus, c.seenReference);
        confirmed->DoAICommTransactions();
        boxes.SetUnansweredHandler({});
        EXPECT_EQ(f.host.generated, c.askedAgain ? 0 : 1);
        // Complements the handler above: that one catches a box too many, this one a box that
        // never came.
        EXPECT_EQ(boxes.PendingAnswers(), 0) << "the expected box was not shown";
        boxes.Reset();
    }
}

// Every way the run can end before the DMS leaves a failure row for the day, and nothing goes to the DMS.
TEST(AIAcctgTrans, RunsThatEndEarlyLeaveAFailureRow)
{
    // generated tells how far the run got: 1 when the host was asked and the failure came from
    // there, 0 when the run stopped earlier.
    struct Case {
        const char* what;
        std::function<void(RunFixture&)> arrange;
        QString status;
        int generated;
    };
    // The status follows the host's result: 1 gives a processing error, 2 an application error and
    // 3 an empty status. Because of the last, the checks below also ask for an error message and a
    // count of one row.
    const Case cases[] = {
        {"generation refused with 3", [](RunFixture& f) { f.host.generateResult = 3; }, QString(), 1},
        {"generation refused with 1", [](RunFixture& f) { f.host.generateResult = 1; },
         QStringLiteral("Processing Error Encountered"), 1},
        {"generation throws", [](RunFixture& f) { f.host.throwOnGenerate = true; },
         QStringLiteral("Application Error Encountered"), 1},
        {"no start document", [](RunFixture&) {}, QStringLiteral("Processing Error Encountered"), 1},
        {"templates did not reach the host", [](RunFixture& f) { f.host.sendResult = 2; },
         QStringLiteral("Application Error Encountered"), 0},
        // The host would make an entry of blank rows, or of the ones it holds from an older template.
        {"the header holds no choice", [](RunFixture& f) { f.blankHeader(); },
         QStringLiteral("Processing Error Encountered"), 0},
        {"no line holds a choice",
         [](RunFixture& f) {
             // The table is emptied and then given one blank line, so it is not empty and the run
             // has to look at the contents rather than at the number of rows.
             f.exec(QStringLiteral("delete from AIPostTmpltDtl"));
             f.data->Append(TdmdAI::AIPostTmpltDtl, {});
         },
         QStringLiteral("Processing Error Encountered"), 0},
    };
    for (const Case& c : cases) {
        RunFixture f;
        c.arrange(f);
        auto run = f.run(aiPost);
        run->DoAICommTransactions();
        EXPECT_FALSE(run->Posted()) << c.what;
        EXPECT_EQ(f.host.generated, c.generated) << c.what;
        // Exactly one row for the day, even where the run fails at a late step.
        EXPECT_EQ(f.scalar(QStringLiteral("select count(*) from AIPostStatus")), QStringLiteral("1")) << c.what;
        EXPECT_EQ(f.status(QStringLiteral("Status")), c.status) << c.what;
        EXPECT_FALSE(f.status(QStringLiteral("ErrorMessage")).isEmpty()) << c.what;
        EXPECT_FALSE(f.errors.isEmpty()) << c.what;
    }
}

// Until the DMS conversation exists the day is recorded as not posted; the stored documents keep no password.
TEST(AIAcctgTrans, DocumentsAreStoredWithoutPasswords)
{
    RunFixture f;
    // The position decides where a document ends up: the second is stored as StartWIPRequest and
    // the fourth as XOQDocRequest, while the empty ones are never written. The password element
    // appears in two spellings, so removing it must not depend on upper or lower case.
    f.host.documents = {QByteArray("<?xml version=\"1.0\"?>\n<V><Password>s3cret</Password></V>"),
                        QByteArray("<?xml version=\"1.0\"?>\n<StartWIP><UserID>CLERK</UserID><PASSWORD>s3cret"
                                   "</PASSWORD><Echo>StoreNo=1</Echo></StartWIP>"),
                        {}, QByteArray("host document\r\n"), {}, {}};
    auto run = f.run(aiPost);
    run->DoAICommTransactions();
    EXPECT_FALSE(run->Posted());
    EXPECT_EQ(f.status(QStringLiteral("Status")), QStringLiteral("Application Error Encountered"));
    const QString memo = f.status(QStringLiteral("StartWIPRequest"));
    // The user must survive: only the password is taken out, not the whole log-on.
    EXPECT_TRUE(memo.contains(QStringLiteral("<UserID>CLERK</UserID>"))) << memo.toStdString();
    EXPECT_FALSE(memo.contains(QStringLiteral("s3cret"))) << memo.toStdString();
    EXPECT_EQ(f.status(QStringLiteral("XOQDocRequest")), QStringLiteral("host document\r\n"));
    // The files on disk still held the password in clear, so they have to be gone once the run has
    // ended, even though the day was not posted.
    for (const QString& file : TAIAcctgTrans::DocumentFiles())
        EXPECT_FALSE(QFileInfo::exists(run->DocumentPath(file))) << file.toStdString() << " was left on disk";
}

// The replacement ignores case and covers each occurrence from the second line on: both STRANSIDS
// in the attribute and sTransIDs in the text become 1*2*JE3, while the same word in the XML
// declaration stays. A file that does not exist is passed over without an exception.
TEST(AIAcctgTrans, UpdateXMLValueLeavesTheFirstLine)
{
    RunFixture f;
    auto run = f.run(aiPost);
    const QString path = run->DocumentPath(QStringLiteral("AI_PST_DETAIL_Request.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml sTransIDs?>\n<T id=\"STRANSIDS\">sTransIDs</T>\n");
    // Closing flushes the text to disk; the method opens the file by name and would otherwise
    // possibly find it empty.
    file.close();
    run->UpdateXMLValue(QStringLiteral("sTransIDs"), QStringLiteral("1*2*JE3"),
                        QStringLiteral("AI_PST_DETAIL_Request.xml"));
    EXPECT_EQ(ReadAll(path), QByteArray("<?xml sTransIDs?>\n<T id=\"1*2*JE3\">1*2*JE3</T>\n"));
    run->UpdateXMLValue(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("missing.xml")); // no throw
}

// The DMS's error texts of the stored error reply become the row's message, one after the other.
TEST(AIAcctgTrans, ErrorTextsOfTheErrorReply)
{
    RunFixture f;
    auto run = f.run(aiPost);
    // The reply must lie under this name before the status is updated, because the message is read
    // from the file and not from the tags.
    QFile reply(run->DocumentPath(QStringLiteral("AI_PST_ERROR_Reply.xml")));
    ASSERT_TRUE(reply.open(QIODevice::WriteOnly));
    reply.write("<?xml version=\"1.0\"?>\n<ErrWIP><ErrMsg>Account 11 closed</ErrMsg><ErrMsg>Bad date</ErrMsg></ErrWIP>");
    reply.close();
    // The count turns the status into one with errors. No posting option is set, and the row then
    // speaks of WIP rather than G/L.
    run->TagList.Set(QStringLiteral("ErrWIP_ErrCnt"), QStringLiteral("2"));
    run->UpdateAdpPostingStatus(QStringLiteral("03/09/2026"), QStringLiteral("A*B*JE7"), {}, false);
    EXPECT_EQ(f.status(QStringLiteral("Status")), QStringLiteral("Posted to WIP with Error(s)"));
    // The texts are joined by two carriage returns, which puts an empty line between them.
    EXPECT_EQ(f.status(QStringLiteral("ErrorMessage")), QStringLiteral("Account 11 closed\r\rBad date"));
    EXPECT_EQ(f.status(QStringLiteral("ErrorCount")), QStringLiteral("2"));
    EXPECT_TRUE(f.status(QStringLiteral("ErrorMsgReply")).contains(QStringLiteral("Bad date")));
}

// The clerk reads the DMS's words, not its XML escaping; a blank error adds no empty paragraph, and a text that
// is no well-formed XML is kept as it came rather than lost.
TEST(AIAcctgTrans, ErrorTextsReadAsTheDmsWroteThem)
{
    // The errors go between the fixed start and end of a reply; message is the text expected from
    // them. In the first case &#x41; is the character with code 65, the letter A. In the last the
    // bare ampersand stops an XML parser, and the text must still come through.
    const struct {
        const char* what;
        QByteArray errors;
        QString message;
    } cases[] = {
        {"escaped characters", "<ErrMsg>ACCT 4000 &amp; 4010 CLOSED</ErrMsg><ErrMsg>DATE &lt; PERIOD &#x41;</ErrMsg>",
         QStringLiteral("ACCT 4000 & 4010 CLOSED\r\rDATE < PERIOD A")},
        {"character data section", "<ErrMsg><![CDATA[CONTROL <A7> UNKNOWN]]></ErrMsg>",
         QStringLiteral("CONTROL <A7> UNKNOWN")},
        {"blank and padded", "<ErrMsg> </ErrMsg><ErrMsg>\n  BAD DATE \n</ErrMsg>", QStringLiteral("BAD DATE")},
        {"not well-formed", "<ErrMsg>R&D ACCOUNT</ErrMsg>", QStringLiteral("R&D ACCOUNT")},
    };
    for (const auto& c : cases) {
        RunFixture f;
        auto run = f.run(aiPost);
        QFile reply(run->DocumentPath(QStringLiteral("AI_PST_ERROR_Reply.xml")));
        ASSERT_TRUE(reply.open(QIODevice::WriteOnly)) << c.what;
        // The count stays 2 even where a single text remains, so it cannot be what decides how
        // many texts are collected.
        reply.write("<?xml version=\"1.0\"?>\n<ErrWIP><ErrCnt>2</ErrCnt>" + c.errors + "</ErrWIP>");
        reply.close();
        // Asked directly first and then through the row, so a difference between the two points to
        // the storing and not to the reading.
        EXPECT_EQ(run->GetErrorMessageString(), c.message) << c.what;
        run->TagList.Set(QStringLiteral("ErrWIP_ErrCnt"), QStringLiteral("2"));
        run->UpdateAdpPostingStatus(QStringLiteral("03/09/2026"), QStringLiteral("A*B*JE7"), {}, false);
        EXPECT_EQ(f.status(QStringLiteral("ErrorMessage")), c.message) << c.what;
    }
}

// Another workstation posts the company's day (it holds the day's claim on the server) and has not written its row
// yet: a posting of the day, from the pass or from the list, sends nothing, writes no row and tells the clerk where
// the day is being posted. The embedded files serve one workstation, whose claims are always granted.
TEST(AIAcctgTrans, ADayAnotherWorkstationPostsIsLeftToIt)
{
    if (!kyxtest::OnServerEngine())
        GTEST_SKIP() << "on the embedded files every claim is granted";
    for (const bool overnight : {true, false}) {
        RunFixture f;
        // Two claim sessions over one database session play the two workstations: this one holds
        // the day, the other below tries to post it.
        kyx::db::ClaimSession other(f.session);
        // The name is built from the company's schema and the day, and must be the very name the
        // run itself asks for, or the two would not meet.
        kyx::db::WorkstationLock posting(
            other, DayPostingClaimName(f.session.Schema(kyx::db::Session::dbCompany), QStringLiteral("03/09/2026")));
        // Without the claim in hand the run would simply go ahead, and the checks below would fail
        // for the wrong reason.
        ASSERT_TRUE(posting.TryAcquire());
        kyx::db::ClaimSession mine(f.session);
        auto run = f.run(aiPost, overnight);
        // The fixture's runs carry no claims, so their context is copied, given a claim session
        // and used for a second object. Host, data and log stay those of the fixture.
        TAIRunContext context = run->Context();
        context.Claims = &mine;
        TAIAcctgTrans here(context);
        here.AcctInterfaceProcessType = aiPost;
        here.bIsOvernight = overnight;
        here.CompleteDate = QStringLiteral("03/09/2026");
        TDialogService& boxes = TDialogService::Instance();
        boxes.Reset();
        boxes.SetMode(TDialogService::Mode::Scripted);
        // Only the attended run may show a box; the unattended one has nobody to answer it and
        // must be content with the log.
        if (!overnight)
            boxes.QueueAnswer(mrOk, QStringLiteral("is being posted at"));
        here.DoAICommTransactions();
        EXPECT_EQ(f.host.generated, 0) << overnight;
        // Not even the templates may go, so the claim has to be tried before the first send.
        EXPECT_TRUE(f.host.sent.isEmpty()) << overnight;
        EXPECT_EQ(f.scalar(QStringLiteral("select count(*) from AIPostStatus")), QStringLiteral("0")) << overnight;
        // The holder runs in this same process, so the workstation named in the message is this
        // one.
        const QString told = QStringLiteral("The accounting of 03/09/2026 is being posted at ") +
                             kyx::db::WorkstationLock::ThisWorkstation();
        EXPECT_TRUE(f.daily.join(u'\n').contains(told)) << f.daily.join(u'\n').toStdString();
        EXPECT_EQ(boxes.Shown().size(), overnight ? 0 : 1) << overnight;
        EXPECT_EQ(boxes.PendingAnswers(), 0) << overnight;
        EXPECT_FALSE(here.Posted());
        boxes.Reset();
    }
}
