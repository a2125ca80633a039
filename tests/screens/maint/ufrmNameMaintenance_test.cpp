// The owner, lienholder and insurance-company screens over the shipped table layouts: two workstations adding
// owners at once, favourites over several selected rows and their colours, the lienholder's enabling and
// private new rows, the salvage fields by company type, and a new insurance company stored.
#include "screens/maint/ufrmInsMaint.h"
#include "screens/maint/ufrmLienMaintenance.h"
#include "screens/maint/ufrmOwnerMaintenance.h"

#include "Lib/ddv/DDVFixture.h"
#include "screens/maint/ufrmNameMaintenanceRules.h"
#include "support/FieldCsvDictionary.h"
#include "framework/gui/cKyxGrid.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "support/GuiTestSupport.h"

#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using kyx::db::Session;
using ddvtest::Workstation;

namespace
{

// The screens are opened as real windows and driven by actions and typed keys, with results read
// from the tables and from the pixels of the grid. The fixture rebuilds the three tables from the
// shipped field list before its workstation opens them. Open hands out references while the
// screens vector owns the windows, so several can be open at once, even on different workstations.
// The vector has to be cleared before a workstation goes whose module one of its screens uses.
class NameScreens : public ::testing::Test, public ddvtest::DataRoot
{
protected:
    NameScreens()
    {
        // The three tables as the shipped dictionary lays them out.
        kyx::db::Session setup(QStringLiteral("names-setup"));
        // A session of its own rebuilds the tables and ends with the constructor, so the
        // workstation made below finds them already in their new layout.
        setup.OpenDatabase(Session::dbData, state.data);
        const TDDDictionary dictionary =
            kyxtest::dictionaryFromFieldCsv(DDReadCsvFile(kyxtest::programDir() + QStringLiteral("/ddFields.csv")));
        for (const char* table : {"Owner", "Lien", "InsCo"}) {
            const QString name = QString::fromLatin1(table);
            kyx::db::DropTable(setup, Session::dbData, name + ".db");
            const TDDTableLayout layout = dictionary.Layout(name, QString());
            kyx::db::CreateTable(setup, Session::dbData, name + ".db", layout.Fields, layout.Indexes);
        }
        ws = std::make_unique<Workstation>("names-a", state);
        TDialogService::Instance().SetMode(TDialogService::Mode::Scripted);
    }
    ~NameScreens() override
    {
        // Each screen was built on a module, so the windows go before the fixture's workstation.
        screens.clear();
        ws.reset();
    }
    template <class Screen> Screen& Open(TdmDDV& dm)
    {
        auto screen = std::make_unique<Screen>(dm);
        Screen& s = *screen;
        s.SetPrefsFile(dir.file("userprefs.ini"));
        s.AfterConstruction();
        s.resize(900, 600);
        s.show();
        s.activateWindow();
        // This is an EXPECT because an ASSERT would return without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&s));
        // Moving the pointer into the vector does not move the window, so s stays valid until the
        // vector is cleared.
        screens.push_back(std::move(screen));
        return s;
    }
    void Exec(const QString& sql) { ws->session.ExecSQL(sql, {}, Session::dbData); }
    QString Text(const QString& sql) { return ws->session.SelectValue(sql, {}, Session::dbData).toString(); }
    static void SelectRows(TCustomDataEntryForm& s, const QList<int>& rows)
    {
        s.gridPickList->clearSelection();
        for (int row : rows)
            s.gridPickList->selectionModel()->select(s.gridPickList->model()->index(row, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static QColor CellColour(TCustomDataEntryForm& s, int row)
    {
        // A selected row is painted in the selection colour, so the selection is cleared and the
        // pending repaint delivered first. Callers lose their selection and have to select again
        // before the next action.
        s.gridPickList->clearSelection();
        guitest::DeliverPosted();
        const QImage image = s.gridPickList->viewport()->grab().toImage();
        const QRect cell = s.gridPickList->visualRect(s.gridPickList->model()->index(row, 0));
        // The pixel lies two in from the left edge at half height, to catch the background and not
        // the text.
        return image.pixelColor(cell.left() + 2, cell.center().y());
    }

    // Whether some pixel of the row's Name cell is near that colour (the text is drawn smoothed).
    static bool RowHasColour(TCustomDataEntryForm& s, int row, const QColor& colour)
    {
        // Each channel may differ by up to 39. For the lienholder green of 0, 128, 0 that accepts
        // red and blue up to 39 and green from 89 to 167.
        const auto near = [&](const QColor& c) {
            return std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                   std::abs(c.blue() - colour.blue()) < 40;
        };
        const QImage image = s.gridPickList->viewport()->grab().toImage();
        // The field's index in the query serves as its column in the grid.
        const int name = s.PickList()->FieldByName("Name")->Index();
        const QRect cell = s.gridPickList->visualRect(s.gridPickList->model()->index(row, name));
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (near(image.pixelColor(x, y)))
                    return true;
        return false;
    }

    std::unique_ptr<Workstation> ws;
    std::vector<std::unique_ptr<QWidget>> screens;
};

TEST_F(NameScreens, TwoWorkstationsAddingOwnersAtOnceStoreDifferentIds)
{
    state.companyType = ctSalvage;
    // This workstation is local to the test and would be destroyed before the fixture's vector,
    // which is why the screens are cleared at the end.
    Workstation other("names-b", state);
    auto& a = Open<TfrmOwnerMaintenance>(*ws->module);
    auto& b = Open<TfrmOwnerMaintenance>(*other.module);
    int n = 0;
    // Both screens start a new owner before either saves, so the two rows compete for the same
    // next id.
    for (TfrmOwnerMaintenance* s : {&a, &b}) {
        s->MaintNew->trigger();
        ASSERT_TRUE(s->Editing());
        auto* name = s->findChild<QLineEdit*>("edtLastName");
        name->setFocus();
        // The names are typed in small letters and stored in capitals.
        QTest::keyClicks(name, QString::fromLatin1(++n == 1 ? "first" : "second"));
    }
    a.MaintSave->trigger();
    b.MaintSave->trigger();
    // The inner query sorts by Id, so the joined text has a fixed order. The first save takes Id 1
    // and the second has to move on to 2.
    EXPECT_EQ(Text("select group_concat(Id || '=' || Name, ',') from (select * from Owner.db order by Id)"),
              "1=FIRST,2=SECOND");
    // A salvage company's new owner is a company with the indicator "P"; every stored owner is marked migrated.
    EXPECT_EQ(Text("select group_concat(OwnerType || SalvageInd || Migration, ',') from Owner.db"), "CPY,CPY");
    EXPECT_EQ(b.CurrentID(), "2");
    screens.clear(); // before the second workstation goes
}

TEST_F(NameScreens, FavouritesMarkEverySelectedOwnerAndColourTheirRows)
{
    Exec("insert into Owner.db (Id, Name) values (1, 'ADAMS'), (2, 'BAKER'), (3, 'CLARK')");
    auto& s = Open<TfrmOwnerMaintenance>(*ws->module);
    // The ordinary background is measured on a row that stays unmarked, before anything changes,
    // and compared again afterwards. The call also clears the selection, so the rows are selected
    // after it.
    const QColor plain = CellColour(s, 1);
    SelectRows(s, {0, 2});
    ASSERT_TRUE(s.actAddFavorites->isEnabled());
    s.actAddFavorites->trigger();
    // The marks by Id: the server keeps a changed row elsewhere, and aggregates in the order it reads them.
    EXPECT_EQ(Text("select group_concat(Mark, ',') from (select Id || ifnull(Favorite, '-') as Mark from Owner.db "
                   "order by Id)"),
              "1Y,2-,3Y");
    EXPECT_EQ(CellColour(s, 0), NameMaintenance::FavoriteBackground());
    EXPECT_EQ(CellColour(s, 2), NameMaintenance::FavoriteBackground());
    EXPECT_EQ(CellColour(s, 1), plain);
    // One selected row is a favourite and the other is not; removing takes the mark off the first
    // and leaves the second without one.
    SelectRows(s, {0, 1});
    s.actRemoveFavorites->trigger();
    // An emptied mark may be stored as an empty string, so nullif turns it into null and both
    // cases read as a dash.
    EXPECT_EQ(Text("select group_concat(Mark, ',') from (select Id || ifnull(nullif(Favorite, ''), '-') as Mark "
                   "from Owner.db order by Id)"),
              "1-,2-,3Y");
    EXPECT_FALSE(s.Editing());
}

TEST_F(NameScreens, SalvageFieldsShowForTheCompanyTypesThatUseThem)
{
    const struct {
        TCompanyType type;
        bool indicator, dismantler;
    } cases[] = {{ctSalvage, true, true}, {ctRegService, false, true}, {ctDealer, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        // The company type is set before the screen is opened, and each case gets a new screen.
        state.companyType = c.type;
        auto& s = Open<TfrmOwnerMaintenance>(*ws->module);
        EXPECT_EQ(s.findChild<QWidget*>("cbxSalvageInd")->isVisible(), c.indicator);
        EXPECT_EQ(s.findChild<QWidget*>("edtDismantlerNum")->isVisible(), c.dismantler);
        // The licence field is the control case: it shows for all three company types.
        EXPECT_TRUE(s.findChild<QWidget*>("edtLicense")->isVisible());
        screens.clear();
    }
}

TEST_F(NameScreens, LeavingTheZipDropsTheCityListDownOnlyWhenItHoldsSeveralCities)
{
    auto& s = Open<TfrmOwnerMaintenance>(*ws->module);
    auto* zip = s.findChild<QLineEdit*>("edtResZIP");
    auto* city = s.findChild<QComboBox*>("cbxResCity");
    for (const QStringList& cities : {QStringList{"HARRISBURG"}, QStringList{"HARRISBURG", "PENBROOK"}}) {
        SCOPED_TRACE(cities.join(',').toStdString());
        // The popup and the cities of the previous pass are cleared away, so the second case does
        // not inherit them.
        city->hidePopup();
        city->clear();
        city->addItems(cities); // as the ZIP explosion fills it
        // The signal stands in for leaving the edit, so no focus has to move.
        emit zip->editingFinished();
        // The list is looked at once the exit is over: several cities drop it down, one leaves it up.
        guitest::DeliverPosted();
        EXPECT_EQ(city->view()->isVisible(), cities.size() > 1);
    }
    city->hidePopup();
}

TEST_F(NameScreens, LienholderFavouritesEnableByTheMarkAndNewLienholdersArePrivate)
{
    // The ids have a gap, 4 and 7, so a new lienholder numbered 8 below shows that the next id
    // follows the highest one and not the row count.
    Exec("insert into Lien.db (Id, Name, Favorite) values (4, 'FIRST BANK', 'Y'), (7, 'SECOND BANK', null)");
    auto& s = Open<TfrmLienMaintenance>(*ws->module);
    s.gridPickList->selectRow(0); // the clerk clicks FIRST BANK
    EXPECT_EQ(s.CurrentID(), "4");
    EXPECT_FALSE(s.actAddFavorites->isEnabled());
    EXPECT_TRUE(s.actRemoveFavorites->isEnabled());
    s.gridPickList->selectRow(1);
    EXPECT_EQ(s.CurrentID(), "7");
    EXPECT_TRUE(s.actAddFavorites->isEnabled());
    EXPECT_FALSE(s.actRemoveFavorites->isEnabled());
    s.actAddFavorites->trigger();
    EXPECT_EQ(Text("select Favorite from Lien.db where Id = 7"), "Y");
    EXPECT_TRUE(s.Editing()); // the row the clerk was on is back in edit mode
    // Leaves the edit mode that the favourite action restored, before the colours are checked and
    // a new row is started.
    s.MaintCancel->trigger();
    // Both favourites: the favourite background, and text in green while not selected.
    for (int row : {0, 1}) {
        // The order matters: CellColour clears the selection, and RowHasColour then looks at an
        // unselected row, the state in which the text is green.
        EXPECT_EQ(CellColour(s, row), NameMaintenance::FavoriteBackground());
        EXPECT_TRUE(RowHasColour(s, row, NameMaintenance::LienFavoriteText()));
    }

    s.MaintNew->trigger();
    // The keys are sent straight to the edit, so it is not given the focus first.
    QTest::keyClicks(s.findChild<QLineEdit*>("edtLienCode"), "x1");
    s.findChild<QLineEdit*>("edtName")->setFocus();
    QTest::keyClicks(s.findChild<QLineEdit*>("edtName"), "third bank");
    s.MaintSave->trigger();
    // Private is 1 although nobody set it, and the typed code and name come back in capitals.
    EXPECT_EQ(Text("select Id || ':' || LienCode || ':' || Name || ':' || Private || ':' || Migration from Lien.db "
                   "where Id = 8"),
              "8:X1:THIRD BANK:1:Y");
}

TEST_F(NameScreens, ANewInsuranceCompanyIsStoredWithTheNextId)
{
    // One company with Id 3 is seeded, so the new one has to be stored as 4.
    Exec("insert into InsCo.db (Id, Code, Name) values (3, 'ALL', 'ALLSTATE')");
    auto& s = Open<TfrmInsuranceMaintenance>(*ws->module);
    s.MaintNew->trigger();
    auto* code = s.findChild<QLineEdit*>("edtCode");
    // New puts the focus in the code edit, so the clerk can type at once.
    EXPECT_TRUE(code->hasFocus());
    QTest::keyClicks(code, "prog");
    s.findChild<QLineEdit*>("edtName")->setFocus();
    QTest::keyClicks(s.findChild<QLineEdit*>("edtName"), "progressive");
    s.MaintSave->trigger();
    // The typed text is stored in capitals, and the row is marked migrated as in the other two
    // tables.
    EXPECT_EQ(Text("select Code || ':' || Name || ':' || Migration from InsCo.db where Id = 4"), "PROG:PROGRESSIVE:Y");
}

} // namespace
