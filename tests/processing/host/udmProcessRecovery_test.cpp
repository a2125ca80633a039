// Recovery and amendment against the simulated host: the rows of Regt and InquiryArch before and after, for new
// and existing rows, with the clerk's answer, and when the host refuses.
#include "ProcessHostFixture.h"
#include "platform/db/Table.h"
#include "processing/recovery/uRecover.h"
#include "processing/recovery/udmProcessRecovery.h"

#include <gtest/gtest.h>
#include <algorithm>

using namespace kyx;
using kyx::db::Session;

namespace
{

const QString kVinRecovery = QStringLiteral("1HGCM82633A004352");

class RecoveryTest : public kyxtest::ProcessHostTest
{
protected:
    qlonglong count(const QString& sql, const QList<QVariant>& params = {})
    {
        return session.SelectValue(sql, params, Session::dbCompany).toLongLong();
    }
    // Sends the current deal as complete (REGT) so the host holds it, then removes it locally.
    void hostHolds(const QString& control, bool keepLocal, const QStringList& extra = {})
    {
        addDeal(kVinRecovery, QStringLiteral("REGT"), QStringList{QStringLiteral("Control=") + control} + extra);
        QStringList messages;
        ASSERT_EQ(process->execTransmit(row(), rtTitle, messages), TTransmitResult::Accepted)
            << messages.join(u'\n').toStdString();
        if (!keepLocal)
            row().Delete();
    }
    QString value(const QString& control, const char* name)
    {
        EXPECT_TRUE(row().Locate(QStringLiteral("Control"), control));
        return field(name);
    }
    // The stored registration, every column as the table holds it, read afresh from the database.
    // Every column of the stored row; the host's message lines only with withMessages.
    std::string stored(const QString& control, bool withMessages = true)
    {
        db::Table table(&session, Session::dbCompany, QStringLiteral("Regt.db"));
        table.Open();
        QStringList columns;
        if (!table.Locate(QStringLiteral("Control"), control))
            return {};
        for (const db::Field* f : table.FieldList()) {
            if (withMessages || !f->FieldName().startsWith(QStringLiteral("Msg"), Qt::CaseInsensitive))
                columns << f->FieldName() + u'=' + f->AsString();
        }
        return columns.join(u'\n').toStdString();
    }
};

TEST_F(RecoveryTest, RecoveryTable)
{
    struct Case {
        const char* name;
        bool hostKnows;
        bool exists;
        bool interactive;
        int answer; // mrNone: no question expected
        TTransError result;
        qlonglong rowsAfter;
    };
    const Case cases[] = {
        {"new, host knows", true, false, true, mrNone, teNone, 1},
        {"new, host refuses", false, false, true, mrNone, teHostError, 0},
        {"existing, clerk says Yes", true, true, true, mrYes, teNone, 1},
        {"existing, clerk says No", true, true, true, mrNo, teUserCancel, 1},
        {"existing, unattended", true, true, false, mrNone, teNone, 1},
        {"existing, host refuses", false, true, false, mrNone, teHostError, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString control = QStringLiteral("2%1").arg(++n, 7, 10, QLatin1Char('0'));
        if (c.hostKnows)
            hostHolds(control, c.exists, {QStringLiteral("Section9=~~~~A;O1|||~")});
        else if (c.exists)
            addDeal(kVinRecovery, QStringLiteral("PRLM"),
                    {QStringLiteral("Control=") + control, QStringLiteral("TransactionStatus=E")});
        if (c.answer != mrNone)
            TDialogService::Instance().QueueAnswer(c.answer, QStringLiteral("Control ") + control +
                                                                 QStringLiteral(" already exists.  Do you want"));
        QString messages;
        EXPECT_EQ(processRecovery(*process, control, c.interactive, messages, false, QString()), c.result) << c.name;
        EXPECT_EQ(count(QStringLiteral("select count(*) from Regt where Control = ?"), {control}), c.rowsAfter) << c.name;
        if (c.result == teNone) {
            EXPECT_EQ(value(control, "TransactionStatus"), QStringLiteral("T")) << c.name;
            EXPECT_EQ(value(control, "Own1LastName"), QStringLiteral("PUBLIC")) << c.name;
        }
        if (c.result == teHostError) {
            // The host's answer in the clerk's words: the control, the host's text and the answer's code.
            EXPECT_EQ(messages, QStringLiteral("Control %1: CONTROL %1 IS NOT ON FILE (code 1)").arg(control)) << c.name;
        }
        if (c.exists && c.result != teNone) {
            EXPECT_NE(value(control, "TransType"), QStringLiteral("RCVR")) << c.name << ": the row is as it was";
        }
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0) << c.name;
    }
}

TEST_F(RecoveryTest, EmptyKeyIsDeclinedAndCreatesNothing)
{
    QString messages;
    EXPECT_EQ(processRecovery(*process, QString(), true, messages, false, QString()), teUserCancel);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Regt")), 0);
}

TEST_F(RecoveryTest, RecoveryByWidThatBringsAControlInUseKeepsNoCopy)
{
    hostHolds(QStringLiteral("20000001"), true, {QStringLiteral("Certificate=W1234567")});
    QString messages;
    EXPECT_EQ(processRecovery(*process, QStringLiteral("W1234567"), false, messages, true, QStringLiteral("DEMO01")),
              teNone) << "the existing row is found by its WID"
                      << messages.toStdString();
    TDialogService::Instance().Reset();

    // A second local row with the same control but another WID: the host's copy names a control in use.
    session.ExecSQL(QStringLiteral("UPDATE Regt SET Certificate = 'W7654321'"), {}, Session::dbCompany);
    process->tblRegT->Refresh();
    EXPECT_EQ(processRecovery(*process, QStringLiteral("W1234567"), false, messages, true, QStringLiteral("DEMO01")),
              teHostError);
    EXPECT_TRUE(messages.contains(QStringLiteral("already exists")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Regt where Control = '20000001'")), 1);
}

// The registrations as the program makes them: their control index is unique.
class UniqueControlRecoveryTest : public RecoveryTest
{
protected:
    void SetUp() override
    {
        RecoveryTest::SetUp();
        const TDDTableLayout layout = kyxtest::shippedDictionary().Layout(QStringLiteral("Regt"), QStringLiteral("Regt"));
        ASSERT_TRUE(std::any_of(layout.Indexes.begin(), layout.Indexes.end(), [](const db::IndexDef& index) {
            return (index.Options & db::ixUnique) && index.FieldList() == QStringList{QStringLiteral("Control")};
        }));
        row().Close();
        db::CreateTable(session, Session::dbCompany, QStringLiteral("Regt.db"), layout.Fields, layout.Indexes);
        // The archive as the program makes it too: the columns of its own variant, which the staging table's own
        // columns are not among.
        const TDDTableLayout archive =
            kyxtest::shippedDictionary().Layout(QStringLiteral("Regt"), QStringLiteral("Pg"));
        db::CreateTable(session, Session::dbCompany, QStringLiteral("RegtPg.db"), archive.Fields, archive.Indexes);
        row().Open();
    }
    std::string archived(const QString& control)
    {
        return session
            .SelectValue(QStringLiteral("SELECT Id || '|' || Certificate || '|' || TransType || '|' || Own1LastName "
                                        "FROM RegtPg WHERE Control = ?"),
                         {control}, Session::dbCompany)
            .toString()
            .toStdString();
    }
};

// A recovery by title number whose answer names a control another deal holds, live or processed: the clerk is
// told so, the placeholder goes, the deal on file stays as it was, and nothing waits in the recovery list.
TEST_F(UniqueControlRecoveryTest, RecoveryByWidOfAControlOnFileKeepsNoCopy)
{
    struct Case {
        const char* name;
        bool processed; // the deal on file lies in the archive of processed registrations
    };
    const Case cases[] = {{"held by a registration", false}, {"held by a processed registration", true}};
    int n = 0;
    for (const Case& c : cases) {
        const QString control = QStringLiteral("4%1").arg(++n, 7, 10, QLatin1Char('0'));
        const QString wid = QStringLiteral("W%1").arg(n, 7, 10, QLatin1Char('0'));
        hostHolds(control, true, {QStringLiteral("Certificate=") + wid});
        // The deal on file carries another title number: the recovery makes a placeholder for the asked one.
        session.ExecSQL(QStringLiteral("UPDATE Regt SET Certificate = 'W9999999' WHERE Control = ?"), {control},
                        Session::dbCompany);
        if (c.processed) {
            session.ExecSQL(QStringLiteral("INSERT INTO RegtPg SELECT * FROM Regt"), {}, Session::dbCompany);
            session.ExecSQL(QStringLiteral("DELETE FROM Regt"), {}, Session::dbCompany);
        }
        row().Refresh();
        const std::string live = stored(control), processed = archived(control);
        ASSERT_FALSE((c.processed ? processed : live).empty()) << c.name;

        QString messages;
        EXPECT_EQ(processRecovery(*process, wid, false, messages, true, QStringLiteral("DEMO01")), teHostError)
            << c.name;
        EXPECT_EQ(messages.toStdString(),
                  QStringLiteral("Control %1 already exists: the recovered copy was not kept.").arg(control).toStdString())
            << c.name;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Regt WHERE Certificate = ?"), {wid}), 0)
            << c.name << ": the placeholder is gone";
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Regt")), c.processed ? 0 : 1) << c.name;
        EXPECT_EQ(stored(control), live) << c.name;
        EXPECT_EQ(archived(control), processed) << c.name;
        EXPECT_TRUE(recoverList().isEmpty()) << c.name << ": " << recoverList().toStdString();
        session.ExecSQL(QStringLiteral("DELETE FROM Regt"), {}, Session::dbCompany);
        row().Refresh();
    }
}

// The placeholder cannot be found again (here: the cursor's filter hides every row): nothing is sent, the
// recovery fails and the placeholder goes.
TEST_F(RecoveryTest, PlaceholderThatCannotBeFoundIsAFailure)
{
    hostHolds(QStringLiteral("20000001"), false);
    row().OnFilterRecord = [](db::Dataset&, bool& accept) { accept = false; };
    row().SetFiltered(true);
    QString messages;
    EXPECT_EQ(processRecovery(*process, QStringLiteral("20000001"), false, messages, false, QString()), teUnknown);
    EXPECT_TRUE(messages.contains(QStringLiteral("could not be found"))) << messages.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Regt")), 0);
    row().SetFiltered(false);
}

TEST_F(RecoveryTest, RegistrationTableIsLeftAsTheCallerHadIt)
{
    hostHolds(QStringLiteral("20000001"), false);
    QString messages;
    ASSERT_TRUE(row().Active());
    processRecovery(*process, QStringLiteral("20000001"), false, messages, false, QString());
    EXPECT_TRUE(row().Active());
    row().Close();
    processRecovery(*process, QStringLiteral("20000001"), false, messages, false, QString());
    EXPECT_FALSE(row().Active());
}

TEST_F(RecoveryTest, RefusedAmendmentChangesNothing)
{
    // The host holds the deal only as pending: an amendment is refused.
    addDeal(kVinRecovery, QStringLiteral("PEND"), {QStringLiteral("Section9=~~~~A;O1|POA|~")});
    QStringList sent;
    ASSERT_EQ(process->execTransmit(row(), rtTitle, sent), TTransmitResult::Accepted);
    const QString section9 = field("Section9"), vin = field("VehVIN"), type = field("TransType");
    QString messages;
    EXPECT_EQ(processAmend(*process, QStringLiteral("DEMO01"), QStringLiteral("10000001"), QStringLiteral("W0000009"),
                           QStringLiteral("2T1BURHE0JC123456"), QStringLiteral("12.50"), QStringLiteral("NEW COMMENT"),
                           false, messages),
              teHostError);
    EXPECT_FALSE(messages.isEmpty());
    EXPECT_EQ(value(QStringLiteral("10000001"), "Section9"), section9);
    EXPECT_EQ(field("VehVIN"), vin);
    EXPECT_EQ(field("TransType"), type);
    EXPECT_TRUE(field("Certificate").isEmpty());
}

TEST_F(RecoveryTest, AcceptedAmendmentTakesTheNewValues)
{
    hostHolds(QStringLiteral("10000001"), true);
    QString messages;
    EXPECT_EQ(processAmend(*process, QStringLiteral("DEMO01"), QStringLiteral("10000001"), QStringLiteral("W0000009"),
                           QStringLiteral("2T1BURHE0JC123456"), QStringLiteral("12.50"), QString(), false, messages),
              teNone)
        << messages.toStdString();
    EXPECT_EQ(value(QStringLiteral("10000001"), "VehVIN"), QStringLiteral("2T1BURHE0JC123456"));
    EXPECT_EQ(field("Certificate"), QStringLiteral("W0000009"));
}

// A refused or lost amendment or recovery of an existing deal leaves nothing in the stored row: neither the
// request's values (VIN, WID, amount, packed data, record type) nor the answer. While the exchange runs the row
// holds nothing new either, so a program ended at that moment leaves it as it was.
TEST_F(RecoveryTest, StoredRowChangesOnlyWhenTheHostAccepts)
{
    struct Case {
        const char* name;
        bool amend;
        bool hostHolds; // complete at the host; otherwise the host does not know the control
        bool drop;      // the connection drops before the answer
        TTransError result;
    };
    const Case cases[] = {
        {"amendment refused", true, false, false, teHostError},
        {"amendment dropped", true, true, true, teUnknown},
        {"recovery refused", false, false, false, teHostError},
        {"recovery dropped", false, true, true, teUnknown},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString control = QStringLiteral("3%1").arg(++n, 7, 10, QLatin1Char('0'));
        // A dropped connection ends the session: each case starts with a fresh one.
        host->CloseCommSession();
        ASSERT_EQ(host->InitCommSession(QStringLiteral("DEMO01"), smOriginateAttended), vtSuccess) << c.name;
        const QStringList deal{QStringLiteral("Control=") + control, QStringLiteral("Section9=~~~~A;O1|POA|~"),
                               QStringLiteral("EFTAmount=40.25")};
        if (c.hostHolds)
            hostHolds(control, true, deal);
        else
            addDeal(kVinRecovery, QStringLiteral("PEND"), deal + QStringList{QStringLiteral("TransactionStatus=P")});
        const std::string before = stored(control, false);
        ASSERT_FALSE(before.empty()) << c.name;
        std::string duringExchange;
        host->SetErrorLog([&](const QString&, const QString&) { duringExchange = stored(control); });
        if (c.drop)
            sim.fault(QStringLiteral("drop"));
        QString messages;
        const TTransError result =
            c.amend ? processAmend(*process, QStringLiteral("DEMO01"), control, QStringLiteral("W0000009"),
                                   QStringLiteral("2T1BURHE0JC123456"), QStringLiteral("12.50"),
                                   QStringLiteral("NEW COMMENT"), false, messages)
                    : processRecovery(*process, control, false, messages, false, QString());
        EXPECT_EQ(result, c.result) << c.name << ": " << messages.toStdString();
        EXPECT_FALSE(messages.isEmpty()) << c.name;
        // Only the host's message lines change: a refusal's lines, or none when no answer came.
        EXPECT_EQ(stored(control, false), before) << c.name;
        EXPECT_EQ(value(control, "Msg1").isEmpty(), c.drop) << c.name;
        if (c.drop) {
            EXPECT_EQ(duringExchange, stored(control, true)) << c.name << ": the row while the answer was awaited";
        }
        host->SetErrorLog([](const QString&, const QString&) {});
    }
}

TEST_F(RecoveryTest, RecoveryByWidBuildsANewRowFromTheHostsCopy)
{
    hostHolds(QStringLiteral("20000005"), false, {QStringLiteral("Certificate=W2222222")});
    ASSERT_EQ(count(QStringLiteral("select count(*) from Regt")), 0);
    QString messages;
    EXPECT_EQ(processRecovery(*process, QStringLiteral("W2222222"), true, messages, true, QStringLiteral("DEMO01")),
              teNone)
        << messages.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Regt")), 1);
    EXPECT_EQ(value(QStringLiteral("20000005"), "Certificate"), QStringLiteral("W2222222"));
    EXPECT_EQ(field("VehVIN"), kVinRecovery);
    EXPECT_EQ(field("Own1LastName"), QStringLiteral("PUBLIC"));
    EXPECT_EQ(field("TransactionStatus"), QStringLiteral("T"));
    EXPECT_EQ(field("TransType"), QStringLiteral("REGT"));
    EXPECT_EQ(field("CompanyCode"), QStringLiteral("DEMO01"));
    EXPECT_EQ(TDialogService::Instance().Shown().size(), 0) << "a new row asks nothing";
}

class InquiryRecoveryTest : public RecoveryTest
{
protected:
    // The host keeps the answer of an inquiry it answered; the local copy is then removed.
    void hostAnswered(const QString& reference)
    {
        db::Dataset& inq = *process->tblInq;
        inq.Open();
        inq.Append();
        process->InitInqRecord(inq, reference, QString());
        TDatasetFields(inq).setText(QStringLiteral("VINReq"), kVinRecovery);
        inq.Post();
        QStringList messages;
        ASSERT_EQ(process->execTransmit(inq, rtInquiry, messages), TTransmitResult::Accepted);
        inq.Delete();
    }
    void archived(const QString& reference, const QString& type)
    {
        session.ExecSQL(QStringLiteral("INSERT INTO InquiryArch (Id, Reference, TranType, BatchSeq, StateCode, CompCode) "
                                       "VALUES (900, ?, ?, 'T', 'PA02', 'DEMO01')"),
                        {reference, type}, Session::dbCompany);
    }
};

TEST_F(InquiryRecoveryTest, RecoveryTable)
{
    struct Case {
        const char* name;
        bool hostKnows;
        bool exists;
        int answer;
        TTransError result;
        const char* typeAfter; // empty: no row
    };
    const Case cases[] = {
        {"new, host knows", true, false, mrNone, teNone, "ICVR"},
        {"new, host refuses", false, false, mrNone, teHostError, ""},
        {"existing, No", true, true, mrNo, teUserCancel, "DLDV"},
        {"existing, Yes", true, true, mrYes, teNone, "ICVR"},
        {"existing, Yes, refused", false, true, mrYes, teHostError, "DLDV"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString reference = QStringLiteral("R%1").arg(++n, 7, 10, QLatin1Char('0'));
        if (c.hostKnows)
            hostAnswered(reference);
        if (c.exists)
            archived(reference, QStringLiteral("DLDV"));
        if (c.answer != mrNone)
            TDialogService::Instance().QueueAnswer(c.answer, QStringLiteral("Control ") + reference +
                                                                 QStringLiteral(" already exists.  Do you want"));
        QString messages;
        EXPECT_EQ(processInqRecovery(*process, reference, true, messages), c.result) << c.name;
        if (c.result == teHostError) {
            EXPECT_EQ(messages, QStringLiteral("Control %1: REFERENCE %1 IS NOT ON FILE (code 1)").arg(reference))
                << c.name;
        }
        const QString type =
            session.SelectValue(QStringLiteral("select TranType from InquiryArch where Reference = ?"), {reference},
                                Session::dbCompany)
                .toString();
        EXPECT_EQ(type, QLatin1String(c.typeAfter)) << c.name;
        session.ExecSQL(QStringLiteral("DELETE FROM InquiryArch"), {}, Session::dbCompany);
        process->tblInqArc->Close();
    }
    QString messages;
    EXPECT_EQ(processInqRecovery(*process, QString(), true, messages), teUnknown);
}

// The host answers a recovery with a held deal ("dropped WID") or a refused licence verification. With a clerk
// present that is an error box; in the unattended daily pass no box may open (nobody would close it): the
// text goes to the recovery's error log.
TEST_F(InquiryRecoveryTest, HostRefusalsAreLoggedNotShownWhenUnattended)
{
    struct Case {
        const char* name;
        bool inquiry;
        bool attended;
        const char* fault;
        const char* text;
    };
    const Case cases[] = {
        {"held deal, attended", false, true, "heldwid", "dropped WID FOR 1HGCM82633A004352"},
        {"held deal, unattended", false, false, "heldwid", "dropped WID FOR 1HGCM82633A004352"},
        {"refused DLDV, attended", true, true, "dldvrefused", "NO DRIVER RECORD FOUND"},
        {"refused DLDV, unattended", true, false, "dldvrefused", "NO DRIVER RECORD FOUND"},
    };
    QStringList logged;
    process->Windows.RecoveryLog = [&](const QString& message, const QString& caption) {
        logged << caption + u'|' + message;
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString key = QStringLiteral("W%1").arg(++n, 7, 10, QLatin1Char('0'));
        if (c.inquiry)
            hostAnswered(key);
        else
            hostHolds(key, false);
        host->CloseCommSession();
        ASSERT_EQ(host->InitCommSession(QStringLiteral("DEMO01"), c.attended ? smOriginateAttended : smOriginateUnattended),
                  vtSuccess);
        logged.clear();
        // A refused verification is offered for printing: the clerk declines.
        if (c.attended)
            TDialogService::Instance().QueueAnswer(c.inquiry ? mrCancel : mrOk, QLatin1String(c.text));
        sim.fault(QLatin1String(c.fault));
        QString messages;
        const TTransError result = c.inquiry ? processInqRecovery(*process, key, false, messages)
                                             : processRecovery(*process, key, false, messages, false, QString());
        EXPECT_EQ(result, teHostError) << c.name;
        EXPECT_TRUE(messages.contains(QLatin1String(c.text))) << c.name << messages.toStdString();
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0) << c.name << ": the clerk saw the box";
        if (c.attended) {
            EXPECT_TRUE(logged.isEmpty()) << c.name << logged.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(logged.size(), 1) << c.name;
            EXPECT_TRUE(logged[0].startsWith(QStringLiteral("Recovery Process|") + key + QStringLiteral(": ")))
                << logged[0].toStdString();
            EXPECT_TRUE(logged[0].contains(QLatin1String(c.text))) << logged[0].toStdString();
        }
    }
    EXPECT_EQ(locks, 2) << "a held deal is locked, attended or not";
    process->Windows.RecoveryLog = {};
}

} // namespace
