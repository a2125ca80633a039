// The inquiry list over the shipped dictionary's inquiry tables: open and new through the entry screen, delete of
// any status, the preview of the selection, and the archive view where a double click previews.
#include "screens/lists/ufrmInquList.h"

#include "framework/cServices.h"
#include "platform/db/Session.h"
#include "processing/records/RecordTables.h"
#include "processing/records/udmProcess.h"
#include "support/DialogServiceFixture.h"
#include "support/GuiTestSupport.h"

#include <QAction>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using kyx::db::Session;

namespace
{
// Records report requests instead of producing reports. The process holds a bare pointer to it, so
// it has to stay alive as long as the process does; the fixture owns both and drops the process
// first.
class PreviewReports : public IReportService
{
public:
    void setReportSource(TReportSource source) override { sources << source; }
    TReportReturnStatus executeReport(TReportType type, const QStringList& keys, const QStringList*,
                                      TReportDestination destination, int, int, int, QWidget* host) override
    {
        // Type, keys and destination are kept per call, with the host in a parallel list, so index
        // 0 of both belongs to the same preview. The unnamed arguments are dropped, and the caller
        // gets a default-built status.
        calls << std::make_tuple(type, keys, destination);
        hosts << host;
        return {};
    }
    TDealerInfo dealerInfo() const override { return {}; }
    QList<TReportSource> sources;
    QList<std::tuple<TReportType, QStringList, TReportDestination>> calls;
    QList<QWidget*> hosts; // where each preview docks; nullptr: a window of its own
};

// Each test gets a fresh company database in a scratch folder, seeded with one inquiry per status
// and one archived inquiry. The list is not built here: a test calls open() once its data is
// ready.
class InquListTest : public kyxtest::DialogServiceFixture
{
protected:
    void SetUp() override
    {
        DialogServiceFixture::SetUp();
        session.SetBusyTimeout(2000);
        session.OpenDatabase(Session::dbCompany, dir.path());
        kyxtest::createProcessTables(session);
        process = std::make_unique<TdmProcess>(&session);
        // Set before a list exists, because the list reaches the report service through the
        // process, and switching views also calls it.
        process->Reports = &reports;
        // A ready one, an incomplete one, one sent and waiting; one in the archive.
        for (const auto& [reference, status] : {std::pair{"I0000001", "M"}, {"I0000002", "I"}, {"I0000003", "P"}})
            add(QStringLiteral("Inquiry"), reference, status);
        add(QStringLiteral("InquiryArch"), "I0000009", "T");
    }
    void TearDown() override
    {
        // The list was built on a reference to the process, so it has to go first.
        list.reset();
        process.reset();
        DialogServiceFixture::TearDown();
    }
    void add(const QString& table, const char* reference, const char* status)
    {
        // A table name cannot be a bound parameter, so it goes into the text while the values are
        // bound. BatchSeq is the column that receives the status letter.
        session.ExecSQL(QStringLiteral("insert into \"%1\" (Reference, BatchSeq) values (?1, ?2)").arg(table),
                        {QString::fromLatin1(reference), QString::fromLatin1(status)}, Session::dbCompany);
    }
    void open()
    {
        list = std::make_unique<TfrmInquList>(*process, nullptr, nullptr, dir.path(), programDir.path());
        // Takes the place of the entry screen. One call appends one whole list, so opened.size()
        // counts the calls, and a call without lines still shows as an empty entry.
        list->SetEntryOpener([this](const QStringList& lines) { opened << lines; });
        list->resize(900, 600);
        list->show();
    }
    QStringList shown()
    {
        TListGridModel* model = list->Grid()->GridModel();
        // The model loads its rows in portions and rowCount() covers just those loaded, so
        // everything is fetched before the rows are read.
        while (model->canFetchMore({}))
            model->fetchMore({});
        int column = 0;
        // The scan has no end check: it relies on the Reference column being among those
        // displayed.
        while (model->Columns().at(column).field != QLatin1String("Reference"))
            ++column;
        QStringList references;
        for (int row = 0; row < model->rowCount(); ++row)
            references << model->data(model->index(row, column)).toString();
        return references;
    }
    void select(const QStringList& references)
    {
        // shown() does two jobs here: it loads all the rows, so that any of them can be selected,
        // and it gives the row number of each reference. A reference that is not displayed would
        // come out as row -1.
        const QStringList all = shown();
        QList<int> rows;
        for (const QString& r : references)
            rows << int(all.indexOf(r));
        list->Grid()->SelectRows(rows);
    }
    qlonglong count(const char* table)
    {
        // Asks the database rather than the grid, so a delete is checked where it has to take
        // effect.
        return session.SelectValue(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table)), {},
                                   Session::dbCompany)
            .toLongLong();
    }

    kyxtest::ScratchDir dir, programDir;
    Session session;
    std::unique_ptr<TdmProcess> process;
    std::unique_ptr<TfrmInquList> list;
    PreviewReports reports;
    QList<QStringList> opened;
};
} // namespace

TEST_F(InquListTest, OpenMarksReadyInquiriesAndNewStartsAnEmptyOne)
{
    open();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Inquiry List"));
    EXPECT_EQ(list->Action(QStringLiteral("actPrint"))->text(), QStringLiteral("&Preview"));
    EXPECT_FALSE(list->Action(QStringLiteral("MaintFeeCalc"))->isVisible());
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("I0000001"), QStringLiteral("I0000002"), QStringLiteral("I0000003")}));
    // Selected against the display order, so the expectation below can tell selection order from
    // row order.
    select({QStringLiteral("I0000002"), QStringLiteral("I0000001")});
    list->MaintOpenExecute();
    list->MaintNewExecute();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], (QStringList{QStringLiteral("I0000002=FALSE"), QStringLiteral("I0000001=TRUE")}));
    EXPECT_TRUE(opened[1].isEmpty());
}

TEST_F(InquListTest, DeleteAsksAndRemovesInquiriesOfAnyStatus)
{
    open();
    // Answers are queued ahead of the action because the question comes up while
    // MaintDeleteExecute is still running.
    svc.QueueAnswer(mrCancel, QStringLiteral("Delete selected inquiries?"));
    select({QStringLiteral("I0000003")});
    list->MaintDeleteExecute();
    EXPECT_EQ(count("Inquiry"), 3) << "Cancel deletes nothing";
    svc.QueueAnswer(mrOk, QStringLiteral("Delete selected inquiries?"));
    select({QStringLiteral("I0000003"), QStringLiteral("I0000001")});
    list->MaintDeleteExecute();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("I0000002")});
    EXPECT_EQ(count("Inquiry"), 1);
    svc.QueueAnswer(mrOk, QStringLiteral("Delete selected inquiries?"));
    // With nothing selected the confirmation still comes first and the notice second, so the two
    // answers must be queued in that order.
    svc.QueueAnswer(mrOk, QStringLiteral("No inquiry records selected"));
    list->Grid()->clearSelection();
    list->MaintDeleteExecute();
    EXPECT_EQ(svc.PendingAnswers(), 0);
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'|').toStdString();
}

TEST_F(InquListTest, PreviewAndTheArchiveViewsDoubleClick)
{
    open();
    select({QStringLiteral("I0000002")});
    list->Action(QStringLiteral("actPrint"))->trigger();
    ASSERT_EQ(reports.calls.size(), 1);
    EXPECT_EQ(std::get<0>(reports.calls[0]), rtpInquiry);
    EXPECT_EQ(std::get<1>(reports.calls[0]), QStringList{QStringLiteral("I0000002")});
    EXPECT_EQ(std::get<2>(reports.calls[0]), rdsWindow);
    EXPECT_EQ(reports.hosts.value(0), nullptr) << "the preview docked inside the list";
    EXPECT_TRUE(list->Grid()->SelectedRowsInOrder().isEmpty()) << "the selection is cleared";

    // Emptied so that the comparison below sees just what the switch to the archive sends.
    reports.sources.clear();
    list->ViewButton(1)->click();
    EXPECT_EQ(reports.sources, QList<TReportSource>{rscArchive});
    EXPECT_EQ(shown(), QStringList{QStringLiteral("I0000009")});
    select({QStringLiteral("I0000009")});
    ASSERT_TRUE(list->Action(QStringLiteral("actPrint"))->isEnabled());
    const QModelIndex first = list->Grid()->model()->index(0, 0);
    // The signal is emitted directly, without a mouse event, so the test does not depend on where
    // the row is painted.
    emit list->Grid()->doubleClicked(first);
    EXPECT_TRUE(opened.isEmpty()) << "the archive never opens in the entry screen";
    ASSERT_EQ(reports.calls.size(), 2);
    EXPECT_EQ(std::get<1>(reports.calls[1]), QStringList{QStringLiteral("I0000009")});
    list->ViewButton(0)->click();
    EXPECT_EQ(reports.sources.last(), rscCurrent);
}

// Preview needs no click first: it follows the row the list stands on, and an empty list has nothing to preview.
TEST_F(InquListTest, PreviewFollowsTheCurrentRowFromTheStart)
{
    open();
    QAction* preview = list->Action(QStringLiteral("actPrint"));
    ASSERT_TRUE(list->Grid()->SelectedRowsInOrder().isEmpty());
    EXPECT_TRUE(preview->isEnabled()) << "the list stands on its first row";
    preview->trigger();
    // Making a row current may select it too. Clearing the selection afterwards leaves the current
    // row in place, so the preview has nothing but the current row to go by: row 2 is I0000003.
    list->Grid()->setCurrentIndex(list->Grid()->model()->index(2, 0));
    list->Grid()->clearSelection();
    preview->trigger();
    ASSERT_EQ(reports.calls.size(), 2);
    EXPECT_EQ(std::get<1>(reports.calls[0]), QStringList{QStringLiteral("I0000001")});
    EXPECT_EQ(std::get<1>(reports.calls[1]), QStringList{QStringLiteral("I0000003")});

    // The old screen goes before its rows do, and a new one is opened on the empty table, so the
    // disabled state comes from opening and not from a refresh.
    list.reset();
    session.ExecSQL(QStringLiteral("delete from \"Inquiry\""), {}, Session::dbCompany);
    open();
    EXPECT_FALSE(list->Action(QStringLiteral("actPrint"))->isEnabled());
}
