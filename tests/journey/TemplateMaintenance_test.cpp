// Template maintenance as a clerk uses it: opened from the Maintenance menu, a new template named and typed in
// the New Template dialog, the company made the owner of a loaner with "Is Loaner", a fee-exempt body picked
// into the Sales page with the Down key, and the template saved; each page pictured. Then the template at work:
// a new deal picks it in the New Transaction dialog and starts with the company as its owner.
#include "JourneyDeal.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

namespace
{

using namespace journey;

// Looks the template up by its exact name, bound as a parameter, in the database that holds the
// Defaults table. An empty list means either that no such database was found or that no row has
// the name. A duplicate would come back as a second row, which the size checks of the test would
// catch.
QList<QVariantMap> Templates(Workstation& ws, const QString& name)
{
    const QString db = ws.DatabaseWith(QStringLiteral("Defaults"));
    return db.isEmpty() ? QList<QVariantMap>{}
                        : Rows(db, QStringLiteral("SELECT * FROM Defaults WHERE DefaultName = ?"), {name});
}

// The pick list answered with the row that shows the text.
std::function<void(QWidget*)> PickRowTemplateMaintenance(const QString& text)
{
    // The text is captured by value because the answer runs later, when the dialog opens, and by
    // then the caller's argument is gone.
    return [text](QWidget* w) {
        Shot(w, QStringLiteral("template-4-fee-exempt-pick"));
        auto* grid = w->findChild<QTableView*>(QStringLiteral("gridPickList"));
        ASSERT_NE(grid, nullptr);
        // Cells are compared row by row on their trimmed display text, whichever column holds it.
        // The first match is selected and confirmed, and the return leaves both loops, so Cancel
        // below is reached when no cell matched.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (grid->model()->index(r, c).data().toString().trimmed() == text) {
                    grid->selectRow(r);
                    Click(w->findChild<QAbstractButton*>(QStringLiteral("btnOk")));
                    return;
                }
        // The failure is recorded without leaving the answer, so the dialog still gets closed and
        // the run can go on.
        ADD_FAILURE() << "the pick list has no " << text.toStdString();
        Click(w->findChild<QAbstractButton*>(QStringLiteral("btnCancel")));
    };
}

TEST(TemplateMaintenance, ALoanerTemplateMadeWithTheCompanyAsOwnerAndAFeeExemptCode)
{
    Workstation ws;
    // Filled while the program runs and checked after Run has returned. A failed ASSERT inside the
    // lambda leaves just the lambda, so the checks at the end then meet the empty starting values
    // and fail as well.
    QList<QVariantMap> created, saved;
    QString companyName, picked, ownerShown;
    bool templateEnabled = false;
    QVariantMap deal;
    int bodies = 0;
    const int code = ws.Run([&](TfrmParent& main) {
        QWidget* form = OpenFromMenu(main, QStringLiteral("Templates"), QStringLiteral("frmDefaultMaintenance"));
        ASSERT_NE(form, nullptr) << "Template Maintenance did not open";
        Shot(form, QStringLiteral("template-1-list"), true);
        // The lists are the registration screen's.
        bodies = qobject_cast<QComboBox*>(form->findChild<QWidget*>(QStringLiteral("cbVehBody")))->count();

        // New: the dialog names the template and gives its deal type; Done stores it.
        ws.Modals().Expect(QStringLiteral("frmNewDefault"), {}, [](QWidget* w) {
            // Typed in small letters, while each lookup asks for LOANER CAR: the stored name is
            // expected in capitals.
            Type(w->findChild<QLineEdit*>(QStringLiteral("edtDefaultName")), QStringLiteral("loaner car"), false);
            // The deal type is found by its caption, since the buttons are not addressed by object
            // name here.
            for (QRadioButton* r : w->findChildren<QRadioButton*>())
                if (Plain(r->text()) == QLatin1String("Title & Registration"))
                    Click(r);
            Shot(w, QStringLiteral("template-2-new-template"));
            Click(w->findChild<QAbstractButton*>(QStringLiteral("btnDone")));
        });
        // The shortcut goes to whichever widget has the focus, so a field of this form takes it
        // first. The answer to the dialog is already registered when the key is sent.
        Focus(form->findChild<QWidget*>(QStringLiteral("edtDefaultName")));
        Key(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
        WaitFor([&] { return !Templates(ws, QStringLiteral("LOANER CAR")).isEmpty(); }, 5000);
        // Read before anything is edited, so this row holds what a new template starts with.
        created = Templates(ws, QStringLiteral("LOANER CAR"));

        // The company owns the loaner.
        auto* pages = form->findChild<QTabWidget*>(QStringLiteral("pagInitial"));
        ASSERT_NE(pages, nullptr);
        pages->setCurrentWidget(form->findChild<QWidget*>(QStringLiteral("tbsOwner")));
        Click(form->findChild<QAbstractButton*>(QStringLiteral("dcbIsLoaner")));
        // The company's name is not fixed in the test. It is taken from the screen right after the
        // click and later compared with the template row, the entry screen and the deal row.
        companyName = qobject_cast<QComboBox*>(form->findChild<QWidget*>(QStringLiteral("cbOwner1LName")))->currentText();
        Shot(form, QStringLiteral("template-3-owner-loaner"), true);

        // A fee-exempt body picked with Down on its closed list.
        pages->setCurrentWidget(form->findChild<QWidget*>(QStringLiteral("tbsSales")));
        ws.Modals().Expect(QStringLiteral("dlgMaintSelectionForm"), {},
                           PickRowTemplateMaintenance(QStringLiteral("SMPL02")));
        auto* feeExempt = form->findChild<QComboBox*>(QStringLiteral("cbSalesTaxExemptCode"));
        Focus(feeExempt);
        // In an editable combo box the line edit receives the typing, so the key goes there if
        // there is one. The cast gives both branches the same type.
        Key(feeExempt->lineEdit() != nullptr ? static_cast<QWidget*>(feeExempt->lineEdit()) : feeExempt, Qt::Key_Down);
        WaitForRest();
        Shot(form, QStringLiteral("template-5-sales"), true);
        // These pages are just pictured. The name drops its first three letters, so tbsVehicle
        // gives template-6-vehicle.
        for (const char* page : {"tbsVehicle", "tbsLessee", "tbsLien", "tbsPlate", "tbsRenewal"}) {
            ShowTab(pages, form->findChild<QWidget*>(QString::fromLatin1(page)));
            Shot(form, QStringLiteral("template-6-") + QString::fromLatin1(page).mid(3).toLower(), true);
        }

        Focus(form->findChild<QWidget*>(QStringLiteral("edtDefaultName")));
        Key(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        // The row has existed since New, so waiting for it to appear would end at once; the wait
        // is for the new code in it. On an empty list value(0) gives an empty map, which counts as
        // not yet saved.
        WaitFor([&] { return Templates(ws, QStringLiteral("LOANER CAR")).value(0).value("Tax").toString() == "SMPL02"; },
                5000);
        saved = Templates(ws, QStringLiteral("LOANER CAR"));
        // Closing may delete the form, and a plain pointer would then dangle. Deleted and hidden
        // both count as closed.
        const QPointer<QWidget> screen = form;
        Key(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
        WaitForRest([&] { return screen == nullptr || !screen->isVisible(); });

        // A new deal picks the template in the New Transaction dialog.
        DealDesk desk(ws, main);
        QWidget* list = desk.OpenList();
        ASSERT_NE(list, nullptr) << "the registration list did not open";
        ws.Modals().Expect(QStringLiteral("frmNewTransaction"), {}, [&](QWidget* w) {
            Type(w->findChild<QWidget*>(QStringLiteral("edtControlNumber")), QLatin1String(kControl));
            auto* templates = w->findChild<QComboBox*>(QStringLiteral("cmbTemplate"));
            ASSERT_NE(templates, nullptr);
            // Remembered instead of asserted, so the dialog is still completed with Done and the
            // check after the run reports a disabled list.
            templateEnabled = templates->isEnabled();
            if (templateEnabled)
                Choose(templates, QStringLiteral("LOANER CAR"));
            picked = templates->currentText();
            Shot(w, QStringLiteral("template-7-new-transaction"));
            Click(w->findChild<QAbstractButton*>(QStringLiteral("btnDone")));
        });
        ws.Modals().Expect({}, QStringLiteral("information for future use?"), Press(QStringLiteral("No")), -1);
        Focus(list);
        Key(list, Qt::Key_N, Qt::AltModifier);
        QWidget* entry = WaitFind(QStringLiteral("frmRegtEntry"), 10000);
        ASSERT_NE(entry, nullptr) << "the entry screen did not open";
        DealDesk::Page(entry, QStringLiteral("Owner"));
        // Nothing has been typed on the entry screen yet, so the owner shown was there from the
        // start of the deal.
        ownerShown =
            qobject_cast<QComboBox*>(entry->findChild<QWidget*>(QStringLiteral("cbOwner1LName")))->currentText();
        Shot(entry, QStringLiteral("template-8-deal-owner"), true);
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S,
                          [&] { return !desk.Row(QLatin1String(kControl)).isEmpty(); });
        deal = desk.Row(QLatin1String(kControl));
        main.MdiArea()->closeAllSubWindows();
        WaitForRest([&] { return main.MdiArea()->subWindowList().isEmpty(); });
    });
    EXPECT_EQ(code, TProgramBlock::kExitOk);
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    EXPECT_GT(bodies, 5);
    // An ASSERT, because indexing an empty list below would be out of range.
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].value("VehColor").toString(), "TR");
    EXPECT_EQ(created[0].value("PlateTagCode").toString(), "");
    EXPECT_EQ(created[0].value("EmisInspInd").toString(), "N");
    EXPECT_EQ(created[0].value("OwnCheck").toString(), "N");
    ASSERT_EQ(saved.size(), 1);
    // Without this, an empty name would match an empty column and the owner checks would pass for
    // nothing.
    EXPECT_FALSE(companyName.isEmpty());
    EXPECT_EQ(saved[0].value("Own1LastName").toString(), companyName);
    EXPECT_EQ(saved[0].value("Lease1Sex").toString(), "Y");
    EXPECT_EQ(saved[0].value("Tax").toString(), "SMPL02");
    // No step touches the colour, so saving must leave it as it was at creation.
    EXPECT_EQ(saved[0].value("VehColor").toString(), "TR");
    // The deal started from the template picked: the company owns it, the fee-exempt code came along.
    EXPECT_TRUE(templateEnabled) << "the clerk picks the template in New Transaction";
    EXPECT_EQ(picked, QStringLiteral("LOANER CAR"));
    EXPECT_EQ(ownerShown, companyName);
    // The screen was checked above; this is the stored row, trimmed in case the column is padded.
    EXPECT_EQ(deal.value("Own1LastName").toString().trimmed(), companyName);
    EXPECT_EQ(deal.value("Lease1Sex").toString(), "Y");
    EXPECT_EQ(deal.value("Tax").toString(), "SMPL02");
}

} // namespace
