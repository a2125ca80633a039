// The registration list over the registration tables of the shipped dictionary: its layout file, search,
// status filter and views, the deal-type change, delete, open, the print menu's checks and the deal import.
#include "screens/lists/ufrmRegtList.h"

#include "framework/cServices.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/ini/IniFile.h"
#include "platform/wait/ExchangeWaiter.h"
#include "platform/ui/WindowMessage.h"
#include "processing/records/RecordTables.h"
#include "processing/records/udmProcess.h"
#include "screens/lists/udlgDealType.h"
#include "screens/udmdHub.h"
#include "support/DialogServiceFixture.h"
#include "support/GuiTestSupport.h"
#include "support/TestClock.h"
#include "support/SqliteTrace.h"
#include "support/WidgetOutline.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <functional>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sqlite3.h>

using kyx::db::Session;

namespace
{

// One report request as the list made it. The print checks compare these fields to see which form
// was chosen and for which deals.
struct ReportCall {
    TReportType type;
    QStringList keys;
    int pageIdx;
    QWidget* host; // where the preview docks; nullptr: a window of its own
};

// Keeps the requests in call order and produces nothing. The process points to it without owning
// it, so the fixture holds it as a member and releases the process in TearDown.
class RecordingReports : public IReportService
{
public:
    void setReportSource(TReportSource source) override { sources << source; }
    TReportReturnStatus executeReport(TReportType type, const QStringList& keys, const QStringList*, TReportDestination,
                                      int, int pageIdx, int, QWidget* host) override
    {
        calls.push_back({type, keys, pageIdx, host});
        return {};
    }
    TDealerInfo dealerInfo() const override { return {}; }
    QList<TReportSource> sources;
    std::vector<ReportCall> calls;
};

// control, status, plate tag code, deal code, purchase date, deadline
struct Deal {
    // A plain aggregate, so tests can write a deal in one line. The texts are borrowed pointers:
    // whatever they point to must live until Add has run. An empty {} date means the deal has
    // none.
    const char *control, *status, *tag, *code;
    QDate bought, deadline;
};

// Opens a scratch company database and a process over it, with no deals and no layout. A test adds
// deals, writes layout lines if it wants them, and then calls Open(), since the layout is read as
// the list opens.
class RegtListTest : public kyxtest::DialogServiceFixture
{
protected:
    void SetUp() override
    {
        DialogServiceFixture::SetUp();
        session.SetBusyTimeout(2000);
        session.OpenDatabase(Session::dbCompany, dir.path());
        kyxtest::createProcessTables(session);
        process = std::make_unique<TdmProcess>(&session);
        process->Reports = &reports;
    }
    void TearDown() override
    {
        // The list works on a query that belongs to the process, so it is destroyed before the
        // process.
        list.reset();
        process.reset();
        DialogServiceFixture::TearDown();
    }
    void Add(const Deal& d, const QString& table = QStringLiteral("Regt"))
    {
        // Some columns get fixed values so that tests can see them change: TradeVIN is TVIN and
        // Lien2Chg is N. VehMake is built from the control number, so A2 gets MAKEA2 and a search
        // on the make can single out one deal. An invalid date is bound as a null value, not as an
        // empty text.
        session.ExecSQL(QStringLiteral("insert into \"%1\" (Control, TransactionStatus, PlateTagCode, VehColor, NotaryDate, "
                                       "TankDate, TradeVIN, Lien2Chg, InsType, VehMake) values (?1,?2,?3,?4,?5,?6,'TVIN','N',?7,?8)")
                            .arg(table),
                        {QString::fromLatin1(d.control), QString::fromLatin1(d.status), QString::fromLatin1(d.tag),
                         QString::fromLatin1(d.code), d.bought.isValid() ? QVariant(d.bought.toString(Qt::ISODate)) : QVariant(),
                         d.deadline.isValid() ? QVariant(d.deadline.toString(Qt::ISODate)) : QVariant(),
                         QStringLiteral("Y"), QStringLiteral("MAKE%1").arg(QString::fromLatin1(d.control))},
                        Session::dbCompany);
    }
    void Open()
    {
        // The screen is sized but not shown. When a list is already held, the new one is fully
        // built before the assignment destroys the old one, so both exist for a moment over the
        // same query.
        list = std::make_unique<TfrmRegtList>(*process, nullptr, nullptr, dir.path(), programFolder);
        // Appends the lines themselves, so several calls run together in one flat list and a call
        // without lines leaves no trace.
        list->SetEntryOpener([this](const QStringList& lines) { opened << lines; });
        list->resize(900, 600);
    }
    QStringList Shown()
    {
        TListGridModel* model = list->Grid()->GridModel();
        // Rows arrive in portions, so the count is complete only when the model has no more to
        // fetch. Tests also call this just to load the rows before looking at cells.
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        const int column = ColumnOf(QStringLiteral("Control"));
        QStringList controls;
        for (int row = 0; row < model->rowCount(); ++row)
            controls << model->data(model->index(row, column)).toString();
        return controls;
    }
    int ColumnOf(const QString& field)
    {
        // Looks among the displayed columns, so -1 also tells that a field of the table is kept
        // out of the grid.
        const auto& columns = list->Grid()->GridModel()->Columns();
        for (int c = 0; c < columns.size(); ++c)
            if (columns.at(c).field == field)
                return c;
        return -1;
    }
    // Selects the rows of these control numbers, in this order.
    void Select(const QStringList& controls)
    {
        // Row numbers are taken after a full load; the order of the argument, not of the rows, is
        // what SelectRows receives. A control number that is not displayed would give row -1.
        const QStringList shown = Shown();
        QList<int> rows;
        for (const QString& c : controls)
            rows << int(shown.indexOf(c));
        list->Grid()->SelectRows(rows);
    }
    QString Column(const char* control, const char* column)
    {
        // Opens a query of its own on the current table, so the answer does not depend on what the
        // list has loaded, filtered or sorted.
        kyx::db::Query q(&session, Session::dbCompany,
                         QStringLiteral("select %1 from Regt where Control = '%2'")
                             .arg(QString::fromLatin1(column), QString::fromLatin1(control)));
        q.Open();
        // A missing row gives a marker, which keeps a deleted deal apart from a column that is
        // null or empty.
        return q.IsEmpty() ? QStringLiteral("<gone>") : q.Fields(0)->AsString();
    }
    void WritePrefs(const QStringList& lines)
    {
        kyx::IniFile ini(dir.path() + QStringLiteral("/userprefs.ini"));
        // Splits at the first equals sign and leaves later ones in the value: "Control=80;;Control
        // #;;F" becomes key Control with value "80;;Control #;;F". In that value the first part is
        // the width, the second the sort letter (A, D or empty) and the third the title.
        for (const QString& line : lines)
            ini.writeString(QStringLiteral("frmRegtList"), line.section(u'=', 0, 0), line.section(u'=', 1));
    }

    const kyxtest::FixedClock clock; // the list is shown on kToday
    // Must stay above programFolder, whose initializer asks this folder for a path.
    kyxtest::ScratchDir dir;
    // Beside the program: nothing shipped unless a test puts it there.
    QString programFolder = dir.file(QStringLiteral("program"));
    Session session{QStringLiteral("regt-list-test")};
    std::unique_ptr<TdmProcess> process;
    RecordingReports reports;
    std::unique_ptr<TfrmRegtList> list;
    QStringList opened;
};

// The day the list is shown on.
const QDate kToday = kyxtest::kSetMoment.date();

} // namespace

TEST_F(RegtListTest, KeepsItsControlsActionsAndKeys)
{
    Open();
    // The search field's choices are the dictionary's columns, which other suites hold.
    QStringList outline = guitest::Outline(*list);
    // The line is cut down to its name, but whether the box is disabled is kept, since that part
    // belongs to this screen and not to the dictionary.
    for (QString& entry : outline)
        if (entry.startsWith(QLatin1String("QComboBox cbSearchFields")))
            entry = entry.endsWith(QLatin1String(" [disabled]")) ? QStringLiteral("QComboBox cbSearchFields [disabled]")
                                                                 : QStringLiteral("QComboBox cbSearchFields");
    // The lists are compared in order, so moving a control fails this as surely as losing one.
    EXPECT_EQ(outline, guitest::Lines({
        "QFrame pnlNav",
        "QWidget",
        "QToolBar tlbTop",
        "TListGrid gridPickList",
        "QListWidget lbErrors",
        "QGroupBox grpView 'View' tip 'View current or archived Titles & Registrations'",
        "QRadioButton 'Current' [on]",
        "QRadioButton 'Archive' [off]",
        "QGroupBox 'Search'",
        "QComboBox cbSearchFields [disabled]",
        "QLineEdit edtGenericFilterTerm tip 'Search the specified field for the given value'",
        "QLabel 'Select:'",
        "QLabel 'Starts with:'",
        "QToolButton 'New' tip 'Create new transaction' [hidden]",
        "QToolButton 'Open' tip 'Open selected transaction(s) for editing' [disabled] [hidden]",
        "QToolButton 'Delete' tip 'Delete selected transaction(s)' [disabled] [hidden]",
        "QToolButton 'Preview' tip 'Preview selected transaction(s)' [menu] [disabled] [hidden]",
        "QToolBarSeparator [hidden]",
        "QToolButton 'Exit' tip 'Close window' [hidden]",
        "QToolButton 'Links' tip 'View links' [menu] [hidden]",
        "QGroupBox grpFilter 'Filter' tip 'Filter the Title & Registration list'",
        "QRadioButton 'ALL' [on]",
        "QRadioButton 'Incomplete' [off]",
        "QRadioButton 'Complete' [off]",
        "QToolButton 'Deal Type' tip 'Change deal type of selected transaction' [disabled] [hidden]",
        "QToolButton '&Get Deals' tip 'Get registration data from an external file' [hidden]",
    }));
    // An action without a shortcut leaves a blank at the end of its line, and actions without a
    // name and text appear as \" '' \"; both are part of the comparison.
    EXPECT_EQ(guitest::Actions(*list), guitest::Lines({
        "MaintNew '&New' Alt+N",
        "MaintOpen '&Open' Ctrl+O",
        "MaintDelete '&Delete' Alt+D",
        "MaintExit 'Exit' Ctrl+F4",
        "MaintHelp '&Help' Ctrl+H",
        "MaintContactUs 'Email X&OQ' ",
        "MaintStateLink 'Launch State Link' ",
        "MaintSupport 'XOQ Support' ",
        "MaintFeeCalc 'Calculate Fees' ",
        "actLinks '&Links' Alt+L",
        "actSearch '' Ctrl+S",
        "actImport 'Get Deals' Ctrl+G",
        "actPrint '&Preview' Alt+P",
        "MaintDealType 'Deal &Type' Ctrl+T",
        " '' ",
        " '' ",
        " '' ",
        " '' ",
        " '' ",
        " '' ",
        "rptCertificate 'Reg Card' ",
        "rptCertificatePage2 'Reg Card ( Page - 2 Only)' ",
        " '' ",
        "rptFullReport 'Full Report' ",
        "rptPullTicket 'Pull Ticket' ",
        "rptListReport 'List Report' ",
        "rptMV1005 'MV-1005' ",
    }));
}

TEST_F(RegtListTest, TheLayoutFileGivesTheColumnsAndTheSortAndTakesBackTheClerksChanges)
{
    Add({"A1", "I", "N", "TR1", {}, {}});
    Add({"A2", "T", "N", "TR1", {}, {}});
    // Four lines, each for a different case: a plain column, one that carries the sort, one this
    // company does not get to see, and one whose width cannot be read as a number.
    WritePrefs({QStringLiteral("Control=80;;Control #;;F"), QStringLiteral("TransactionStatus=40;D;Status;;F"),
                QStringLiteral("Fee1=50;;Fee;;F"), QStringLiteral("VehMake=bad;;Make;;F")});
    Open();
    const auto& columns = list->Grid()->GridModel()->Columns();
    ASSERT_EQ(columns.size(), 3); // the messenger fee is hidden from other companies than tag agents
    EXPECT_EQ(list->Grid()->columnWidth(0), 80);
    EXPECT_EQ(list->Grid()->columnWidth(2), 10); // a width that is no number
    EXPECT_EQ(list->Grid()->GridModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Status"));
    QStringList offered;
    for (int i = 0; i < list->cbSearchFields()->count(); ++i)
        offered << list->cbSearchFields()->itemText(i);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Control #"), QStringLiteral("Status"), QStringLiteral("Make")}));
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("A2"), QStringLiteral("A1")})); // status descending

    // A title clicked: ascending on that column; again: descending; a third time: ascending.
    for (int click = 0; click < 3; ++click)
        emit list->Grid()->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(list->ListQuery()->OrderColumn(), QStringLiteral("VehMake"));
    EXPECT_FALSE(list->ListQuery()->OrderDescending());
    // Closing is what writes the layout back, so the file is read after it.
    list->close();
    const QStringList written = kyx::IniFile(dir.path() + QStringLiteral("/userprefs.ini")).readSectionValues(QStringLiteral("frmRegtList"));
    // The sort letter has moved: Status loses its D and Make gains an A. Make's unreadable width
    // is written as the 10 that was in use, and the hidden fee keeps its line unchanged but now
    // stands behind the displayed columns.
    EXPECT_EQ(written, (QStringList{QStringLiteral("Control=80;;Control #;;F"), QStringLiteral("TransactionStatus=40;;Status;;F"),
                                    QStringLiteral("VehMake=10;A;Make;;F"), QStringLiteral("Fee1=50;;Fee;;F")}));
}

// The layout the program ships names only columns the list has, so a clerk sees every one of them.
TEST_F(RegtListTest, TheShippedLayoutShowsEachOfItsColumns)
{
    // Has to be set before Open(), which hands the folder to the new list. The data folder has no
    // layout of its own here, so the shipped one applies.
    programFolder = kyxtest::programDir();
    const QString shipped = programFolder + QStringLiteral("/userprefs.ini");
    const QStringList lines = kyx::IniFile(shipped).readSectionValues(QStringLiteral("frmRegtList"));
    ASSERT_FALSE(lines.isEmpty());
    Add({"A1", "I", "N", "TR1", {}, {}});
    Add({"A2", "I", "N", "TR1", {}, {}});
    Open();
    QStringList titles;
    for (int i = 0; i < list->Grid()->GridModel()->Columns().size(); ++i)
        titles << list->Grid()->GridModel()->headerData(i, Qt::Horizontal).toString();
    QStringList expected;
    // The title is the third part between semicolons, index 2: "80;;Control #;;F" gives "Control
    // #". A line naming a column the list lacks would leave one title too many here.
    for (const QString& line : lines)
        expected << line.section(u';', 2, 2);
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("A2"), QStringLiteral("A1")})) << "newest control first";
}

// A fresh data root (its file holds other screens' layouts only) shows the layout shipped beside the program;
// the clerk's changes go to the data root, never to the shipped file, and are what the list shows next time.
TEST_F(RegtListTest, AFreshDataRootShowsTheShippedLayoutAndKeepsTheClerksChangesToItself)
{
    Add({"A1", "I", "N", "TR1", {}, {}});
    Add({"A2", "T", "N", "TR1", {}, {}});
    // Written to the very folder the fixture passes as the program's, so this list finds a shipped
    // layout without any further setting.
    const QString shipped = dir.write(QStringLiteral("program/userprefs.ini"),
                                      "[frmRegtList]\nControl=80;;Control No;;F\nTransactionStatus=40;D;Status;;F\n");
    const QString own = dir.file(QStringLiteral("userprefs.ini"));
    // The data root's file exists but lacks this list's section, which shows that the fallback
    // depends on the section and not on the file being absent.
    kyx::IniFile(own).writeString(u"frmInquList", u"Reference", QStringLiteral("70;;Ref;;F"));
    // Taken before any list is opened and compared as bytes later, so even a rewrite with the same
    // meaning would be noticed.
    const QByteArray shippedBytes = dir.read(QStringLiteral("program/userprefs.ini"));
    // Reads through the fixture's list at the time of the call, so the same lambda serves every
    // list opened below.
    const auto titles = [this] {
        QStringList shown;
        for (int i = 0; i < list->Grid()->GridModel()->Columns().size(); ++i)
            shown << list->Grid()->GridModel()->headerData(i, Qt::Horizontal).toString();
        return shown;
    };

    Open();
    EXPECT_EQ(list->ShippedPrefsFile(), shipped);
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Control No"), QStringLiteral("Status")}));
    EXPECT_EQ(list->Grid()->columnWidth(0), 80);
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("A2"), QStringLiteral("A1")})); // the shipped sort
    list->close();
    // Closing without a change leaves the section empty, so a later shipped layout would still
    // reach this data root.
    EXPECT_TRUE(kyx::IniFile(own).readSectionValues(u"frmRegtList").isEmpty()) << "nothing changed, nothing copied";

    Open();
    // One changed width is enough to have the whole layout written: the Status line goes along
    // unchanged, and from then on the data root's section is the one that counts.
    list->Grid()->setColumnWidth(0, 120);
    list->close();
    EXPECT_EQ(dir.read(QStringLiteral("program/userprefs.ini")), shippedBytes);
    EXPECT_EQ(kyx::IniFile(own).readSectionValues(u"frmRegtList"),
              (QStringList{QStringLiteral("Control=120;;Control No;;F"),
                           QStringLiteral("TransactionStatus=40;D;Status;;F")}));
    // The other screen's section in the same file has to survive the write.
    EXPECT_EQ(kyx::IniFile(own).readSectionValues(u"frmInquList"), QStringList{QStringLiteral("Reference=70;;Ref;;F")});

    // The third opening shows where the layout now comes from: the width is 120, while the shipped
    // file still says 80.
    Open();
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Control No"), QStringLiteral("Status")}));
    EXPECT_EQ(list->Grid()->columnWidth(0), 120);
}

TEST_F(RegtListTest, WithoutALayoutEveryColumnButThePasswordIsShownAndOneLinePerColumnIsWritten)
{
    Add({"A1", "I", "N", "TR1", {}, {}});
    Open();
    const auto& columns = list->Grid()->GridModel()->Columns();
    EXPECT_EQ(ColumnOf(QStringLiteral("Password")), -1);
    EXPECT_EQ(ColumnOf(QStringLiteral("Fee1")), -1);
    // A lower bound, so the dictionary can gain columns without breaking this.
    EXPECT_GT(columns.size(), 200);
    list->close();
    const QStringList written = kyx::IniFile(dir.path() + QStringLiteral("/userprefs.ini")).readSectionValues(QStringLiteral("frmRegtList"));
    // The lines are counted against the query's fields, not the grid's columns: the two columns
    // missing from the grid above have their lines too.
    EXPECT_EQ(written.size(), list->ListQuery()->FieldCount());
}

TEST_F(RegtListTest, TheStatusFilterStaysWhenTheSearchIsCleared)
{
    for (const Deal& d : {Deal{"A1", "I", "N", "TR1", {}, {}}, Deal{"A2", "J", "N", "TR1", {}, {}},
                          Deal{"B1", "T", "N", "TR1", {}, {}}, Deal{"B2", "N", "N", "TR1", {}, {}}})
        Add(d);
    WritePrefs({QStringLiteral("Control=80;;Control #;;F"), QStringLiteral("VehMake=60;;Make;;F")});
    Open();
    list->ChooseStatusFilter(1);
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    list->cbSearchFields()->setCurrentIndex(1); // "Make"
    // Search and status filter apply together; MAKEA2 is the make that Add gave to A2.
    list->edtGenericFilterTerm()->setText(QStringLiteral("MAKEA2"));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("A2")});
    // Clearing the text must take away the search condition alone. If it dropped the status
    // condition as well, B1 and B2 would come back here.
    list->edtGenericFilterTerm()->clear();
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    list->ChooseStatusFilter(2);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("B1")});
    list->ChooseStatusFilter(0);
    // All four again, B2 included, so choice 0 lifts the condition rather than joining the two
    // groups.
    EXPECT_EQ(Shown().size(), 4);
}

// Opening the list reads its deals once: the query it opens to lay out the columns is not refreshed at once. A list
// whose query is still open from before reads them once too.
TEST_F(RegtListTest, OpeningTheListReadsItsDealsOnce)
{
    KYX_SQLITE_ONLY("the statements run are counted with the embedded engine's own trace");
    Add({"A1", "I", "N", "TR1", {}, {}});
    Add({"A2", "I", "N", "TR1", {}, {}});
    WritePrefs({QStringLiteral("Control=80;;Control #;;F"), QStringLiteral("VehMake=60;;Make;;F")});
    // The second round finds the query open because resetting the list does not close it: the
    // query belongs to the process. In the first round no list has used it yet.
    for (const char* when : {"closed", "still open"}) {
        SCOPED_TRACE(when);
        QStringList run;
        {
            // The trace covers the opening alone. The texts are copied out inside the block, and
            // Shown() runs after it, so its fetches are not counted.
            StatementsRun statements(session);
            Open();
            run = statements.Texts();
        }
        // The statement of the list's rows, as the query runs it (the others look at the table's description).
        const QStringList reads = run.filter(QRegularExpression(QStringLiteral("^select \\* from \"main\".\"Regt\"")));
        // On failure the message holds every statement that ran, which shows what caused a second
        // read.
        EXPECT_EQ(reads.size(), 1) << run.join(u'\n').toStdString();
        EXPECT_EQ(Shown(), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
        list.reset();
    }
}

// A list whose layout keeps a sort opens its query once, in that order: it is not opened unsorted first to find
// whether it has the sort column. A sort column it lacks leaves it unsorted, opened once all the same.
TEST_F(RegtListTest, AListWithASavedSortOpensItsQueryOnceInThatOrder)
{
    Add({"A1", "I", "N", "TR1", {}, {}});
    Add({"B2", "I", "N", "TR1", {}, {}});
    Add({"A3", "I", "N", "TR1", {}, {}});
    // The deals were added as A1, B2, A3, an order that is neither ascending nor descending, so an
    // unsorted list cannot pass for a sorted one. The third case, without a sort letter, expects
    // exactly that order.
    const struct {
        const char* control; // the Control column's line
        QStringList shown;
    } cases[] = {{"80;D;Control #;;F", {"B2", "A3", "A1"}},
                 {"80;A;Control #;;F", {"A1", "A3", "B2"}},
                 {"80;;Control #;;F", {"A1", "B2", "A3"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        WritePrefs({QStringLiteral("Control=") + QString::fromLatin1(c.control), QStringLiteral("VehMake=60;;Make;;F")});
        int opens = 0;
        // Closed first, so that the list has to open it and the count starts from a known state in
        // each round.
        process->qryRegtList->Close();
        // The handler holds a reference to a counter that lives for one round of the loop, so it
        // must be taken off again before the round ends.
        process->qryRegtList->AfterOpen = [&opens](kyx::db::Dataset&) { ++opens; };
        Open();
        EXPECT_EQ(opens, 1);
        EXPECT_EQ(Shown(), c.shown);
        list.reset();
        process->qryRegtList->AfterOpen = nullptr;
    }
}

// Each key typed in the search has the grid read the rows it shows once, whether the text narrows the query (a text
// column) or only filters its rows (a date column): the query closing, opening and switching its filter off and on
// again reads them no more often. The rows shown are those the text finds.
TEST_F(RegtListTest, EachKeyOfTheSearchHasTheGridReadItsRowsOnce)
{
    Add({"A1", "I", "N", "TR1", QDate(2025, 1, 10), {}});
    Add({"A2", "I", "N", "TR1", QDate(2025, 2, 10), {}});
    Add({"B1", "I", "N", "TR1", QDate(2025, 1, 20), {}});
    WritePrefs({QStringLiteral("Control=80;;Control #;;F"), QStringLiteral("VehMake=60;;Make;;F"),
                QStringLiteral("NotaryDate=80;;Purchased;;F")});
    Open();
    // The cases run in sequence on one list, so each starts from the text the last one left. The
    // text \"01/\" finds the January dates 01/10 and 01/20, and \"01/2\" narrows them to 01/20,
    // which is B1.
    const struct {
        int column; // the search item: 1 "Make", 2 "Purchased"
        const char* text;
        QStringList shown;
    } cases[] = {{1, "M", {"A1", "A2", "B1"}}, {1, "MAKEA", {"A1", "A2"}}, {1, "MAKEA2", {"A2"}},
                 {1, "", {"A1", "A2", "B1"}},  {2, "01/", {"A1", "B1"}},   {2, "02/10", {"A2"}},
                 {2, "01/2", {"B1"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        list->cbSearchFields()->setCurrentIndex(c.column);
        // Created after the column is chosen, so a read caused by that choice is not blamed on the
        // typing.
        QSignalSpy reads(list->Grid()->GridModel(), &QAbstractItemModel::rowsInserted);
        list->edtGenericFilterTerm()->setText(QString::fromLatin1(c.text));
        // One insertion of rows stands for one read. This holds for these few deals, which arrive
        // in a single portion; a longer list would insert more often as it is fetched.
        EXPECT_EQ(reads.count(), 1);
        EXPECT_EQ(Shown(), c.shown);
    }
}

// The "Name" column shows the first name first; the clerk's sort on it goes by last name, then first name.
TEST_F(RegtListTest, TheNameSortGoesByLastNameThenFirstName)
{
    // Control, first name, last name and the displayed name. Sorted by the displayed text the
    // order would be N3, N4, N1, N2, which differs from the expected one, so the wrong key cannot
    // go unnoticed.
    const char* owners[][4] = {{"N1", "JOHN", "ZIMMER", "JOHN ZIMMER"},
                               {"N2", "ZACH", "ADAMS", "ZACH ADAMS"},
                               {"N3", "ANNA", "ADAMS", "ANNA ADAMS"},
                               {"N4", "BOB", "MILLER", "BOB MILLER"}};
    for (const auto& o : owners)
        session.ExecSQL(QStringLiteral("insert into \"Regt\" (Control, TransactionStatus, Own1Type, Own1FirstName, "
                                       "Own1LastName, NameDesc) values (?1, 'I', 'I', ?2, ?3, ?4)"),
                        {QString::fromLatin1(o[0]), QString::fromLatin1(o[1]), QString::fromLatin1(o[2]),
                         QString::fromLatin1(o[3])},
                        Session::dbCompany);
    WritePrefs({QStringLiteral("Control=80;;Control #;;F"), QStringLiteral("NameDesc=180;;Name;;F")});
    Open();
    list->SortOn(QStringLiteral("NameDesc"));
    // The two ADAMS rows share a last name and are settled by the first name: ANNA (N3) comes
    // before ZACH (N2).
    EXPECT_EQ(Shown(), (QStringList{"N3", "N2", "N4", "N1"}));
    // Asking for the same column again turns the direction, and both parts of the key turn with
    // it: ZACH ADAMS now stands before ANNA ADAMS.
    list->SortOn(QStringLiteral("NameDesc"));
    EXPECT_EQ(Shown(), (QStringList{"N1", "N4", "N2", "N3"}));
}

TEST_F(RegtListTest, TheArchiveShowsOnlyCompleteDealsAndOffersNoChanges)
{
    Add({"A1", "I", "N", "TR1", {}, {}});
    Add({"P1", "T", "N", "TR1", {}, {}}, QStringLiteral("RegtPg"));
    // An archived deal that is not complete: it must stay out of the view, which leaves P1 alone.
    Add({"P2", "P", "N", "TR1", {}, {}}, QStringLiteral("RegtPg"));
    Open();
    list->ViewButton(1)->click();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("P1")});
    // The switch also moves the filter choice to Complete, so the buttons agree with what the
    // archive shows.
    EXPECT_EQ(list->StatusFilterChoice(), 2);
    EXPECT_EQ(reports.sources.last(), rscArchive);
    // With a deal selected, a disabled Open or Delete is due to the archive view and not to an
    // empty selection.
    Select({QStringLiteral("P1")});
    for (const char* name : {"MaintNew", "MaintOpen", "MaintDelete", "actImport", "MaintDealType"})
        EXPECT_FALSE(list->Action(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(list->Action(QStringLiteral("actPrint"))->isEnabled());
    list->ViewButton(0)->click();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("A1")});
    // Going back does not keep the Complete choice the archive had set; the list returns to ALL,
    // which is why the incomplete A1 is there again.
    EXPECT_EQ(list->StatusFilterChoice(), 0);
    EXPECT_EQ(reports.sources.last(), rscCurrent);
}

TEST_F(RegtListTest, TheDealTypeChangeSkipsClosedAndInTransitDeals)
{
    // One deal for each branch: A1, A2 and A5 can be changed, A3 is complete, and A4 already has
    // the code NR with status N. All of them are selected, so the skipping is done by the change
    // itself.
    for (const Deal& d : {Deal{"A1", "I", "N", "TR2", {}, {}}, Deal{"A2", "J", "L", "TO", {}, {}},
                          Deal{"A3", "T", "N", "TR1", {}, {}}, Deal{"A4", "N", "NR", "NR", {}, {}},
                          Deal{"A5", "O", "N", "TR1", {}, {}}})
        Add(d);
    Open();
    Select({QStringLiteral("A2"), QStringLiteral("A1"), QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5")});
    // Remembered because the change may need this table open; the last check wants it back in the
    // state it had before, whichever that was.
    const bool tableOpen = process->tblRegT->Active();
    svc.QueueDialog(
        [](QDialog& d) {
            // The cast is unchecked and relies on the dialog's name given below, which ties this
            // answer to the deal type dialog.
            auto& dialog = static_cast<TdlgDealType&>(d);
            EXPECT_EQ(dialog.DealType(), ttTitleRegTwoStep); // the current row's type, preset
            // Picks another type than the preset one before accepting; the handler's return value
            // is the dialog's result.
            dialog.rbInTransit->setChecked(true);
            return int(mrOk);
        },
        QStringLiteral("dlgDealType"));
    list->MaintDealTypeExecute();
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'\n').toStdString();
    for (const char* changed : {"A1", "A2", "A5"}) {
        EXPECT_EQ(Column(changed, "TransactionStatus"), QStringLiteral("J")) << changed;
        EXPECT_EQ(Column(changed, "PlateTagCode"), QStringLiteral("NR")) << changed;
        EXPECT_EQ(Column(changed, "VehColor"), QStringLiteral("NR")) << changed;
        // Add had filled this column with TVIN and Lien2Chg with N, so the empty value and the E
        // below are written by the change.
        EXPECT_EQ(Column(changed, "TradeVIN"), QString()) << changed;
        EXPECT_EQ(Column(changed, "Lien2Chg"), QStringLiteral("E")) << changed;
        EXPECT_EQ(Column(changed, "LeaseChg1"), QStringLiteral("N")) << changed;
        EXPECT_EQ(Column(changed, "Own1MiddleName"), QString()) << changed; // no date of birth made up
    }
    EXPECT_EQ(Column("A3", "VehColor"), QStringLiteral("TR1"));
    EXPECT_EQ(Column("A4", "TransactionStatus"), QStringLiteral("N"));
    // A4's code and status would look much the same after a change, so the untouched TVIN is what
    // proves the deal was skipped.
    EXPECT_EQ(Column("A4", "TradeVIN"), QStringLiteral("TVIN"));
    EXPECT_EQ(process->tblRegT->Active(), tableOpen); // left as it was found
}

TEST_F(RegtListTest, DeleteRemovesIncompleteDealsAndSendsTheOthersToTheReviewScreen)
{
    Add({"A1", "I", "N", "TR1", {}, {}});
    Add({"A2", "T", "N", "TR1", {}, {}});
    Open();
    Select({QStringLiteral("A1"), QStringLiteral("A2")});
    svc.QueueAnswer(mrOk, QStringLiteral("Delete selected registrations?"));
    // Queued second because the confirmation comes before the deals are looked at one by one. The
    // refusal of A2 does not stop the removal of A1.
    svc.QueueAnswer(mrOk, QStringLiteral("The registration #A2 must be deleted through the review screen"));
    list->MaintDeleteExecute();
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'\n').toStdString();
    EXPECT_EQ(Column("A1", "Control"), QStringLiteral("<gone>"));
    EXPECT_EQ(Column("A2", "Control"), QStringLiteral("A2"));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("A2")});

    // Nothing is selected again on purpose: the first delete leaves no selection, not even on A2,
    // which it kept. So the confirmation is followed by the notice.
    svc.QueueAnswer(mrOk, QStringLiteral("Delete selected registrations?"));
    svc.QueueAnswer(mrOk, QStringLiteral("No registrations selected"));
    list->MaintDeleteExecute();
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'\n').toStdString();
}

TEST_F(RegtListTest, OpenHandsTheSelectedDealsInSelectionOrderWithTheirReadiness)
{
    Add({"A1", "R", "N", "TR1", {}, {}});
    Add({"A2", "I", "N", "TR1", {}, {}});
    Add({"A3", "N", "N", "TR1", {}, {}});
    Open();
    // The reverse of the display order, so row order would fail the comparison.
    Select({QStringLiteral("A3"), QStringLiteral("A2"), QStringLiteral("A1")});
    list->Action(QStringLiteral("MaintOpen"))->trigger();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("A3=TRUE"), QStringLiteral("A2=FALSE"), QStringLiteral("A1=TRUE")}));
    opened.clear();
    // New passes no deals, so nothing is added to the emptied list.
    list->Action(QStringLiteral("MaintNew"))->trigger();
    EXPECT_TRUE(opened.isEmpty());
}

// Opened by the hub: the list's filter panel moves into the pane while it is current, and the menus do not
// offer the list while the entry screen opened from it is open.
TEST_F(RegtListTest, WhileItsEntryScreenIsOpenTheListIsNotOfferedFromTheMenus)
{
    Add({"A1", "I", "N", "TR1", {}, {}});
    // The area, the page and the record of calls are captured by reference in the callbacks, so
    // they are declared before the frame and the hub and outlive both.
    QMdiArea area;
    QWidget navPage;
    QList<QPair<QString, bool>> told;
    THubFrame frame;
    frame.mdiArea = [&] { return &area; };
    frame.navPage = [&] { return &navPage; };
    // Notes each change of state the hub announces; the total is checked at the end.
    frame.enableAction = [&](const QString& name, bool enabled) { told.append({name, enabled}); };
    TdmdHub hub(frame);
    // The hub hands itself to the list it opens, as the program's action hub does.
    hub.SetScreen(QStringLiteral("actShowRegList"),
                  [this, &hub] { return new TfrmRegtList(*process, &hub, nullptr, dir.path(), programFolder); });
    QStringList loaded;
    // A bare child form is enough here, because what counts is that an entry screen exists and
    // becomes current, not what it shows.
    hub.SetScreen(QStringLiteral("actShowRegEntry"), [] { return new TCustomChildForm; });
    hub.SetEntryLoader(QStringLiteral("actShowRegEntry"), [&](QWidget*, const QStringList& l) { loaded = l; });
    area.resize(900, 600);
    // The list takes its turn as the current window through activation, so the area itself has to
    // be shown and active before the first call.
    guitest::ShowActive(area);
    hub.makeCall(QStringLiteral("actShowRegList"));
    auto* regs = static_cast<TfrmRegtList*>(hub.Form(QStringLiteral("actShowRegList")));
    ASSERT_NE(regs, nullptr);
    // The panel has changed its parent, not just its place: while the list is current it belongs
    // to the pane.
    EXPECT_EQ(regs->pnlNav()->parentWidget(), &navPage);
    EXPECT_TRUE(regs->Action(QStringLiteral("MaintNew"))->isEnabled()); // its activation ran

    regs->Grid()->SelectRows({0});
    regs->Action(QStringLiteral("MaintOpen"))->trigger();
    EXPECT_EQ(loaded, QStringList{QStringLiteral("A1=FALSE")});
    EXPECT_FALSE(hub.ActionEnabled(QStringLiteral("actShowRegList")));
    // The panel comes home as soon as another screen is current, which leaves the pane free for
    // that one.
    EXPECT_TRUE(regs->isAncestorOf(regs->pnlNav())); // the entry screen is current now
    // A call for a screen that is not offered has to be ignored, not merely greyed out in a menu;
    // the entry screen stays current.
    hub.makeCall(QStringLiteral("actShowRegList"));
    EXPECT_EQ(area.currentSubWindow()->widget(), hub.Form(QStringLiteral("actShowRegEntry"))); // not brought forward

    area.setActiveSubWindow(regs->SubWindow()); // the list current again: offered again
    EXPECT_TRUE(hub.ActionEnabled(QStringLiteral("actShowRegList")));
    EXPECT_EQ(regs->pnlNav()->parentWidget(), &navPage);

    // Offered again also when the entry screen closes while another screen is current.
    regs->Action(QStringLiteral("MaintNew"))->trigger();
    EXPECT_FALSE(hub.ActionEnabled(QStringLiteral("actShowRegList")));
    // Destroyed directly, without going back to the list first, so the list is offered again
    // because the entry screen is gone and not because the list was activated.
    delete hub.Form(QStringLiteral("actShowRegEntry"));
    EXPECT_TRUE(hub.ActionEnabled(QStringLiteral("actShowRegList")));
    // Off and on for the first entry screen, off and on for the second. A repeated announcement of
    // the same state would raise the number.
    EXPECT_EQ(told.size(), 4);
}

TEST_F(RegtListTest, ThePrintMenuChecksEachDeal)
{
    Add({"A1", "T", "NR", "NR", {}, {}});
    Add({"A2", "I", "N", "TR1", {}, {}});
    Add({"A3", "T", "N", "TR1", {}, {}});
    Open();
    Select({QStringLiteral("A1"), QStringLiteral("A2")});
    // With two deals selected the card is refused before any status is looked at, so no report is
    // requested.
    svc.QueueAnswer(mrOk, QStringLiteral("one at a time"));
    list->PrintRegCard();
    EXPECT_TRUE(reports.calls.empty());

    list->Grid()->clearSelection();
    Select({QStringLiteral("A1")});
    list->PrintRegCard();
    ASSERT_EQ(reports.calls.size(), 1u);
    // A1 has the deal code NR, and that selects this form of the card.
    EXPECT_EQ(reports.calls.back().type, rtpITCertificate);
    EXPECT_EQ(reports.calls.back().host, nullptr) << "the preview docked inside the list";
    EXPECT_EQ(reports.calls.back().keys, QStringList{QStringLiteral("A1")});

    list->Grid()->clearSelection();
    Select({QStringLiteral("A2")});
    // A2 is incomplete, so a message takes the place of the report and the count of calls stays at
    // one.
    svc.QueueAnswer(mrOk, QStringLiteral("COMPLETE status"));
    list->PrintRegCard();
    EXPECT_EQ(reports.calls.size(), 1u);

    // MV-1005: only the complete deals of the selection, whichever row is current.
    list->Grid()->clearSelection();
    // The incomplete A2 stands in the middle; the keys come out as A3 and A1, so it is dropped
    // without a message and the others keep their selection order.
    Select({QStringLiteral("A3"), QStringLiteral("A2"), QStringLiteral("A1")});
    list->PrintMV1005();
    ASSERT_EQ(reports.calls.size(), 2u);
    EXPECT_EQ(reports.calls.back().type, rptMV_1005);
    EXPECT_EQ(reports.calls.back().keys, (QStringList{QStringLiteral("A3"), QStringLiteral("A1")}));

    Select({QStringLiteral("A2"), QStringLiteral("A3")});
    // This way of printing does not ask for completeness: the incomplete A2 is passed on along
    // with A3. Afterwards the selection is empty.
    list->PrintSelected(rtpPullTicket);
    EXPECT_EQ(reports.calls.back().keys, (QStringList{QStringLiteral("A2"), QStringLiteral("A3")}));
    EXPECT_TRUE(list->Grid()->SelectedRowsInOrder().isEmpty());
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'\n').toStdString();
}

TEST_F(RegtListTest, DealsPastTheirDeadlineAreRedUntilComplete)
{
    // Each of the other three differs from A1 in one point: A2 is complete, A3 has its deadline
    // tomorrow, and A4 has no purchase date. A4 shows that a passed deadline alone does not colour
    // a row.
    Add({"A1", "I", "N", "TR1", kToday.addDays(-10), kToday.addDays(-1)});
    Add({"A2", "T", "N", "TR1", kToday.addDays(-10), kToday.addDays(-1)});
    Add({"A3", "I", "N", "TR1", kToday.addDays(-10), kToday.addDays(1)});
    Add({"A4", "I", "N", "TR1", {}, kToday.addDays(-1)});
    Open();
    TListGridModel* model = list->Grid()->GridModel();
    // Called for its side effect: it loads the rows so that their cells can be asked for.
    Shown();
    const bool red[] = {true, false, false, false};
    // Checks whether a text colour is given at all, not which one; a row without one keeps the
    // default.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(model->data(model->index(row, 0), Qt::ForegroundRole).isValid(), red[row]) << row;
}

// A clock that counts how often the date is read.
class CountingClock final : public kyx::Clock
{
public:
    explicit CountingClock(const QDateTime& at) : m_at(at) {}
    QDateTime Now() const override
    {
        // Now() is const, so the counter has to be mutable to be raised here.
        ++reads;
        return m_at;
    }
    // Moves the clock without resetting the counter.
    void Set(const QDateTime& at) { m_at = at; }
    mutable int reads = 0;

private:
    QDateTime m_at;
};

// The grid weighs each deal's deadline against the date read once for the rows it reads together, not once a row;
// a read after midnight weighs them against the new day.
TEST_F(RegtListTest, TheDeadlineColourReadsTheDateOncePerReadOfRows)
{
    // One second before midnight, so that a small step is enough to reach the next day.
    CountingClock counting(QDateTime(kToday, QTime(23, 59, 59)));
    // Takes over from the fixture's fixed clock until the end of the test. The clock it refers to
    // is declared first and so is destroyed after it.
    const kyx::ClockOverride useCounting(counting);
    constexpr int kDeals = 40;
    for (int i = 0; i < kDeals; ++i) {
        // Kept in a variable because the deal stores a bare pointer: the bytes must still exist
        // when Add reads them. Counting from 100 gives control numbers of equal length, D100 to
        // D139.
        const QByteArray control = QByteArray("D") + QByteArray::number(100 + i);
        Add({control.constData(), "I", "N", "TR1", kToday.addDays(-10), kToday.addDays(1)});
    }
    Open();
    TListGridModel* model = list->Grid()->GridModel();
    EXPECT_EQ(Shown().size(), kDeals);
    EXPECT_GE(counting.reads, 1);
    // A few reads are allowed because the rows may be fetched in several portions. One read per
    // row would come to 40.
    EXPECT_LE(counting.reads, 3);
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::ForegroundRole).isValid());
    // Two seconds later it is the next day, which is the very date of the deadlines. The rows are
    // expected to turn red then, so the day of the deadline itself already counts as too late.
    counting.Set(QDateTime(kToday.addDays(1), QTime(0, 0, 1)));
    // The new date takes effect when rows are read again, so the model has to be reloaded; the
    // first and last row stand for the whole list.
    model->Reload();
    for (int row : {0, kDeals - 1})
        EXPECT_TRUE(model->data(model->index(row, 0), Qt::ForegroundRole).isValid()) << row;
}

TEST_F(RegtListTest, AnImportRequestRunsTheImportAndReportsTheCount)
{
    Open();
    // Starts at -1, a value the import cannot report here, so a report that never came would show.
    int imported = 0, reported = -1;
    // The four functions are the steps of an import: may it run, fetch the files, refresh and
    // count, and report. The count of 3 returned by the third has to arrive in the fourth.
    TImportRoads roads;
    roads.canProcess = [] { return true; };
    roads.importFiles = [&](bool xml) {
        EXPECT_FALSE(xml);
        // The flag is already up while the files are fetched; it is what turns away the second
        // request sent from inside this step.
        EXPECT_TRUE(list->ImportingDeals());
        ++imported;
        // The import lets events through: a second request meanwhile starts nothing.
        SendWindowMessage(list.get(), WM_IMPORTDEALS);
    };
    roads.refreshAndValidate = [] { return 3; };
    roads.reportCount = [&](int count) { reported = count; };
    list->SetImport(TListImportSettings{}, std::move(roads));
    SendWindowMessage(list.get(), WM_IMPORTDEALS);
    // One import in spite of two requests, so the nested one was dropped and not kept for later.
    EXPECT_EQ(imported, 1);
    EXPECT_EQ(reported, 3);
    // Lowered again at the end; if it stayed up, every later request would be turned away.
    EXPECT_FALSE(list->ImportingDeals());
}

// The inquiry list polls for deals with the same timer; no poll starts an import while a host exchange is open.
class PollingList : public TfrmRegtList
{
public:
    using TfrmRegtList::TfrmRegtList;
    // The polling switch is set from a derived class, so this small subclass opens it to the test.
    void StartPolling() { PollsImport = true; }
};

TEST_F(RegtListTest, ThePollSkipsItsTurnWhileAHostExchangeIsOpen)
{
    auto polling = std::make_unique<PollingList>(*process, nullptr, nullptr, dir.path());
    polling->StartPolling();
    int imported = 0;
    TImportRoads roads;
    roads.canProcess = [] { return true; };
    roads.importFiles = [&](bool) { ++imported; };
    TListImportSettings settings;
    // Set before SetImport, which receives the settings and has the timer running afterwards.
    settings.useSystemTray = true; // the timer runs
    polling->SetImport(settings, std::move(roads));
    QTimer& poll = *polling->tmImport();
    EXPECT_EQ(poll.interval(), 1000);
    {
        // The exchange counts as open for as long as this object lives, so the end of the block
        // closes it.
        kyx::TExchangeScope exchange;
        ASSERT_TRUE(kyxtest::Tick(poll));
        // A second tick shows that a skipped turn does not stop the timer.
        ASSERT_TRUE(kyxtest::Tick(poll)); // it keeps polling
        EXPECT_EQ(imported, 0);
    }
    // The same timer, with the exchange closed: the next turn runs the import without anything
    // being started again.
    ASSERT_TRUE(kyxtest::Tick(poll));
    EXPECT_EQ(imported, 1);
}

// Ctrl+F4 in the main window is the list's Exit: the list and its MDI window close, the key claimed once.
TEST_F(RegtListTest, CtrlF4ClosesTheListInsideTheMainWindow)
{
    Open();
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    // The window added below becomes the owner, so the fixture must let go; otherwise the form
    // would be deleted twice.
    TfrmRegtList* form = list.release(); // from here on its window owns it
    QPointer<QWidget> screen = form;
    // These guarded pointers turn null when their objects are destroyed, which lets the checks
    // below look at windows that may be gone.
    QPointer<QMdiSubWindow> window = area->addSubWindow(form);
    window->showMaximized();
    // Called once the form is inside its MDI window, since there is no window to adopt before
    // that.
    form->AdoptSubWindow();
    main.show();
    // The key goes to the application's focus widget, and there is none until a window is active.
    QApplication::setActiveWindow(&main);
    guitest::Focus(form->Grid());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    // Closing may finish in later events, and deferred deletions are not carried out by
    // processEvents here, so they are sent explicitly. The limit of 20 rounds keeps a window that
    // stays from hanging the test.
    for (int i = 0; i < 20 && window != nullptr; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(screen == nullptr || !screen->isVisible()) << "the list is still open";
    EXPECT_TRUE(window == nullptr) << "its MDI window stayed";
    // Does nothing when the window is already gone. If it stayed, it is removed here before the
    // main window is taken down.
    delete window.data();
}

// The search by name shows exactly the deals whose name holds the text typed, whatever the text: letter case,
// one or two letters, quotes, % and _, letters beyond ASCII; and a deal renamed or deleted while the list is open.
TEST_F(RegtListTest, TheSearchByNameShowsTheDealsWhoseNameHoldsTheText)
{
    // Chosen in pairs and special cases: N1 and N2 differ in letter case alone, N4 and N5 hold the
    // characters that are wildcards in an SQL LIKE, and N3 and N7 hold quotes.
    const char* names[][2] = {{"N1", "SMITH JOHN"}, {"N2", "smith john"},    {"N3", "O'NEIL MARY"},
                              {"N4", "100% COTTON"}, {"N5", "A_B TRUST"},    {"N6", "MÜLLER KG"},
                              {"N7", "SMITHSON \"AL\""}, {"N8", "JONES"}};
    for (const auto& n : names)
        session.ExecSQL(QStringLiteral("insert into \"Regt\" (Control, TransactionStatus, NameDesc) values (?1, 'I', ?2)"),
                        {QString::fromLatin1(n[0]), QString::fromUtf8(n[1])}, Session::dbCompany);
    WritePrefs({QStringLiteral("Control=80;;Control #;;F"), QStringLiteral("NameDesc=180;;Name;;F")});
    Open();
    list->cbSearchFields()->setCurrentIndex(1); // "Name"
    // The match is exact in case: SMITH leaves out N2, and smith finds nothing else. As wildcards,
    // % would bring up all the names and _B would also find the B that follows another letter;
    // here they find N4 and N5 alone. \"H J\" runs across the blank in SMITH JOHN.
    const struct {
        const char* text;
        QStringList shown;
    } cases[] = {{"SMITH", {"N1", "N7"}}, {"smith", {"N2"}},       {"MI", {"N1", "N7"}}, {"S", {"N1", "N5", "N7", "N8"}},
                 {"O'N", {"N3"}},         {"0% C", {"N4"}},        {"%", {"N4"}},        {"_B", {"N5"}},
                 {"ÜLL", {"N6"}},         {"üll", {}},             {"\"AL\"", {"N7"}},   {"H J", {"N1"}},
                 {"ZZZ", {}}};
    for (const auto& c : cases) {
        list->edtGenericFilterTerm()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(Shown(), c.shown) << c.text;
    }
    // Both changes go straight to the database without telling the open list, so the next search
    // has to work from current data and not from names gathered earlier.
    session.ExecSQL(QStringLiteral("update Regt set NameDesc = 'JONES SMITH' where Control = 'N1'"), {},
                    Session::dbCompany);
    session.ExecSQL(QStringLiteral("delete from Regt where Control = 'N7'"), {}, Session::dbCompany);
    list->edtGenericFilterTerm()->setText(QStringLiteral("JONES"));
    // N1 is found under its new name, in its old place before N8.
    EXPECT_EQ(Shown(), (QStringList{"N1", "N8"}));
    list->edtGenericFilterTerm()->setText(QStringLiteral("SMITH"));
    // N7 also held SMITH, so it would appear here if the deleted row were still known to the
    // search.
    EXPECT_EQ(Shown(), QStringList{"N1"});
}

// The list's query outlives the screen: a list opened again shows every current deal under "ALL", whatever the
// screen closed before filtered or viewed.
TEST_F(RegtListTest, AListOpenedAgainShowsEveryCurrentDealWhateverTheLastOneShowed)
{
    Add({"A1", "I", "N", "TR1", {}, {}});
    Add({"B1", "T", "N", "TR1", {}, {}});
    Add({"B2", "N", "N", "TR1", {}, {}});
    Add({"P1", "T", "N", "TR1", {}, {}}, QStringLiteral("RegtPg"));
    // Each entry leaves the shared query in a different state: two with a status condition, one
    // turned to the archive table.
    const std::pair<const char*, std::function<void(TfrmRegtList&)>> lastViews[] = {
        {"Incomplete", [](TfrmRegtList& l) { l.ChooseStatusFilter(1); }},
        {"Complete", [](TfrmRegtList& l) { l.ChooseStatusFilter(2); }},
        {"Archive", [](TfrmRegtList& l) { l.ViewButton(1)->click(); }},
    };
    for (const auto& [name, show] : lastViews) {
        Open();
        show(*list);
        // Destroys the screen while the query stays with the process, so whatever the screen left
        // on it is still there when the next one opens.
        list.reset();
        Open();
        EXPECT_EQ(list->StatusFilterChoice(), 0) << name;
        QStringList shown = Shown();
        // Sorted because the order of the rows is not the question here, just which deals are
        // present.
        shown.sort();
        // B2, with status N, shows that no status condition is left, and the absence of P1 shows
        // that the list is back on the current deals.
        EXPECT_EQ(shown, (QStringList{QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("B2")})) << name;
        list.reset();
    }
}
