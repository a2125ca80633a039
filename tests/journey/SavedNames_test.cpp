// Saved names on the registration screen: an owner typed on one deal is kept for later deals; on the next deal
// the clerk picks that owner and a shipped lienholder from the pick list, types a new insurer and keeps it.
#include "JourneyDeal.h"

#include <QTableView>
#include <iostream>

namespace
{

using namespace journey;

// The pick list answered: the row with a cell holding one of the texts is chosen and Ok pressed.
std::function<void(QWidget*)> PickRow(const QStringList& texts)
{
    return [texts](QWidget* w) {
        auto* grid = w->findChild<QTableView*>(QStringLiteral("gridPickList"));
        ASSERT_NE(grid, nullptr);
        // With KYX_JOURNEY_SHOTS set, the pick list is saved there as a picture for a person to look at.
        Shot(w, QStringLiteral("pick-list-") + w->windowTitle().section(u' ', -1));
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (texts.contains(grid->model()->index(r, c).data().toString().trimmed())) {
                    grid->selectRow(r);
                    Click(w->findChild<QAbstractButton*>(QStringLiteral("btnOk")));
                    return;
                }
        ADD_FAILURE() << w->windowTitle().toStdString() << " has none of " << texts.join(u',').toStdString();
        Click(w->findChild<QAbstractButton*>(QStringLiteral("btnCancel")));
    };
}

// The lines source=target of a copy-map section of the shipped product INI.
QList<std::pair<QString, QString>> CopyMap(const QString& section)
{
    QFile ini(kyxtest::programDir() + QStringLiteral("/XOQKYX.ini"));
    EXPECT_TRUE(ini.open(QIODevice::ReadOnly));
    QList<std::pair<QString, QString>> map;
    bool inside = false;
    for (const QString& raw : QString::fromLatin1(ini.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'['))
            inside = line.compare(u'[' + section + u']', Qt::CaseInsensitive) == 0;
        else if (inside && line.contains(u'='))
            map.append({line.section(u'=', 0, 0).trimmed(), line.section(u'=', 1).trimmed()});
    }
    return map;
}

QList<QVariantMap> Saved(Workstation& ws, const QString& table, const QString& where, const QVariantList& args)
{
    const QString db = ws.DatabaseWith(table);
    return db.isEmpty() ? QList<QVariantMap>{}
                        : Rows(db, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where), args);
}

TEST(SavedNames, OwnerKeptThenPickedWithALienholderAndANewInsurerKept)
{
    Workstation ws;
    QVariantMap deal;
    int ownersAfterFirst = 0;
    QString companyDob;
    ws.Run([&](TfrmParent& main) {
        DealDesk desk(ws, main);
        ws.Modals().Expect({}, QStringLiteral("Save owner information for future use?"), Press(QStringLiteral("Yes")));
        ws.Modals().Expect({}, QStringLiteral("Save insurance information for future use?"),
                           Press(QStringLiteral("Yes")));
        ws.Modals().Expect(QStringLiteral("dlgMaintSelectionForm"), {},
                           PickRow({QStringLiteral("ACME MOTORS"), QStringLiteral("SMPL0001")}), 2);

        // The first deal: a company owner typed and kept on leaving the owners.
        QWidget* entry = desk.NewDeal(QStringLiteral("20000001"));
        ASSERT_NE(entry, nullptr) << "the entry screen did not open";
        DealDesk::Page(entry, QStringLiteral("Owner"));
        Choose(entry->findChild<QComboBox*>(QStringLiteral("cbOwner1Type")), QStringLiteral("COMPANY"));
        // A company's date of birth is today, shown as the date it is.
        companyDob = entry->findChild<QLineEdit*>(QStringLiteral("dbeDOB1"))->text();
        Type(entry->findChild<QWidget*>(QStringLiteral("cbOwner1LName")), QStringLiteral("ACME MOTORS"));
        Type(entry->findChild<QWidget*>(QStringLiteral("edtOwnerAddress1")), QStringLiteral("5 MILL RD"));
        Type(entry->findChild<QWidget*>(QStringLiteral("edtOwnerZip")), QStringLiteral("17101"));
        DealDesk::Page(entry, QStringLiteral("Lien"));
        WaitFor(
            [&] { return !Saved(ws, QStringLiteral("Owner"), QStringLiteral("Name = ?"), {"ACME MOTORS"}).isEmpty(); },
            3000);
        ownersAfterFirst = Saved(ws, QStringLiteral("Owner"), QStringLiteral("Name = ?"), {"ACME MOTORS"}).size();
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S,
                          [&] { return !desk.Row(QStringLiteral("20000001")).isEmpty(); });

        // The second deal: the owner and a lienholder picked (Down on the closed combo), a new insurer typed.
        entry = desk.NewDeal(QStringLiteral("20000002"));
        ASSERT_NE(entry, nullptr);
        DealDesk::Page(entry, QStringLiteral("Owner"));
        QWidget* lastName = entry->findChild<QWidget*>(QStringLiteral("cbOwner1LName"));
        Type(lastName, QStringLiteral("ACM"), false);
        Key(qobject_cast<QComboBox*>(lastName)->lineEdit(), Qt::Key_Down);
        WaitForRest();
        DealDesk::Page(entry, QStringLiteral("Lien"));
        QWidget* fin = entry->findChild<QWidget*>(QStringLiteral("cbLien1FIN"));
        Focus(fin);
        Key(fin, Qt::Key_Down);
        WaitForRest();
        DealDesk::Page(entry, QStringLiteral("Vehicle"));
        Type(entry->findChild<QWidget*>(QStringLiteral("cbVehInsName")), QStringLiteral("KEYSTONE HARA INSURANCE"));
        Type(entry->findChild<QWidget*>(QStringLiteral("cbVehInsCode")), QStringLiteral("KOH01"));
        DealDesk::Page(entry, QStringLiteral("Owner"));
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S, [&] {
            return desk.Row(QStringLiteral("20000002")).value(QStringLiteral("Own1LastName")) ==
                   QLatin1String("ACME MOTORS");
        });
        deal = desk.Row(QStringLiteral("20000002"));
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ownersAfterFirst, 1);
    EXPECT_EQ(companyDob.toStdString(), "12/14/2026");
    const auto owners = Saved(ws, QStringLiteral("Owner"), QStringLiteral("Name = ?"), {"ACME MOTORS"});
    ASSERT_EQ(owners.size(), 1) << "picked and left untouched: kept once";
    EXPECT_EQ(owners.first().value(QStringLiteral("ResAddress1")).toString(), QStringLiteral("5 MILL RD"));
    EXPECT_EQ(owners.first().value(QStringLiteral("OwnerType")).toString(), QStringLiteral("C"));
    EXPECT_EQ(deal.value(QStringLiteral("Own1LastName")).toString(), QStringLiteral("ACME MOTORS"));
    EXPECT_EQ(deal.value(QStringLiteral("OwnAddress1")).toString(), QStringLiteral("5 MILL RD"));
    EXPECT_EQ(deal.value(QStringLiteral("Own1Type")).toString(), QStringLiteral("C"));
    // Every column of the owner's copy map reached the deal as the saved owner holds it, city, state and ZIP
    // (filled from the ZIP on the first deal) among them.
    const auto map = CopyMap(QStringLiteral("OWNER TO OWNER"));
    ASSERT_GE(map.size(), 8);
    for (const auto& [source, target] : map) {
        SCOPED_TRACE((source + u'=' + target).toStdString());
        const QString kept = owners.first().value(source).toString();
        if (source == u"ResCity" || source == u"ResState" || source == u"ResZIP") {
            EXPECT_FALSE(kept.isEmpty()) << "the first deal's owner was kept without it";
        }
        EXPECT_EQ(deal.value(target).toString(), kept);
    }
    EXPECT_EQ(deal.value(QStringLiteral("Lien1FirstName")).toString(), QStringLiteral("SMPL0001"));
    EXPECT_EQ(deal.value(QStringLiteral("Lien1LastName")).toString(), QStringLiteral("SAMPLE FIRST BANK (DEMO)"));
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("Save lien information")), 0) << "a picked lienholder is known";
    const auto insurers = Saved(ws, QStringLiteral("InsCo"), QStringLiteral("Code = ?"), {"KOH01"});
    ASSERT_EQ(insurers.size(), 1);
    EXPECT_EQ(insurers.first().value(QStringLiteral("Name")).toString(), QStringLiteral("KEYSTONE HARA INSURANCE"));
    EXPECT_EQ(insurers.first().value(QStringLiteral("Migration")).toString(), QStringLiteral("Y"));
}

} // namespace
