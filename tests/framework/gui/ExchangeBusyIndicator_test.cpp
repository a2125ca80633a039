// Waiting for a host exchange behind the busy indicator: the window keeps painting and its timers keep
// firing, but nothing the clerk types or clicks reaches the data, window messages posted meanwhile wait until
// the exchange is over, and a record sent to a late host comes back whole. A web-service call and a print job
// wait the same way.
#include "framework/gui/ExchangeBusyIndicator.h"
#include "framework/gui/uCustomKyxForm.h"
#include "hostsim/HostSimProcess.h"
#include "platform/pelkrin/Pelkrin.h"
#include "platform/report/PrintSpooler.h"
#include "platform/report/Report.h"
#include "platform/ui/WindowMessage.h"
#include "processing/host/HostTestTables.h"
#include "processing/host/uDMHost.h"
#include "support/GuiTestSupport.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <thread>

using namespace kyx;

namespace
{

// A window with an edit and a button wired to whatever the test binds them to, and a count of its paints.
class ClerkWindow : public TCustomKyxForm
{
public:
    ClerkWindow()
    {
        setObjectName(QStringLiteral("frmClerk"));
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        button = new QPushButton(QStringLiteral("Post"), this);
        layout->addWidget(edit);
        layout->addWidget(button);
        resize(300, 120);
    }

    QLineEdit* edit;
    QPushButton* button;
    int paints = 0;
    QList<unsigned> messages;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        ++paints;
        TCustomKyxForm::paintEvent(e);
    }
    bool event(QEvent* e) override
    {
        if (TWindowMessage* m = TWindowMessage::From(e)) {
            messages << m->Msg();
            return true;
        }
        return TCustomKyxForm::event(e);
    }
};

// What the clerk and the timers managed while the exchange was open.
struct DuringTheWait {
    int ticks = 0;  // of a timer on the GUI thread
    int paints = 0; // of the window, from the first tick to the last
    bool exchangeOpen = false;
    QString indicator; // the indicator's text, when one was shown
    int messagesDelivered = -1;
};

QString IndicatorText()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("ExchangeBusyIndicator") && w->isVisible()) {
            auto* label = w->findChild<QLabel*>(QStringLiteral("lblWhat"));
            return label ? label->text() : QStringLiteral("?");
        }
    }
    return {};
}

// Runs `wait` while a timer ticks, repaints the window and looks for the indicator, and after 600 ms types,
// clicks, asks to close the window and posts it a window message.
DuringTheWait WhileWaiting(ClerkWindow& window, const std::function<void()>& wait)
{
    DuringTheWait seen;
    const int paintsBefore = window.paints;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++seen.ticks;
        window.update();
        if (seen.indicator.isEmpty())
            seen.indicator = IndicatorText();
    });
    ticker.start();
    QTimer::singleShot(600, [&] {
        seen.exchangeOpen = ExchangeOpen();
        QTest::keyClicks(window.edit, QStringLiteral("XYZ"));
        QTest::mouseClick(window.button, Qt::LeftButton);
        window.close();
        PostWindowMessage(&window, WM_IMPORTDEALS);
        QCoreApplication::processEvents();
        seen.messagesDelivered = int(window.messages.size());
    });
    wait();
    ticker.stop();
    seen.paints = window.paints - paintsBefore;
    return seen;
}

// What a wait on the outside world must have looked like to the clerk: the exchange open for the timers, the
// window painting, the indicator saying what is being sent, no input taken, the posted message held till after.
void ExpectHeldBehindTheIndicator(const DuringTheWait& seen, const QString& what, ClerkWindow& window, int clicks)
{
    EXPECT_TRUE(seen.exchangeOpen);
    EXPECT_FALSE(ExchangeOpen());
    EXPECT_GE(seen.ticks, 10);
    EXPECT_GE(seen.paints, 5);
    EXPECT_EQ(seen.indicator, what);
    EXPECT_TRUE(IndicatorText().isEmpty());
    EXPECT_TRUE(window.edit->text().isEmpty());
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(seen.messagesDelivered, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.messages, QList<unsigned>{WM_IMPORTDEALS});
}

class ExchangeBusyIndicatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        indicator.Register();
        QObject::connect(window.button, &QPushButton::clicked, [this] { ++clicks; });
        guitest::ShowActive(window);
        guitest::Focus(window.edit);
    }

    TExchangeBusyIndicator indicator;
    ClerkWindow window;
    int clicks = 0;
};

TEST_F(ExchangeBusyIndicatorTest, NothingReachesTheWindowWhileItKeepsPainting)
{
    const struct {
        bool attended;
        bool indicatorShown;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attended ? "attended" : "unattended");
        window.messages.clear();
        QPromise<void> work;
        work.start();
        std::thread worker([&work] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
            work.finish();
        });
        const DuringTheWait seen = WhileWaiting(window, [&] {
            WaitForExchange({QStringLiteral("Sending PRLM record 10000001 to the state host"), c.attended},
                            work.future());
        });
        worker.join();
        EXPECT_TRUE(seen.exchangeOpen);
        EXPECT_FALSE(ExchangeOpen());
        EXPECT_GE(seen.ticks, 10);
        EXPECT_GE(seen.paints, 5);
        EXPECT_EQ(seen.indicator,
                  c.indicatorShown ? QStringLiteral("Sending PRLM record 10000001 to the state host") : QString());
        EXPECT_TRUE(IndicatorText().isEmpty()); // gone with the exchange
        EXPECT_TRUE(window.edit->text().isEmpty());
        EXPECT_EQ(clicks, 0);
        EXPECT_TRUE(window.isVisible());
        // The message posted meanwhile arrives afterwards, once.
        EXPECT_EQ(seen.messagesDelivered, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.messages, QList<unsigned>{WM_IMPORTDEALS});
    }
    // Afterwards the clerk's input arrives again.
    guitest::Focus(window.edit);
    QTest::keyClicks(window.edit, QStringLiteral("A"));
    EXPECT_EQ(window.edit->text(), QStringLiteral("A"));
}

TEST_F(ExchangeBusyIndicatorTest, ARecordSentToALateHostLandsWholeWhileTheClerkTypes)
{
    kyxtest::HostSimProcess sim;
    kyxtest::CompanyDb db;
    auto regt = db.openRegt();
    kyxtest::addRegistration(*regt);
    // Typing into the edit writes the owner's name into the row; the button posts the row.
    QObject::connect(window.edit, &QLineEdit::textEdited, [&](const QString& text) {
        regt->Edit();
        regt->FieldByName(QStringLiteral("Own1LastName"))->SetAsString(text);
    });
    QObject::connect(window.button, &QPushButton::clicked, [&] { regt->Post(); });

    Vantrel library(sim.config(5000));
    TdmHost host(&library);
    QStringList log, clerk;
    host.SetErrorLog([&](const QString& m, const QString&) { log << m; });
    host.SetClerkMessage([&](const QString& m) { clerk << m; });
    ASSERT_EQ(host.InitCommSession(QStringLiteral("DEMO01"), smOriginateAttended), vtSuccess);
    sim.fault(QStringLiteral("late"), 1, QStringLiteral("SENDRCV"), 1500);

    TVantrelReturn result = vtFailure;
    QString error;
    const DuringTheWait seen =
        WhileWaiting(window, [&] { result = host.SendRecord(error, regt.get(), regt.get(), rtTitle, rtTitle); });
    host.CloseCommSession();

    ASSERT_EQ(result, vtGoodPacket) << error.toStdString();
    EXPECT_TRUE(seen.exchangeOpen);
    EXPECT_GE(seen.ticks, 10);
    EXPECT_GE(seen.paints, 5);
    EXPECT_EQ(seen.indicator, QStringLiteral("Sending PRLM record 10000001 to the state host"));
    // The input never reached the row; the answer is in it, on disk.
    EXPECT_TRUE(window.edit->text().isEmpty());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(regt->State(), db::dsBrowse);
    auto again = db.openRegt();
    TDatasetFields row(*again);
    EXPECT_EQ(row.text(QStringLiteral("Own1LastName")), QStringLiteral("PUBLIC"));
    EXPECT_EQ(row.text(QStringLiteral("TransStat")), QStringLiteral("0"));
    EXPECT_EQ(row.text(QStringLiteral("Fee1")), QStringLiteral("39"));
    EXPECT_TRUE(row.text(QStringLiteral("Plate")).startsWith(QStringLiteral("KYX")));
    EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(clerk.isEmpty());
}

TEST_F(ExchangeBusyIndicatorTest, ACallOfTheLibraryFromATimerDuringAnExchangeIsRefused)
{
    kyxtest::HostSimProcess sim;
    Vantrel library(sim.config(5000));
    const QString version = QStringLiteral("1.0");
    const QString demo = QStringLiteral("DEMO01");
    const QByteArray record("PA01$DEMO01$$CLERK1$$PRLM%");
    // Each call, made while another exchange of the library waits; true when it was refused.
    const struct {
        const char* name;
        std::function<bool()> call;
    } cases[] = {
        {"MessagePending", [&] { return !library.VantrelMessagePending(); }},
        {"SendRcv",
         [&] { return library.VantrelXoqHostSendRcv(record, demo, QStringLiteral("T01")).result == vtFailure; }},
        {"Open",
         [&] {
             return library.VantrelCompXoqHostOpen(smOriginateAttended, QStringLiteral("CLERK1"), version, demo) ==
                    vtFailure;
         }},
        {"Close",
         [&] {
             library.VantrelXoqHostClose();
             return library.sessionOpen();
         }},
        {"Configure",
         [&] {
             library.configure(VantrelConfig{});
             return library.config().port == sim.port();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(library.VantrelCompXoqHostOpen(smOriginateAttended, QStringLiteral("CLERK1"), version, demo),
                  vtSuccess);
        sim.fault(QStringLiteral("late"), 1, QStringLiteral("SENDRCV"), 800);
        bool refused = false;
        QTimer::singleShot(300, [&] { refused = c.call(); });
        const VantrelAnswer answer = library.VantrelXoqHostSendRcv(record, demo, QStringLiteral("T01"));
        EXPECT_TRUE(refused);
        // The exchange that was open is not disturbed.
        EXPECT_TRUE(answer.result == vtGoodPacket || answer.result == vtErrorPacket) << answer.reason.toStdString();
        EXPECT_TRUE(library.sessionOpen());
        library.VantrelXoqHostClose();
    }
}

TEST_F(ExchangeBusyIndicatorTest, AWebServiceCallToALateServiceWaitsLikeAHostExchange)
{
    kyxtest::ScratchDir dir;
    kyxtest::HostSimProcess sim({QStringLiteral("--web-port-file"), dir.file(QStringLiteral("web.port"))});
    const QString baseUrl = QStringLiteral("http://127.0.0.1:") +
                            kyxtest::HostSimProcess::waitForPortFile(dir.file(QStringLiteral("web.port")));
    Pelkrin web({baseUrl, 5000});
    ASSERT_TRUE(web.post(QStringLiteral("control/fault"),
                         {{QStringLiteral("Mode"), QStringLiteral("late")},
                          {QStringLiteral("DelayMs"), QStringLiteral("1500")}},
                         TWebHead{})
                    .result.ok);

    Pelkrin::Answer answer;
    const DuringTheWait seen =
        WhileWaiting(window, [&] { answer = web.post(QStringLiteral("Vevorizovezod"), {}, TWebHead{}); });

    // The late answer arrived whole (the service's refusal of a call without a ticket).
    EXPECT_TRUE(answer.result.ok) << answer.result.error.toStdString();
    EXPECT_EQ(answer.fields.value(QStringLiteral("FTicketStatus")), QStringLiteral("EXPIRED"));
    ExpectHeldBehindTheIndicator(seen, QStringLiteral("Sending the Vevorizovezod request to the web service"), window,
                                 clicks);
}

TEST_F(ExchangeBusyIndicatorTest, APrintJobToASlowPrintSystemWaitsLikeAHostExchange)
{
    // A stand-in lp, first on the PATH, that takes its time and notes the file it was given.
    kyxtest::ScratchDir dir;
    const QString given = dir.file(QStringLiteral("lp.file"));
    QFile lp(dir.write(QStringLiteral("lp"), "#!/bin/sh\nsleep 1.2\nfor a; do last=$a; done\necho \"$last\" > '" +
                                                 given.toLocal8Bit() + "'\n"));
    lp.setPermissions(lp.permissions() | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toLocal8Bit() + ':' + path);
    report::SetSpooler(nullptr);
    report::PreparedReport pages;
    pages.title = QStringLiteral("Title receipt");
    pages.pages = {report::PreparedPage{QSizeF(report::Inch(8.5), report::Inch(11)), {}}};

    bool printed = false;
    QString error;
    const DuringTheWait seen = WhileWaiting(window, [&] {
        printed = report::Spooler().Submit(pages, {QStringLiteral("Front desk"), 1, {}}, &error);
    });
    qputenv("PATH", path);

    EXPECT_TRUE(printed) << error.toStdString();
    EXPECT_TRUE(dir.read(QStringLiteral("lp.file")).trimmed().endsWith(".pdf"));
    ExpectHeldBehindTheIndicator(seen, QStringLiteral("Sending Title receipt to the printer Front desk"), window,
                                 clicks);
}

} // namespace
