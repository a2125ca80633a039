/*
 * Runs the reports window against a scratch data folder and drives it as a clerk would, with mouse
 * clicks, dates and one shortcut. Open builds the window from an environment whose services are
 * fakes; Click, Range and Refresh then operate it, and AwaitExecute waits for the timer that does
 * the work. What comes out is read from lists the fakes fill: shownIn and titles for previews,
 * fetched for downloads, asked for agreement queries. Messages the window will show must be queued
 * before the action that raises them.
 */
#include "reports/gui/ufrmReports.h"

#include "framework/cServices.h"
#include "reports/uCustomChildReport.h"
#include "reports/ActivityFixture.h"
#include "support/GuiTestSupport.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace rpttest;

namespace
{

// Records the key list it was run with; prints nothing.
class KeyRecorder : public TCustomChildReport
{
public:
    // Keeps a reference to the caller's list, which must outlive the report; that is how the keys
    // can still be read after the report object is gone.
    KeyRecorder(TdmReports& reports, QStringList& seen) : TCustomChildReport(reports), m_seen(seen) {}

protected:
    void DoPreProcess() override { m_seen = FKeyList; }
    void DoProcess() override {}

private:
    QStringList& m_seen;
};

// Both list calls end in confidAgreementList, which logs the query and returns rows. An unset rows
// plays a failed call, explained by error; a set but empty list would be a successful call with no
// rows.
struct FakeAgreements : IAgreementLists {
    std::optional<QList<TAgreementAcceptance>> rows;
    QString error;
    QList<TAgreementListQuery> asked;
    std::optional<QList<TAgreementAcceptance>> confidAgreementList(const TAgreementListQuery& q, QString* message) override
    {
        asked << q;
        // The message pointer is optional, so it is tested before error is written through it.
        if (message)
            *message = error;
        return rows;
    }
    std::optional<QList<TAgreementAcceptance>> nmvtisAgreementList(const TAgreementListQuery& q, QString* message) override
    {
        return confidAgreementList(q, message);
    }
};

class ReportsWindowTest : public ActivityTest
{
protected:
    void SetUp() override
    {
        ActivityTest::SetUp();
        // The handle returned is the number of previews so far, so the first is 1 and no two
        // previews in a test share one.
        reports->SetPreviewHost({[this](const kyx::report::PreviewRequest& request) {
                                     shownIn << request.host;
                                     titles << request.pages->title;
                                     return quintptr(shownIn.size());
                                 },
                                 [](quintptr) {}});
    }
    void TearDown() override
    {
        // The window holds a raw pointer to reports, so it has to go before the base class tears
        // its own state down.
        form.reset();
        ActivityTest::TearDown();
    }
    // Calling it again replaces the window, but the new one is built before the old one is
    // destroyed. A test that needs the old window gone first resets form itself. With no
    // agreementService given, the window has no agreement service at all.
    TfrmReports& Open(TCompanyType company = ctDealer, TStationType station = stSingle,
                      IAgreementLists* agreementService = nullptr)
    {
        TReportsWindowEnv env;
        env.agreements = agreementService;
        env.reports = reports.get();
        env.companyType = company;
        env.stationType = station;
        env.cmf = QStringLiteral("C123");
        env.stateCode = QStringLiteral("PA");
        env.contractVersion = QStringLiteral("2.1");
        env.userId = QStringLiteral("CLERK1");
        env.dataRoot = scratch.path();
        // Takes the place of the download: it notes the company and file name, as in "C123
        // BillDet-2025-03.pdf", and writes a few bytes at the path it is given, so that a file is
        // there to open afterwards.
        env.getRemoteFile = [this](const QString& cmf, const QString& name, const QString& path) {
            fetched << cmf + QLatin1Char(' ') + name;
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("%PDF-1.4");
            return 200;
        };
        form = std::make_unique<TfrmReports>(env);
        form->show();
        return *form;
    }
    static QStringList Captions(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Clicks the middle of the item as a mouse would. A failed ASSERT here leaves only this
    // helper, not the calling test.
    void Click(QListWidget* list, const QString& caption)
    {
        // The match is exact because captions contain one another: a looser search for "Complete"
        // could also find "Daily Complete".
        const QList<QListWidgetItem*> items = list->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << caption.toStdString();
        const QPoint at = list->visualItemRect(items.first()).center();
        // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        AwaitExecute();
    }
    // The click starts the one-shot timer that runs the report: wait until it has run, however busy the machine.
    void AwaitExecute()
    {
        const auto* timer = form->findChild<QTimer*>(QStringLiteral("tmrExecute"));
        ASSERT_NE(timer, nullptr);
        // A one-shot timer turns inactive just before its slot runs, but the condition is tested
        // between rounds of event handling, so the slot has finished by then. If the click started
        // no timer, the wait ends at once.
        EXPECT_TRUE(QTest::qWaitFor([timer] { return !timer->isActive(); }, 30000));
        guitest::DeliverPosted(); // what the run posted
    }
    void Refresh()
    {
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnRunReport")), Qt::LeftButton);
        AwaitExecute();
    }
    // Sets the dates as given, without ordering them, so a test can also enter a range that runs
    // backwards.
    void Range(QDate from, QDate to)
    {
        form->findChild<QDateEdit*>(QStringLiteral("edtFromDate"))->setDate(from);
        form->findChild<QDateEdit*>(QStringLiteral("edtToDate"))->setDate(to);
    }

    std::unique_ptr<TfrmReports> form;
    QList<QWidget*> shownIn;
    QStringList titles, fetched;
    FakeAgreements agreements;
};

} // namespace

TEST_F(ReportsWindowTest, ListsFollowTheCompanyAndStationType)
{
    const QStringList plain{QStringLiteral("Debit Summary"), QStringLiteral("Reconciliation"), QStringLiteral("Complete"),
                            QStringLiteral("Transaction Count"), QStringLiteral("Transaction Detail"),
                            QStringLiteral("Billing Report")};
    Open();
    EXPECT_EQ(Captions(form->SystemList()),
              (QStringList{QStringLiteral("Bundle"), QStringLiteral("Agreement"), QStringLiteral("NMVTIS Agreement")}));
    EXPECT_EQ(Captions(form->TitleRegList()), plain);
    // The same window class with another company and station type has further entries in both
    // lists.
    Open(ctTagAgent, stTitleClerk);
    EXPECT_TRUE(Captions(form->SystemList()).contains(QStringLiteral("Agreement Report")));
    EXPECT_TRUE(Captions(form->TitleRegList()).contains(QStringLiteral("Daily Complete")));
}

// A click only prepares; Refresh runs and docks the preview; an empty range says so and leaves nothing docked.
TEST_F(ReportsWindowTest, AClickPreparesRefreshRunsAndDocksThePreview)
{
    // The single row is dated 10 January, so the January range finds it and the February range
    // further down finds nothing.
    Reg(Row({{"Certificate", "1"}, {"TransactionStatus", "T"}, {"EFTDate", "2025-01-10"}, {"EFTAmount", "5.00"}}));
    Open();
    Range(QDate(2025, 1, 1), QDate(2025, 1, 31));
    Click(form->TitleRegList(), QStringLiteral("Reconciliation"));
    // Nothing is docked yet, though the click's timer has already run: the click set the title and
    // the filters only.
    EXPECT_TRUE(shownIn.isEmpty());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Reconciliation Reports"));
    EXPECT_FALSE(form->findChild<QComboBox*>(QStringLiteral("cbSelectBy"))->isVisible());
    Refresh();
    ASSERT_EQ(shownIn.size(), 1);
    EXPECT_EQ(shownIn.first(), form->MainPanel());
    EXPECT_EQ(titles.first(), QStringLiteral("BANK RECONCILIATION REPORT"));

    Click(form->TitleRegList(), QStringLiteral("Debit Summary"));
    EXPECT_TRUE(form->findChild<QComboBox*>(QStringLiteral("cbSelectBy"))->isVisible());
    Range(QDate(2025, 2, 1), QDate(2025, 2, 28));
    // Queued ahead of the click, but it is Refresh that raises the message. Still one preview
    // afterwards shows that the empty run docked nothing.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("No transaction(s) to report."));
    Click(form->TitleRegList(), QStringLiteral("Complete"));
    Refresh();
    EXPECT_EQ(shownIn.size(), 1);

    // From 1 February to 1 January: the window answers with a message and docks no preview.
    Range(QDate(2025, 2, 1), QDate(2025, 1, 1));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("The From date is after the To date."));
    Refresh();
    EXPECT_EQ(shownIn.size(), 1);
}

TEST_F(ReportsWindowTest, BillingFetchesTheMonthOfTheFromDateIntoTheDataRootAndOpensIt)
{
    reports->SetUnattended(false); // a clerk is there to look at the file
    Open();
    // Only year and month of the From date reach the file name: 5 March 2025 becomes
    // BillDet-2025-03.pdf. The To date plays no part and is hidden below.
    Range(QDate(2025, 3, 5), QDate(2025, 3, 5));
    Click(form->TitleRegList(), QStringLiteral("Billing Report"));
    EXPECT_TRUE(fetched.isEmpty());
    EXPECT_FALSE(form->findChild<QDateEdit*>(QStringLiteral("edtToDate"))->isVisible());
    Refresh();
    EXPECT_EQ(fetched, QStringList{QStringLiteral("C123 BillDet-2025-03.pdf")});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), scratch.path() + QStringLiteral("/Billing Reports/BillDet-2025-03.pdf"));
}

TEST_F(ReportsWindowTest, AgreementReportsPrintTheServicesRowsAndSayWhenThereIsNoService)
{
    QStringList seen;
    // Registers the recorder for this report type, so the run hands over its key list instead of
    // printing. The list is declared first because the factory keeps a reference to it.
    reports->RegisterReport(rtpConfidAgreementDetail,
                            [&seen](TdmReports& r) { return std::make_unique<KeyRecorder>(r, seen); });
    Open(ctDealer, stTitleClerk);
    // Queued before the click because, unlike the title and registration reports, this entry runs
    // on the click itself.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("The agreement service is not available."));
    Click(form->SystemList(), QStringLiteral("Agreement Report"));
    EXPECT_TRUE(seen.isEmpty());

    TAgreementAcceptance row;
    row.userId = QStringLiteral("U1");
    row.jurisdiction = QStringLiteral("PA");
    // Two identical rows, to show that they are not merged: seen ends up with two keys.
    agreements.rows = QList<TAgreementAcceptance>{row, row};
    form.reset();
    Open(ctDealer, stTitleClerk, &agreements);
    Click(form->SystemList(), QStringLiteral("Agreement Report"));
    agreements.asked.clear(); // the click asked for the default range
    Range(QDate(2025, 1, 1), QDate(2025, 1, 31));
    Refresh();
    ASSERT_EQ(agreements.asked.size(), 1);
    EXPECT_EQ(agreements.asked.first().beginDate, QDate(2025, 1, 1));
    EXPECT_EQ(agreements.asked.first().contractRev, QStringLiteral("2.1"));
    // The window was opened for CLERK1, yet the query names no user, so it isn't narrowed to the
    // clerk who is logged in.
    EXPECT_TRUE(agreements.asked.first().userId.isEmpty());
    EXPECT_EQ(seen.size(), 2);
    // The key is built from the row's fields; CMF is blank because the row never set it. The
    // spelling "Juridiction" is part of the key text and must match exactly.
    EXPECT_TRUE(seen.first().startsWith(QStringLiteral("Juridiction=PA,CMF=,UserID=U1")));

    // With no rows set, the call counts as failed, and the service's own text is what the clerk
    // gets to read.
    agreements.rows.reset();
    agreements.error = QStringLiteral("The agreement service is busy.");
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("The agreement service is busy."));
    Refresh();
}

// The shortcut selects the first item of its list and runs it at once: only a click waits for Refresh.
TEST_F(ReportsWindowTest, CtrlNSelectsTheFirstTitleAndRegistrationReportAndRunsIt)
{
    Open();
    form->activateWindow();
    // Qt delivers shortcuts only to the active window, so the key press has to wait for
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // No rows were registered, so the run the shortcut starts ends in this message; that is how
    // the test sees that it ran without Refresh.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("No transaction(s) to report."));
    QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
    AwaitExecute();
    EXPECT_EQ(form->TitleRegList()->currentRow(), 0);
    EXPECT_TRUE(form->TitleRegList()->hasFocus());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Debit Summary Reports"));
}

// The day's bundle shows its first file; Next and Previous walk the files and are enabled only where they lead.
TEST_F(ReportsWindowTest, BundleFilesAreWalkedWithNextAndPrevious)
{
    const QString company = scratch.file(QStringLiteral("COMPANY/C123"));
    QDir().mkpath(company + QStringLiteral("/Printer"));
    for (const char* name : {"20250122Complete.rpt", "20250122DebitSummary.rpt"}) {
        kyx::report::PreparedReport pages;
        // The title is the file name, so the titles list tells which file each preview showed.
        pages.title = QString::fromLatin1(name);
        pages.pages << kyx::report::PreparedPage{QSizeF(215.9, 279.4), {}};
        ASSERT_TRUE(pages.Save(company + QStringLiteral("/Printer/") + QString::fromLatin1(name)));
    }
    // Built by hand instead of through Open, since the window needs companyPath and chooseBundle
    // here.
    TReportsWindowEnv env;
    env.reports = reports.get();
    env.companyPath = company;
    // Replaces the date dialog. Two files are on disk but one entry is expected, because both
    // carry the same date.
    env.chooseBundle = [](const QStringList& entries, QWidget*) -> std::optional<TReportsWindowEnv::BundleChoice> {
        EXPECT_EQ(entries.size(), 1);
        return TReportsWindowEnv::BundleChoice{QStringLiteral("20250122"), 1, false};
    };
    form = std::make_unique<TfrmReports>(env);
    form->show();
    Click(form->SystemList(), QStringLiteral("Bundle"));
    auto* prev = form->findChild<QPushButton*>(QStringLiteral("actPrev"));
    auto* next = form->findChild<QPushButton*>(QStringLiteral("actNext"));
    ASSERT_EQ(titles, QStringList{QStringLiteral("20250122Complete.rpt")});
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    // No AwaitExecute here: the next file is expected to be docked by the time the click returns.
    // With two files, one step reaches the end, so Next goes off and Previous comes on.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(titles.last(), QStringLiteral("20250122DebitSummary.rpt"));
    EXPECT_TRUE(prev->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    QTest::mouseClick(prev, Qt::LeftButton);
    EXPECT_EQ(titles.last(), QStringLiteral("20250122Complete.rpt"));
    EXPECT_EQ(shownIn.last(), form->MainPanel());
}

// The main window's navigation pane is shorter than the lists' full heights: every item stays inside the panel,
// reachable in its list.
TEST_F(ReportsWindowTest, TheNavigationListsFitAShortPanel)
{
    // This company and station type give long lists; the check for more than three items below
    // keeps the test from passing on lists that would fit anyway.
    Open(ctTagAgent, stTitleClerk);
    form->resize(640, 380);
    guitest::DeliverPosted(); // the layouts the smaller window asked for
    QWidget* panel = form->TitleRegList()->parentWidget();
    ASSERT_LE(panel->height(), 380);
    for (QListWidget* list : {form->SystemList(), form->TitleRegList()}) {
        ASSERT_GT(list->count(), 3);
        // The list's rectangle is mapped into the panel's coordinates, so that contains() compares
        // like with like.
        const QRect inPanel(list->mapTo(panel, QPoint(0, 0)), list->size());
        EXPECT_TRUE(panel->rect().contains(inPanel)) << list->objectName().toStdString();
        // Scrolling to the last item and finding it wholly inside the viewport shows that the list
        // can still reach its end when it is squeezed.
        list->scrollToItem(list->item(list->count() - 1));
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(list->count() - 1))))
            << list->objectName().toStdString();
    }
}

// Where no program is installed to show the fetched bill, the clerk is told where it was saved.
TEST_F(ReportsWindowTest, ABillNothingCanShowIsReportedWithWhereItWasSaved)
{
    reports->SetUnattended(false);
    desktopShowsFiles = false;
    Open();
    Range(QDate(2025, 3, 5), QDate(2025, 3, 5));
    Click(form->TitleRegList(), QStringLiteral("Billing Report"));
    const QString bill = scratch.path() + QStringLiteral("/Billing Reports/BillDet-2025-03.pdf");
    // The message shows the path with the platform's separators, while opened keeps the forward
    // slashes, hence the conversion here only.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("it was saved as ") + QDir::toNativeSeparators(bill));
    Refresh();
    EXPECT_EQ(opened, QStringList{bill});
    // Without this check the test would pass even if no message came up, because an unused answer
    // raises no error by itself.
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0) << "nothing said where the bill is";
}
