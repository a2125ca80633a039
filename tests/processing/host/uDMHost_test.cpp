// The host session against the simulated host (and, for answers the simulator never gives, a host that replays
// literal record texts): a good exchange writes the answer into the row; every failure leaves the row as it
// was, gives its TVantrelReturn, a line in the error log and, in the dataset form, a message for the clerk.
#include "HostTestTables.h"
#include "ScriptedHost.h"
#include "hostsim/HostSimProcess.h"
#include "hostsim/RecordText.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "processing/host/uDMHost.h"
#include "processing/records/RecoveryListFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kyx;
using kyxtest::record;
using kyxtest::section;

namespace
{

const QString Demo = QStringLiteral("DEMO01");

// One "/" word of the host's stamp (the sixth names the answer's record type).
QString ExtractWordSection9(const QString& section9)
{
    return section9.section(QLatin1Char('/'), 5, 5);
}

// An inquiry in the list form: reference 12345678 for the demo company's vehicle.
QStringList inquiryFields()
{
    return {QStringLiteral("StateCode=PA02"), QStringLiteral("CompCode=DEMO01"), QStringLiteral("TranType=TINQ"),
            QStringLiteral("Reference=12345678"), QStringLiteral("VINReq=1HGCM82633A004352")};
}

class HostSessionTest : public ::testing::Test
{
protected:
    void SetUp() override { regt = db.openRegt(); }

    // A session module on a library for this host, with the log and the clerk's messages captured.
    std::unique_ptr<TdmHost> makeHost(const VantrelConfig& config)
    {
        library = std::make_unique<Vantrel>(config);
        auto host = std::make_unique<TdmHost>(library.get());
        host->SetErrorLog([this](const QString& m, const QString&) { log << m; });
        host->SetClerkMessage([this](const QString& m) { clerk << m; });
        return host;
    }

    // A preliminary registration of the demo company's vehicle on record, posted.
    void addRegistration(const QString& transType = QStringLiteral("PRLM"),
                         const QString& control = QStringLiteral("10000001"))
    {
        kyxtest::addRegistration(*regt, transType, control);
    }

    QString field(const QString& name) { return TDatasetFields(*regt).text(name); }

    kyxtest::CompanyDb db;
    std::unique_ptr<db::Table> regt;
    std::unique_ptr<Vantrel> library;
    QStringList log, clerk;
};

TEST_F(HostSessionTest, GoodPacketIsWrittenIntoTheRowAndPosted)
{
    kyxtest::HostSimProcess sim;
    auto host = makeHost(sim.config());
    addRegistration();
    ASSERT_EQ(host->InitCommSession(Demo, smOriginateAttended), vtSuccess) << library->lastError().toStdString();
    EXPECT_TRUE(host->InTransmit());
    EXPECT_EQ(host->CompCode(), Demo);
    QString error;
    ASSERT_EQ(host->SendRecord(error, regt.get(), regt.get(), rtTitle, rtTitle), vtGoodPacket) << error.toStdString();
    host->CloseCommSession();
    EXPECT_FALSE(host->InTransmit());

    EXPECT_EQ(regt->State(), db::dsBrowse);
    EXPECT_EQ(regt->RecordCount(), 1);
    EXPECT_EQ(field(QStringLiteral("TransStat")), QStringLiteral("0"));
    EXPECT_EQ(field(QStringLiteral("Fee1")), QStringLiteral("39"));
    EXPECT_TRUE(field(QStringLiteral("Plate")).startsWith(QStringLiteral("KYX")))
        << field(QStringLiteral("Plate")).toStdString();
    EXPECT_EQ(ExtractWordSection9(field(QStringLiteral("Section9"))), QStringLiteral("PRLM"));
    EXPECT_EQ(field(QStringLiteral("Control")), QStringLiteral("10000001"));
    // The answer is on disk, not only in the cursor.
    auto again = db.openRegt();
    EXPECT_EQ(TDatasetFields(*again).text(QStringLiteral("TransStat")), QStringLiteral("0"));
    EXPECT_TRUE(clerk.isEmpty()) << clerk.join(QLatin1Char('\n')).toStdString();
}

struct FaultCase {
    const char* mode;
    int delayMs;
    TVantrelReturn expected;
};

class HostFaultTest : public HostSessionTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(HostFaultTest, FailedExchangeLeavesTheRowAsItWas)
{
    const FaultCase c = GetParam();
    kyxtest::HostSimProcess sim;
    auto host = makeHost(sim.config(500));
    addRegistration();
    const auto before = kyxtest::snapshot(*regt);
    ASSERT_EQ(host->InitCommSession(Demo, smOriginateAttended), vtSuccess);
    sim.fault(QString::fromLatin1(c.mode), 1, QStringLiteral("SENDRCV"), c.delayMs);
    QString error;
    EXPECT_EQ(host->SendRecord(error, regt.get(), regt.get(), rtTitle, rtTitle), c.expected);
    EXPECT_EQ(kyxtest::snapshot(*regt), before);
    EXPECT_FALSE(error.isEmpty());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(error)) << log[0].toStdString();
    ASSERT_EQ(clerk.size(), 1);
    EXPECT_TRUE(clerk[0].contains(error));
}

INSTANTIATE_TEST_SUITE_P(Faults, HostFaultTest,
                         ::testing::Values(FaultCase{"drop", 0, vtReceiveError}, FaultCase{"garbage", 0, vtReceiveError},
                                           FaultCase{"noise", 0, vtReceiveError},
                                           FaultCase{"late", 1500, vtReceiveError},
                                           FaultCase{"oversize", 0, vtReceiveError},
                                           FaultCase{"badresult", 0, vtReceiveError},
                                           FaultCase{"othercontrol", 0, vtReceiveError}),
                         [](const auto& suiteCase) { return std::string(suiteCase.param.mode); });

TEST_F(HostSessionTest, ErrorPacketIsNotParsed)
{
    kyxtest::HostSimProcess sim;
    auto host = makeHost(sim.config());
    addRegistration(QStringLiteral("ZZZZ")); // a record type the host does not know
    const auto before = kyxtest::snapshot(*regt);
    ASSERT_EQ(host->InitCommSession(Demo, smOriginateAttended), vtSuccess);
    QString error;
    EXPECT_EQ(host->SendRecord(error, regt.get(), regt.get(), rtTitle, rtTitle), vtErrorPacket);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(kyxtest::snapshot(*regt), before);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(error));
}

TEST_F(HostSessionTest, HostDown)
{
    auto host = makeHost([] {
        VantrelConfig c;
        c.port = kyxtest::HostSimProcess::deadPort();
        c.connectTimeoutMs = 300;
        return c;
    }());
    addRegistration();
    const auto before = kyxtest::snapshot(*regt);
    EXPECT_EQ(host->InitCommSession(Demo, smOriginateAttended), vtFailure);
    EXPECT_FALSE(host->InTransmit());
    EXPECT_TRUE(host->CompCode().isEmpty());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("TdmHost.InitCommSession: VantrelCompXoqHostOpen Failed: 4")))
        << log[0].toStdString();

    QString error;
    EXPECT_EQ(host->SendRecord(error, regt.get(), regt.get(), rtTitle, rtTitle), vtFailure);
    EXPECT_EQ(kyxtest::snapshot(*regt), before);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(log.size(), 2);
    EXPECT_EQ(clerk.size(), 1);
}

TEST_F(HostSessionTest, OpenNamesTheCompanyOnlyWhenItChanges)
{
    kyxtest::HostSimProcess sim;
    auto host = makeHost(sim.config());
    // An unknown company is refused on the open that names it.
    EXPECT_EQ(host->InitCommSession(QStringLiteral("NOSUCHCO1"), smOriginateAttended), vtFailure);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("VantrelCompXoqHostOpen")));
    ASSERT_EQ(host->InitCommSession(Demo, smOriginateAttended), vtSuccess);
    host->CloseCommSession();
    // The same company again: the plain open, which the library answers for the company it last named.
    ASSERT_EQ(host->InitCommSession(Demo, smOriginateAttended), vtSuccess);
    host->CloseCommSession();
    // Unattended never names the company: the host would refuse this one, but the plain open is for DEMO01.
    EXPECT_EQ(host->InitCommSession(QStringLiteral("NOSUCHCO2"), smOriginateUnattended), vtSuccess);
    EXPECT_EQ(host->CompCode(), QStringLiteral("NOSUCHCO")); // kept cut to 8 characters
    host->CloseCommSession();
    // A code longer than 8 characters is kept cut, so the next attended open for it names the company again.
    host->ResetCommCompanyCode(QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(host->CompCode(), QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(host->InitCommSession(QStringLiteral("ABCDEFGHIJ"), smOriginateAttended), vtFailure);
    EXPECT_TRUE(log.last().contains(QStringLiteral("VantrelCompXoqHostOpen")));
}

TEST_F(HostSessionTest, ValueHoldingADelimiterIsNotSent)
{
    kyxtest::HostSimProcess sim;
    auto host = makeHost(sim.config());
    addRegistration();
    regt->Edit();
    regt->FieldByName(QStringLiteral("Own1LastName"))->SetAsString(QStringLiteral("PUB^LIC"));
    regt->Post();
    const auto before = kyxtest::snapshot(*regt);
    ASSERT_EQ(host->InitCommSession(Demo, smOriginateAttended), vtSuccess);
    QString error;
    EXPECT_EQ(host->SendRecord(error, regt.get(), regt.get(), rtTitle, rtTitle), vtTransmitError);
    EXPECT_TRUE(error.contains(QStringLiteral("Own1LastName")));
    EXPECT_EQ(kyxtest::snapshot(*regt), before);
}

TEST_F(HostSessionTest, RegistrationAnsweredAsInquiryIsRefused)
{
    kyxtest::HostSimProcess sim;
    auto host = makeHost(sim.config());
    ASSERT_EQ(host->InitCommSession(Demo, smOriginateAttended), vtSuccess);
    // The host first learns reference 12345678 as an inquiry (list form).
    QStringList inquiry = inquiryFields();
    QString error;
    ASSERT_EQ(host->SendRecord(error, inquiry, inquiry, rtInquiry, rtInquiry), vtGoodPacket) << error.toStdString();
    EXPECT_TRUE(inquiry.contains(QStringLiteral("Status=0"))) << inquiry.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(inquiry.contains(QStringLiteral("VIN=1HGCM82633A004352")))
        << inquiry.join(QLatin1Char('|')).toStdString();
    // A recovery of a registration under that number is answered with the inquiry's stamp.
    addRegistration(QStringLiteral("RCVR"), QStringLiteral("12345678"));
    const auto before = kyxtest::snapshot(*regt);
    EXPECT_EQ(host->SendRecord(error, regt.get(), regt.get(), rtTitle, rtTitle), vtErrorPacket);
    EXPECT_EQ(error, QStringLiteral("Control 12345678 is for an Inquiry Record"));
    EXPECT_EQ(kyxtest::snapshot(*regt), before);
}

TEST_F(HostSessionTest, ListFormFailureLeavesTheListAndTellsTheCaller)
{
    kyxtest::HostSimProcess sim;
    auto host = makeHost(sim.config());
    ASSERT_EQ(host->InitCommSession(Demo, smOriginateAttended), vtSuccess);
    QStringList inquiry = inquiryFields();
    const QStringList before = inquiry;
    sim.fault(QStringLiteral("othercontrol"));
    QString error;
    EXPECT_EQ(host->SendRecord(error, inquiry, inquiry, rtInquiry, rtInquiry), vtReceiveError);
    EXPECT_EQ(inquiry, before);
    EXPECT_TRUE(error.contains(QStringLiteral("99999999"))) << error.toStdString();
    EXPECT_EQ(log.size(), 1);
    EXPECT_TRUE(clerk.isEmpty()); // the list form's callers show ErrMsg themselves
}

// Answers the simulated host never gives, replayed literally.
struct ScriptCase {
    const char* name;
    QByteArray answer;
    TVantrelReturn expected;
};

class ScriptedAnswerTest : public HostSessionTest, public ::testing::WithParamInterface<ScriptCase>
{
};

TEST_P(ScriptedAnswerTest, BadAnswerChangesNothing)
{
    kyxtest::ScriptedHost scripted({GetParam().answer});
    VantrelConfig config;
    config.port = scripted.port();
    config.replyTimeoutMs = 2000;
    auto host = makeHost(config);
    addRegistration();
    const auto before = kyxtest::snapshot(*regt);
    ASSERT_EQ(host->InitCommSession(Demo, smOriginateAttended), vtSuccess);
    QString error;
    EXPECT_EQ(host->SendRecord(error, regt.get(), regt.get(), rtTitle, rtTitle), GetParam().expected);
    EXPECT_EQ(kyxtest::snapshot(*regt), before);
    EXPECT_EQ(log.size(), 1);
    EXPECT_EQ(clerk.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ScriptedAnswerTest,
    ::testing::Values(ScriptCase{"NoClosingPercent", "PA01$DEMO01$$CLERK1$$PRLM$0^^^^$$10000001", vtReceiveError},
                      ScriptCase{"OtherRecordKind", "PA02$DEMO01$$CLERK1$$TINQ$0^^^^$$10000001%", vtReceiveError},
                      ScriptCase{"EndsBeforeResultCode", "PA01$DEMO01$$CLERK1%", vtReceiveError},
                      ScriptCase{"OtherControl", "PA01$DEMO01$$CLERK1$$PRLM$0^^^^$$10000002%", vtReceiveError}),
    [](const auto& suiteCase) { return std::string(suiteCase.param.name); });

TEST_F(HostSessionTest, NulBytesOfTheAnswerArriveAsBlanks)
{
    kyxtest::ScriptedHost scripted({QByteArray("PA01$DEMO01$$CLERK1$$PRLM$0^^^^$$10000001^^^A") + '\0' + "B%"});
    VantrelConfig config;
    config.port = scripted.port();
    auto host = makeHost(config);
    addRegistration();
    ASSERT_EQ(host->InitCommSession(Demo, smOriginateAttended), vtSuccess);
    QString error;
    ASSERT_EQ(host->SendRecord(error, regt.get(), regt.get(), rtTitle, rtTitle), vtGoodPacket) << error.toStdString();
    EXPECT_EQ(field(QStringLiteral("Msg1")), QStringLiteral("A B"));
    EXPECT_EQ(field(QStringLiteral("TransStat")), QStringLiteral("0"));
}

TEST_F(HostSessionTest, AnswerIntoAnotherTableIsAppended)
{
    kyxtest::ScriptedHost scripted({QByteArray("PA01$DEMO01$$CLERK1$$PRLM$0^^^^$$10000001%")});
    VantrelConfig config;
    config.port = scripted.port();
    auto host = makeHost(config);
    addRegistration();
    auto copy = db.openRegt();
    ASSERT_EQ(host->InitCommSession(Demo, smOriginateAttended), vtSuccess);
    // The received row needs its own key: the table's before-post would draw it; here it is set by hand.
    copy->BeforePost = [](db::Dataset& d) {
        if (d.FieldByName(QStringLiteral("Id"))->IsNull())
            d.FieldByName(QStringLiteral("Id"))->SetAsInteger(2);
    };
    QString error;
    ASSERT_EQ(host->SendRecord(error, regt.get(), copy.get(), rtTitle, rtTitle), vtGoodPacket) << error.toStdString();
    EXPECT_EQ(copy->RecordCount(), 2);
    EXPECT_EQ(TDatasetFields(*copy).text(QStringLiteral("Control")), QStringLiteral("10000001"));
    EXPECT_EQ(TDatasetFields(*copy).text(QStringLiteral("Own1LastName")), QString()); // not in the answer
}

// Another workstation holds the company database's write lock (taken, never released while it lives).
// Another workstation in the middle of writing every registration of the company: the writes of this one wait
// for it and give up with a LockError after the busy timeout (the whole file is locked on the embedded engine,
// the rows on the server).
class WriteLock
{
public:
    explicit WriteLock(const QString& folder)
    {
        m_other.OpenDatabase(db::Session::dbCompany, folder);
        m_tx = std::make_unique<db::Transaction>(m_other, QStringLiteral("Other workstation"));
        m_other.ExecSQL(QStringLiteral("UPDATE \"Regt.db\" SET Id = Id"), {}, db::Session::dbCompany);
    }
    ~WriteLock()
    {
        m_tx->Rollback();
    }

private:
    db::Session m_other;
    std::unique_ptr<db::Transaction> m_tx;
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(HostSessionTest, AnAcceptedRecordThatCannotBeWrittenIsQueuedForRecovery)
{
    kyxtest::HostSimProcess sim;
    auto host = makeHost(sim.config());
    kyxtest::ScratchDir company;
    host->SetCompanyFolder([&] { return company.path(); });
    host->SetRecoveryQueue([this](const QString& folder, const QString& control, QString& error) {
        return QueueForRecovery(&db.session, folder, control, error);
    });
    const QString recover = company.file(QStringLiteral("Recover.txt"));
    addRegistration();
    const auto before = kyxtest::snapshot(*regt);
    ASSERT_EQ(host->InitCommSession(Demo, smOriginateAttended), vtSuccess);
    {
        WriteLock lock(db.dir.path());
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            QString error;
            EXPECT_THROW(host->SendRecord(error, regt.get(), regt.get(), rtTitle, rtTitle), db::LockError);
            EXPECT_EQ(kyxtest::snapshot(*regt), before);
            EXPECT_TRUE(error.contains(QStringLiteral("accepted control 10000001"))) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("recovery list"))) << error.toStdString();
            ASSERT_EQ(log.size(), attempt + 1);
            EXPECT_TRUE(log.last().contains(error)) << log.last().toStdString();
            ASSERT_EQ(clerk.size(), attempt + 1);
            EXPECT_TRUE(clerk.last().contains(error));
            // Queued once, however often it fails.
            EXPECT_EQ(readAll(recover), QByteArray("10000001\r\n"));
        }
    }
    host->CloseCommSession();
}

// A session module that was given no recovery list never claims to have queued the number: the clerk is told to
// recover it by hand, and no list appears in the company folder.
TEST_F(HostSessionTest, WithoutARecoveryListTheClerkIsToldToRecoverByHand)
{
    kyxtest::HostSimProcess sim;
    auto host = makeHost(sim.config());
    kyxtest::ScratchDir company;
    host->SetCompanyFolder([&] { return company.path(); });
    addRegistration();
    const auto before = kyxtest::snapshot(*regt);
    ASSERT_EQ(host->InitCommSession(Demo, smOriginateAttended), vtSuccess);
    QString error;
    {
        WriteLock lock(db.dir.path());
        EXPECT_THROW(host->SendRecord(error, regt.get(), regt.get(), rtTitle, rtTitle), db::LockError);
    }
    host->CloseCommSession();
    EXPECT_EQ(kyxtest::snapshot(*regt), before);
    EXPECT_TRUE(error.contains(QStringLiteral("could not be put in the recovery list"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("by hand"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("was put in the recovery list"))) << error.toStdString();
    ASSERT_EQ(clerk.size(), 1);
    EXPECT_EQ(clerk.last(), error);
    EXPECT_TRUE(QDir(company.path()).entryList(QDir::Files).isEmpty());
}

TEST(RecoveryQueueTest, AddsANumberOnceAndKeepsTheOthers)
{
    const struct {
        const char* name;
        QByteArray before; // null: no file
        const char* control;
        bool ok;
        QByteArray after;
    } cases[] = {
        {"NoFileYet", QByteArray(), "10000001", true, "10000001\r\n"},
        {"Appended", "20000002\r\n30000003\r\n", "10000001", true, "20000002\r\n30000003\r\n10000001\r\n"},
        {"AlreadyQueued", "10000001\r\n", " 10000001 ", true, "10000001\r\n"},
        {"LineFeedsAndBlanksRead", "20000002\n\n", "10000001", true, "20000002\r\n10000001\r\n"},
        {"NoNumber", "20000002\r\n", "  ", false, "20000002\r\n"},
        {"DamagedListKept", "2000\x01" "0002\r\n", "10000001", false, "2000\x01" "0002\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kyxtest::ScratchDir folder;
        const QString path = folder.file(QStringLiteral("Recover.txt"));
        if (!c.before.isNull()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.before);
        }
        QString error;
        EXPECT_EQ(QueueForRecovery(nullptr, folder.path(), QString::fromLatin1(c.control), error), c.ok)
            << error.toStdString();
        EXPECT_EQ(readAll(path), c.after);
    }
}

TEST(RecoveryQueueTest, AnExistingListIsFoundWhateverTheCaseOfItsName)
{
    kyxtest::ScratchDir folder;
    QFile file(folder.file(QStringLiteral("RECOVER.TXT")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("20000002\r\n");
    file.close();
    QString error;
    ASSERT_TRUE(QueueForRecovery(nullptr, folder.path(), QStringLiteral("10000001"), error));
    EXPECT_EQ(readAll(file.fileName()), QByteArray("20000002\r\n10000001\r\n"));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Recover.txt"))));
}

} // namespace
