// The program's application object as the program has it: this suite runs under TKyxApplication itself (not the
// shared test main's plain QApplication), so that what an event handler lets go passes through its notify.
#include "framework/gui/ExceptionDlg.h"
#include "framework/gui/WidgetDialogPresenter.h"
#include "platform/ui/DialogService.h"
#include "platform/wait/WorkerWait.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{

struct HandlerFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const auto kRaise = static_cast<QEvent::Type>(QEvent::User + 7);

// An object whose handler of kRaise runs raise(), which throws.
class Raiser : public QObject
{
public:
    explicit Raiser(std::function<void()> raise) : m_raise(std::move(raise)) {}
    bool event(QEvent* e) override
    {
        if (e->type() != kRaise)
            return QObject::event(e);
        m_raise();
        return true;
    }

private:
    std::function<void()> m_raise;
};

bool SendRaise(QObject& to)
{
    QEvent e(kRaise);
    return QCoreApplication::sendEvent(&to, &e);
}

// The reports go to the temporary folder while no application object is set up: a folder of the test's own.
class KyxApplicationTest : public ::testing::Test
{
protected:
    TDialogService& svc = TDialogService::Instance();
    QStringList unanswered;
    QTemporaryDir dir;
    QByteArray savedTmp = qgetenv("TMPDIR");

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("TMPDIR", dir.path().toLocal8Bit());
        ASSERT_TRUE(TExceptionDialog::LogFileName().startsWith(dir.path()));
        svc.Reset();
        svc.SetMode(TDialogService::Mode::Scripted);
        svc.SetUnansweredHandler([this](const QString& what) { unanswered.append(what); });
    }
    void TearDown() override
    {
        kyx::setWorkerFailureHandler(nullptr);
        svc.SetUnansweredHandler({});
        svc.Reset();
        qputenv("TMPDIR", savedTmp);
    }
    // Answers the next report, keeping its text.
    void AnswerReport(QString& text, std::function<void()> meanwhile = {})
    {
        svc.QueueDialog(
            [&text, meanwhile](QDialog& d) {
                EXPECT_TRUE(TExceptionDialog::ExceptionShowing());
                text = static_cast<TExceptionDialog&>(d).ReportText();
                if (meanwhile)
                    meanwhile();
                return mrOk;
            },
            QStringLiteral("ExceptionDialog"));
    }
    QByteArray Log() const
    {
        QFile f(TExceptionDialog::LogFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    int ReportsShown() const
    {
        int n = 0;
        for (const TDialogRecord& r : svc.Shown())
            n += r.kind == TDialogRecord::ModalDialog && r.text == QLatin1String("ExceptionDialog") ? 1 : 0;
        return n;
    }
};

} // namespace

// Sent or posted, the event whose handler throws is reported once (shown, with the class and the stack from
// notify outward) and appended to the log; the event counts as not handled and the program goes on.
TEST_F(KyxApplicationTest, AnEventHandlerThatThrowsIsReportedOnceAndLogged)
{
    Raiser raiser([] { throw HandlerFault("The deal cannot be saved"); });
    const struct {
        const char* how;
        std::function<bool()> deliver;
    } cases[] = {
        {"sent", [&raiser] { return SendRaise(raiser); }},
        {"posted",
         [&raiser] {
             QCoreApplication::postEvent(&raiser, new QEvent(kRaise));
             QCoreApplication::sendPostedEvents(&raiser, kRaise);
             return false;
         }},
    };
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QString report;
        AnswerReport(report);
        EXPECT_FALSE(c.deliver());
        ++expected;
        EXPECT_EQ(ReportsShown(), expected);
        EXPECT_FALSE(TExceptionDialog::ExceptionShowing());
        EXPECT_TRUE(
            report.startsWith("The deal cannot be saved.\r\n\r\nException class: (anonymous namespace)::HandlerFault"))
            << report.left(300).toStdString();
        // The stack is taken where notify caught it: from there out through the code that delivered the event.
        EXPECT_TRUE(report.contains("Stack list, generated "));
        EXPECT_TRUE(report.contains("AnEventHandlerThatThrowsIsReportedOnceAndLogged")) << report.toStdString();
        EXPECT_TRUE(report.contains("List of loaded modules:"));
        EXPECT_EQ(Log().count("The deal cannot be saved."), expected);
    }
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join('\n').toStdString();
}

// While a report shows, another exception gets the plain error box: no second report, nothing more in the log,
// and the first report goes on to its end.
TEST_F(KyxApplicationTest, ASecondExceptionWhileAReportShowsGetsThePlainBox)
{
    Raiser second([] { throw 42; });
    Raiser first([] { throw std::logic_error("first fault"); });
    QString report;
    AnswerReport(report, [&second] { EXPECT_FALSE(SendRaise(second)); });
    svc.QueueAnswer(mrOk, QStringLiteral("An unknown error occurred."));
    EXPECT_FALSE(SendRaise(first));
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join('\n').toStdString();
    EXPECT_EQ(svc.PendingAnswers(), 0);
    ASSERT_EQ(svc.Shown().size(), 2);
    EXPECT_EQ(svc.Shown().at(0).kind, TDialogRecord::MessageBox);
    EXPECT_EQ(svc.Shown().at(0).type, mtError);
    EXPECT_EQ(ReportsShown(), 1);
    EXPECT_TRUE(report.startsWith("first fault."));
    EXPECT_TRUE(Log().contains("first fault."));
    EXPECT_FALSE(Log().contains("unknown error"));
    EXPECT_FALSE(TExceptionDialog::ExceptionShowing());
}

// A web-service worker that throws: the waiting caller gets the failure, and the main thread reports it once,
// under the worker's name, with the stack taken on the worker.
TEST_F(KyxApplicationTest, AWorkerThatThrowsIsReportedOnceOnTheMainThreadAndItsCallerSeesFailure)
{
    kyx::setWorkerFailureHandler(&TExceptionDialog::ReportThreadException);
    QString report;
    AnswerReport(report);
    const std::exception_ptr error =
        kyx::runOffGuiThread(QString::fromUtf16(kyx::kWebServiceWorkerName), {QStringLiteral("Sending"), true},
                             [] { throw HandlerFault("The web service hung up"); });
    EXPECT_TRUE(error);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ReportsShown(), 1);
    EXPECT_TRUE(
        report.startsWith("The web service hung up.\r\n\r\nException class: (anonymous namespace)::HandlerFault"))
        << report.left(300).toStdString();
    EXPECT_TRUE(report.contains("Thread: Web-service worker"));
    // The worker's own stack, not the waiting caller's.
    EXPECT_TRUE(report.contains("Stack list, generated "));
    EXPECT_FALSE(report.contains("AWorkerThatThrowsIsReportedOnceOnTheMainThreadAndItsCallerSeesFailure"));
    EXPECT_EQ(Log().count("The web service hung up."), 1);
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join('\n').toStdString();
}
