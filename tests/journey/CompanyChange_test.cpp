// The clerk of two dealerships on one workstation: a deal keyed in the first company, a second company set up
// in the company screen, then "Change User/Company" to it. There the new-transaction dialog judges control
// numbers by the second company's deals (a number only the first company used is free, a number the second
// company has archived is taken), the deal typed is stored in the second company's tables, and an inquiry is
// keyed, sent and archived there; the deal templates offered are its own. Changing back shows the first
// company's deal again, untouched, and judges numbers and offers templates by the first company's data again.
#include "JourneyDeal.h"

#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <iostream>

namespace
{

using namespace journey;

const QString kSecondCompany = QStringLiteral("SECOND STREET AUTO");
const QString kSharedControl = QStringLiteral("10000001");   // keyed in both companies
const QString kArchivedControl = QStringLiteral("10000077"); // archived in the second company only
const QString kSecondTemplate = QStringLiteral("SECOND LOT NEW PLATE");
const QString kReference = QStringLiteral("I0000042");
const QString kVinCompanyChange = QStringLiteral("1HGCM82633A004352"); // a vehicle the host knows

// The company's own database (file name as the journeys' row readers take it), found by its folder's name.
QString CompanyDatabase(Workstation& ws, int id)
{
    const QString name = QStringLiteral("Company %1").arg(id);
    QStringList todo{ws.DataRoot()};
    while (!todo.isEmpty()) {
        const QDir dir(todo.takeFirst());
        for (const QFileInfo& f : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (f.fileName().compare(name, Qt::CaseInsensitive) == 0)
                return QDir(f.filePath()).filePath(kyx::db::Session::DatabaseFileName);
            todo << f.filePath();
        }
    }
    return {};
}

QList<QVariantMap> Deals(const QString& database)
{
    return Rows(database, QStringLiteral("SELECT Control, Own1FirstName, Own1LastName FROM Regt ORDER BY Control"));
}

QList<QVariantMap> Inquiries(const QString& database, const QString& table)
{
    return Rows(database, QStringLiteral("SELECT Reference, VINReq FROM %1").arg(table));
}

int CompanyId(Workstation& ws, const QString& name)
{
    for (const QVariantMap& row : Rows(ws.DatabaseWith(QStringLiteral("Company")),
                                       QStringLiteral("SELECT Id, Name1 FROM Company")))
        if (row.value(QStringLiteral("Name1")).toString().trimmed() == name)
            return row.value(QStringLiteral("Id")).toInt();
    return 0;
}

// The second company, made as the clerk makes one: the company screen, Ctrl+N, its fields, Ctrl+S.
void AddSecondCompany(TfrmParent& main)
{
    QWidget* form = OpenFromMenu(main, QStringLiteral("Companies"), QStringLiteral("frmCompanyMaintenance"));
    ASSERT_NE(form, nullptr) << "the company screen did not open";
    auto* grid = form->findChild<QTableView*>(QStringLiteral("gridPickList"));
    Focus(grid);
    Key(grid, Qt::Key_N, Qt::ControlModifier);
    const auto edit = [&](const char* name) { return form->findChild<QLineEdit*>(QLatin1String(name)); };
    Type(edit("edtName"), kSecondCompany.toLower());
    Type(edit("edtXOQCode"), QStringLiteral("DEMO02")); // the host's second demo dealer
    Type(edit("edtAddress1"), QStringLiteral("12 main st"));
    Type(edit("edtPhone"), QStringLiteral("7175550100"));
    Key(edit("edtName"), Qt::Key_S, Qt::ControlModifier);
    WaitForRest();
    QPointer<QWidget> screen = form;
    Key(grid, Qt::Key_F4, Qt::ControlModifier);
    WaitFor([&] { return screen == nullptr || !screen->isVisible(); }, 3000);
}

QString ActiveCompany(TfrmParent& main)
{
    TCustomKYXApplication* app = main.KyxCore().Application();
    return app != nullptr && app->HasCompany() ? app->GetCompany()->Name().trimmed() : QString();
}

// "Change User/Company" from the File menu, the log-on answered with the company chosen from its list.
void ChangeCompany(Workstation& ws, TfrmParent& main, const QString& company, const QString& user)
{
    ws.Modals().Expect(QStringLiteral("dlgLogin"), {}, [company, user](QWidget* w) {
        Choose(w->findChild<QComboBox*>(QStringLiteral("cbxCompany")), company);
        Type(w->findChild<QLineEdit*>(QStringLiteral("edtUserID")), user, false);
        Type(w->findChild<QLineEdit*>(QStringLiteral("edtPassword")), QStringLiteral("demo"), false);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QAction* change = MenuItem(main, QStringLiteral("Change User/Company"));
    ASSERT_NE(change, nullptr);
    change->trigger();
    WaitForRest([&main, company] { return ActiveCompany(main) == company; });
}

// The company the running program's application object (which its main window holds) has open.
// What the new-transaction dialog offers for a control number: whether Done may be pressed; Done is pressed
// when it may (the entry screen opens), else the dialog is cancelled.
struct Offer {
    bool seen = false;
    bool doneEnabled = false;
    QStringList templates; // the deal templates the dialog offers
    bool onlyLook = false;  // cancelled even when Done may be pressed
};

QWidget* NewDealIn(Workstation& ws, DealDesk& desk, const QString& control, Offer& offer)
{
    QWidget* list = desk.OpenList();
    if (list == nullptr) {
        ADD_FAILURE() << "the registration list did not open";
        return nullptr;
    }
    ws.Modals().Expect(QStringLiteral("frmNewTransaction"), {}, [control, &offer](QWidget* w) {
        Type(w->findChild<QWidget*>(QStringLiteral("edtControlNumber")), control);
        ChooseRadio(w, QStringLiteral("2 Step Title and Registration"));
        if (auto* templates = w->findChild<QComboBox*>(QStringLiteral("cmbTemplate")))
            for (int i = 0; i < templates->count(); ++i)
                offer.templates << templates->itemText(i);
        auto* done = w->findChild<QAbstractButton*>(QStringLiteral("btnDone"));
        offer.seen = true;
        offer.doneEnabled = done != nullptr && done->isEnabled();
        Click(offer.doneEnabled && !offer.onlyLook ? done : w->findChild<QAbstractButton*>(QStringLiteral("btnCancel")));
    });
    Focus(list);
    Key(list, Qt::Key_N, Qt::AltModifier);
    if (!WaitFor([&] { return offer.seen; }, 10000))
        return nullptr;
    return offer.doneEnabled && !offer.onlyLook ? WaitFind(QStringLiteral("frmRegtEntry"), 10000) : nullptr;
}

// The names the registration list shows, top to bottom.
QStringList ListedNames(DealDesk& desk)
{
    QStringList names;
    QWidget* list = desk.OpenList();
    auto* grid = list != nullptr ? list->findChild<QTableView*>(QStringLiteral("gridPickList")) : nullptr;
    if (grid == nullptr)
        return {QStringLiteral("(no list)")};
    const QAbstractItemModel* m = grid->model();
    WaitFor([m] { return m->rowCount() > 0; }, 3000);
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QLatin1String("Name"))
            for (int r = 0; r < m->rowCount(); ++r)
                names << m->index(r, c).data().toString().simplified();
    return names;
}

QString OwnerShown(QWidget* entry, const char* control)
{
    DealDesk::Page(entry, QStringLiteral("Owner"));
    auto* w = entry->findChild<QWidget*>(QLatin1String(control));
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text().trimmed();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText().trimmed();
    return {};
}

// Closes the screen, if it is still open, with its Exit command.
void CloseScreen(const QPointer<QWidget>& screen)
{
    if (screen == nullptr)
        return;
    QPointer<QWidget> watched = screen;
    if (auto* exit = screen->findChild<QAction*>(QStringLiteral("MaintExit")))
        exit->trigger();
    else
        screen->close();
    WaitFor([&] { return watched == nullptr || !watched->isVisible(); }, 5000);
}

// The inquiry keyed from the inquiry list, saved and sent as in the title-inquiry journey.
void KeyAndSendInquiry(Workstation& ws, TfrmParent& main, const QString& database)
{
    OpenFromNavigation(main, QStringLiteral("Inquiry List"));
    QPointer<QWidget> list = WaitFind(QStringLiteral("frmInquList"), 10000);
    ASSERT_NE(list, nullptr) << "the inquiry list did not open";
    ws.Modals().Expect(QStringLiteral("dlgControlNumber"), {}, [](QWidget* w) {
        Type(w->findChild<QWidget*>(QStringLiteral("edtControlNo")), kReference, false);
        Click(w->findChild<QAbstractButton*>(QStringLiteral("btnDone")));
    });
    Focus(list);
    Key(list, Qt::Key_N, Qt::AltModifier);
    QPointer<QWidget> entry = WaitFind(QStringLiteral("frmInquEntry"), 10000);
    ASSERT_NE(entry, nullptr) << "the inquiry screen did not open";
    Type(entry->findChild<QWidget*>(QStringLiteral("edtVIN")), kVinCompanyChange);
    entry->findChild<QAction*>(QStringLiteral("MaintSave"))->trigger();
    EXPECT_TRUE(WaitFor([&] { return !Inquiries(database, QStringLiteral("Inquiry")).isEmpty(); }, 5000))
        << "the inquiry was not stored in the company's own table";
    auto* form = dynamic_cast<TCustomEntryForm*>(entry.data());
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->clbControls()->count(), 1);
    form->clbControls()->item(0)->setCheckState(Qt::Checked);
    entry->findChild<QAction*>(QStringLiteral("MaintTransmit"))->trigger();
    EXPECT_TRUE(WaitFor([&] { return !Inquiries(database, QStringLiteral("InquiryArch")).isEmpty(); }, 20000))
        << "the host's answer was not archived in the company's own table";
    WaitForRest();
    CloseScreen(entry);
    CloseScreen(list);
}

// How many rows of the inquiry list's archive view show the journey's inquiry.
int ArchivedInquiries(TfrmParent& main)
{
    OpenFromNavigation(main, QStringLiteral("Inquiry List"));
    QPointer<QWidget> list = WaitFind(QStringLiteral("frmInquList"), 10000);
    if (list == nullptr)
        return -1;
    // The view buttons sit on the navigation panel, which the active list lends to the main window; the
    // registration list behind it keeps its own.
    for (QRadioButton* view : main.findChildren<QRadioButton*>()) {
        bool registration = false;
        for (QObject* up = view; up != nullptr && !registration; up = up->parent())
            registration = up->objectName() == QLatin1String("frmRegtList");
        if (!registration && view->isVisible() && view->text() == QLatin1String("Archive"))
            Click(view);
    }
    int found = 0;
    auto* grid = list->findChild<QTableView*>(QStringLiteral("gridPickList"));
    const auto count = [&] {
        found = 0;
        for (int r = 0; grid != nullptr && r < grid->model()->rowCount(); ++r)
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                found += grid->model()->index(r, c).data().toString().trimmed() == kReference ? 1 : 0;
        return found > 0;
    };
    WaitFor(count, 3000);
    std::cout << "Inquiry archive of " << ActiveCompany(main).toStdString() << ": " << grid->model()->rowCount() << " rows"
              << std::endl;
    CloseScreen(list);
    return found;
}

TEST(CompanyChange, DealAndInquiryKeptInTheCompanyChangedToAndTheFirstShownAgain)
{
    Workstation ws;
    QString firstDb, secondDb, firstName, activeAfterChange, activeAfterReturn;
    Offer archivedOffer, sharedOffer, backOffer;
    QString ownerOnNewDeal;
    QStringList listedInSecond, listedAfterReturn;
    int archiveInSecond = -1, archiveAfterReturn = -1;
    const int code = ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect({}, QStringLiteral("information for future use?"), Press(QStringLiteral("No")), -1);
        firstName = ActiveCompany(main);
        DealDesk desk(ws, main);
        QPointer<QWidget> entry = desk.EnterDeal(kSharedControl);
        ASSERT_NE(entry, nullptr);
        CloseScreen(entry);
        AddSecondCompany(main);
        const int secondId = CompanyId(ws, kSecondCompany);
        ASSERT_GT(secondId, 0) << "the second company was not stored";
        firstDb = CompanyDatabase(ws, CompanyId(ws, firstName));
        ASSERT_FALSE(firstDb.isEmpty());

        ChangeCompany(ws, main, kSecondCompany, QStringLiteral("CLERK2"));
        activeAfterChange = ActiveCompany(main);
        ASSERT_EQ(activeAfterChange, kSecondCompany) << "the company did not change";
        secondDb = CompanyDatabase(ws, secondId);
        ASSERT_FALSE(secondDb.isEmpty()) << "the second company has no folder of its own";
        ASSERT_NE(secondDb, firstDb);
        {
            // The second company's history: a deal it processed long ago, kept in its archive, and a deal
            // template of its own.
            kyx::db::Session session(QStringLiteral("journey-writer"));
            session.OpenDatabase(QStringLiteral("journey"), QFileInfo(secondDb).absolutePath());
            session.ExecSQL(QStringLiteral("insert into RegtPg (Id, Control, TransactionStatus, Own1LastName) "
                                           "values (1, ?, 'T', 'ARCHIVED')"),
                            {kArchivedControl}, QStringLiteral("journey"));
            session.ExecSQL(QStringLiteral("insert into Defaults (Id, DefaultName, PlateTagCode) values (100, ?, 'N')"),
                            {kSecondTemplate}, QStringLiteral("journey"));
        }

        // Judged by the second company's deals: its archived number is taken...
        EXPECT_EQ(NewDealIn(ws, desk, kArchivedControl, archivedOffer), nullptr);
        // ...and the number only the first company used is free: a new, empty deal.
        entry = NewDealIn(ws, desk, kSharedControl, sharedOffer);
        ASSERT_NE(entry, nullptr) << "the control number used by the first company was refused";
        ownerOnNewDeal = OwnerShown(entry, "cbOwner1LName");
        QList<Typed> deal = TheDeal();
        for (Typed& t : deal)
            if (QLatin1String(t.control) == QLatin1String("edtOwner1FName"))
                t.keys = t.stored = "ZOE";
            else if (QLatin1String(t.control) == QLatin1String("cbOwner1LName"))
                t.keys = t.stored = "ABBOTT";
        DealDesk::TypeDeal(entry, deal);
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S, [&] { return !Deals(secondDb).isEmpty(); });
        EXPECT_TRUE(DealDesk::EngineErrors(entry).isEmpty()) << DealDesk::EngineErrors(entry).join(u'|').toStdString();
        CloseScreen(entry);

        listedInSecond = ListedNames(desk);

        KeyAndSendInquiry(ws, main, secondDb);
        archiveInSecond = ArchivedInquiries(main);

        ChangeCompany(ws, main, firstName, QStringLiteral("CLERK1"));
        activeAfterReturn = ActiveCompany(main);
        listedAfterReturn = ListedNames(desk);
        // The number the second company archived is free here, and only the first company's templates are
        // offered: the dialog is cancelled.
        backOffer.onlyLook = true;
        NewDealIn(ws, desk, kArchivedControl, backOffer);
        archiveAfterReturn = ArchivedInquiries(main);
    });
    EXPECT_EQ(code, TProgramBlock::kExitOk);
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    EXPECT_EQ(activeAfterChange, kSecondCompany);
    EXPECT_EQ(activeAfterReturn, firstName);

    EXPECT_TRUE(archivedOffer.seen);
    EXPECT_FALSE(archivedOffer.doneEnabled) << "a control number the second company archived was offered";
    EXPECT_TRUE(sharedOffer.doneEnabled);
    EXPECT_TRUE(sharedOffer.templates.contains(kSecondTemplate)) << sharedOffer.templates.join(u'|').toStdString();
    EXPECT_TRUE(backOffer.doneEnabled) << "a number only the second company archived was refused in the first";
    EXPECT_FALSE(backOffer.templates.contains(kSecondTemplate)) << "the second company's template offered in the first";
    EXPECT_EQ(ownerOnNewDeal, QString()) << "the first company's deal was opened in the second company";

    const QList<QVariantMap> first = Deals(firstDb), second = Deals(secondDb);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].value("Control").toString(), kSharedControl);
    EXPECT_EQ(first[0].value("Own1LastName").toString(), QStringLiteral("CLERKSON"));
    ASSERT_EQ(second.size(), 1) << "the deal keyed in the second company is not in its tables";
    EXPECT_EQ(second[0].value("Control").toString(), kSharedControl);
    EXPECT_EQ(second[0].value("Own1FirstName").toString(), QStringLiteral("ZOE"));
    EXPECT_EQ(second[0].value("Own1LastName").toString(), QStringLiteral("ABBOTT"));

    EXPECT_EQ(archiveInSecond, 1) << "the second company's inquiry list does not show its answered inquiry";
    EXPECT_EQ(archiveAfterReturn, 0) << "the first company's inquiry list shows the second company's inquiry";
    EXPECT_TRUE(Inquiries(firstDb, QStringLiteral("Inquiry")).isEmpty());
    EXPECT_TRUE(Inquiries(firstDb, QStringLiteral("InquiryArch")).isEmpty()) << "the inquiry ran in the first company";
    const QList<QVariantMap> archived = Inquiries(secondDb, QStringLiteral("InquiryArch"));
    ASSERT_EQ(archived.size(), 1);
    EXPECT_EQ(archived[0].value("VINReq").toString(), kVinCompanyChange);

    ASSERT_EQ(listedInSecond.size(), 1) << listedInSecond.join(u'|').toStdString();
    EXPECT_TRUE(listedInSecond[0].contains(QStringLiteral("ABBOTT"))) << listedInSecond[0].toStdString();
    ASSERT_EQ(listedAfterReturn.size(), 1) << listedAfterReturn.join(u'|').toStdString();
    EXPECT_TRUE(listedAfterReturn[0].contains(QStringLiteral("CLERKSON"))) << "back in the first company its deal is not shown";
}

// The workstation's ADP web-suite import serves every company on it: the clerk checks it in Options in the first
// company, changes to the second company and gets deals there too; the recovery window opens in both companies,
// not only in the one whose Options were saved.
TEST(CompanyChange, TheWebSuiteImportChosenInOneCompanyRecoversInTheSecondToo)
{
    Workstation ws;
    const QString folder = ws.Scratch(QStringLiteral("dms"));
    QDir().mkpath(folder);
    QDir().mkpath(ws.DataRoot());
    {
        QFile ini(ws.DataRoot() + QStringLiteral("/XOCONFIG.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[APPLICATION]\r\nImportExtension=ADP\r\nImportDir=" + folder.toLocal8Bit() + "/\r\n");
    }
    QStringList recoveredIn;
    const int code = ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect(QStringLiteral("frmOptions"), {}, [](QWidget* w) {
            Click(w->findChild<QCheckBox*>(QStringLiteral("chkADPWebSuite")));
            Click(w->findChild<QPushButton*>(QStringLiteral("btnOK")));
        });
        main.findChild<QAction*>(QStringLiteral("actOptions"))->trigger();
        WaitForRest();
        AddSecondCompany(main);
        ws.Modals().Expect(QStringLiteral("dlgAWSRecover"), {}, [&recoveredIn, &main](QWidget* w) {
            recoveredIn << ActiveCompany(main);
            Click(w->findChild<QWidget*>(QStringLiteral("ExitBtn")));
        }, 2);
        ws.Modals().Expect({}, {}, Press(QStringLiteral("OK")), -1);
        const auto getDeals = [&] {
            DealDesk desk(ws, main);
            QWidget* list = desk.OpenList();
            ASSERT_NE(list, nullptr);
            const qsizetype recoveredBefore = recoveredIn.size();
            list->findChild<QAction*>(QStringLiteral("actImport"))->trigger();
            WaitForRest([&] { return recoveredIn.size() > recoveredBefore; });
            main.MdiArea()->closeAllSubWindows();
            WaitForRest([&] { return main.MdiArea()->subWindowList().isEmpty(); });
        };
        const QString first = ActiveCompany(main);
        getDeals();
        ChangeCompany(ws, main, kSecondCompany, QStringLiteral("CLERK2"));
        ASSERT_EQ(ActiveCompany(main), kSecondCompany);
        getDeals();
        EXPECT_EQ(recoveredIn.join(u'|').toStdString(), (first + u'|' + kSecondCompany).toStdString())
            << "the recovery window opens in the companies it was got in";
    });
    EXPECT_EQ(code, TProgramBlock::kExitOk);
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
}

} // namespace
