// A name and address correction on the shipped lists: the clerk picks a correction type, types the owner and the
// ZIP, the deal becomes ready and goes to the host. And Esc pressed on a list of a typed deal closes the list
// only: nothing typed is lost without a question.
#include "JourneyDeal.h"

#include <QAbstractItemView>
#include <QPointer>
#include <iostream>

namespace
{

using namespace journey;

// Picks the first item of the list whose text holds one of the words, with the arrow keys.
void ChooseHolding(QComboBox* combo, const QStringList& words)
{
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
        for (const QString& word : words)
            if (combo->itemText(i).contains(word, Qt::CaseInsensitive)) {
                Choose(combo, combo->itemText(i));
                return;
            }
    }
    ADD_FAILURE() << combo->objectName().toStdString() << " offers " << items.join(u'|').toStdString();
}

TEST(CorrectionDeal, CorrectionTypeChosenMadeReadyAndTransmitted)
{
    const QString control = QStringLiteral("20000071");
    Workstation ws;
    QVariantMap saved, sent;
    QStringList panel, rules;
    ws.Run([&](TfrmParent& main) {
        DealDesk desk(ws, main);
        const QPointer<QWidget> entry = desk.NewDeal(control, QStringLiteral("Correct Name/Address"));
        ASSERT_NE(entry, nullptr) << "the entry screen did not open";
        DealDesk::Page(entry, QStringLiteral("Correct Name/Address"));
        Type(entry->findChild<QWidget*>(QStringLiteral("edtCoVin")), QStringLiteral("1HGCM82633A004352"));
        ChooseHolding(entry->findChild<QComboBox*>(QStringLiteral("cbCoChangeType")),
                      {QStringLiteral("OWNER"), QStringLiteral("1")});
        DealDesk::Page(entry, QStringLiteral("Owner"));
        Type(entry->findChild<QWidget*>(QStringLiteral("edtOwner1FName")), QStringLiteral("ANA"));
        Type(entry->findChild<QWidget*>(QStringLiteral("cbOwner1LName")), QStringLiteral("RIVERA"));
        Type(entry->findChild<QWidget*>(QStringLiteral("edtOwnerAddress1")), QStringLiteral("12 PINE ST"));
        Type(entry->findChild<QWidget*>(QStringLiteral("edtOwnerZip")), QStringLiteral("17101"));
        // Ready to send: "R", or "O"/"N" for a deal the host has not seen yet.
        const auto ready = [&] { return QStringLiteral("NOR").contains(desk.StatusOf(control)) && !desk.StatusOf(control).isEmpty(); };
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S, ready, 5000);
        saved = desk.Row(control);
        panel = DealDesk::Errors(entry);
        rules = DealDesk::EngineErrors(entry);
        KeepForFutureUse(ws.Modals());
        ws.Modals().Expect(QStringLiteral("dlgInvPrompt"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect(QStringLiteral("dlgOvernight"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect({}, QStringLiteral("ready to print the Applicant Summary"), Press(QStringLiteral("OK")), -1);
        DealDesk::Command(entry, QStringLiteral("MaintTransmit"), Qt::Key_T, [&] {
            const QString s = desk.StatusOf(control);
            return !s.isEmpty() && !QStringLiteral("NOR").contains(s);
        });
        QTest::qWait(300);
        sent = desk.Row(control);
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    EXPECT_TRUE(QStringLiteral("NOR").contains(saved.value(QStringLiteral("TransactionStatus")).toString()) &&
                !saved.value(QStringLiteral("TransactionStatus")).toString().isEmpty())
        << saved.value(QStringLiteral("TransactionStatus")).toString().toStdString() << " panel: " << panel.join(u'|').toStdString() << "; rules: " << rules.join(u'|').toStdString();
    EXPECT_EQ(saved.value(QStringLiteral("OwnExempt")).toString(), QStringLiteral("1")) << "the correction type";
    EXPECT_EQ(saved.value(QStringLiteral("OwnCity")).toString(), QStringLiteral("HARRISBURG"));
    EXPECT_EQ(saved.value(QStringLiteral("OwnState")).toString(), QStringLiteral("PA"));
    // The host took the correction: the deal left the ready state with the host's reference and its values kept.
    const QString status = sent.value(QStringLiteral("TransactionStatus")).toString();
    EXPECT_TRUE(status == u"P" || status == u"T") << status.toStdString() << " "
                                                  << sent.value(QStringLiteral("Msg1")).toString().toStdString();
    EXPECT_FALSE(sent.value(QStringLiteral("XOQRef")).toString().isEmpty());
    EXPECT_EQ(sent.value(QStringLiteral("OwnExempt")).toString(), QStringLiteral("1"));
    EXPECT_EQ(sent.value(QStringLiteral("Own1LastName")).toString(), QStringLiteral("RIVERA"));
    EXPECT_EQ(sent.value(QStringLiteral("OwnAddress1")).toString(), QStringLiteral("12 PINE ST"));
    // The host's answer names the owner and transaction the correction replaces (here the title on record of
    // JOHN PUBLIC); the row keeps it, and the amended certificate sets it beside the corrected owner with the
    // reason for the correction whole.
    ASSERT_EQ(status.toStdString(), "T") << sent.value(QStringLiteral("Msg1")).toString().toStdString();
    const auto text = [&](const char* column) { return sent.value(QLatin1String(column)).toString(); };
    EXPECT_EQ(text("Lien1Supp") + text("Lien2Supp") + text("TradeToName"), QStringLiteral("PUBLIC JOHN"));
    EXPECT_EQ(text("OwnDwellAddr1"), QStringLiteral("TITLE ON RECORD"));
    EXPECT_EQ(text("OwnDwellAddr2"), QStringLiteral("100 MAIN ST"));
    EXPECT_EQ(text("OwnDwellCity"), QStringLiteral("HARRISBURG"));
    EXPECT_EQ(Normal(sent.value(QStringLiteral("SafetyInspDate")), Stored::Date), QStringLiteral("2020-01-15"));
    EXPECT_EQ(text("OwnLocAddress1"), QStringLiteral("RIVERA ANA"));
    QString printed;
    for (const QString& pdf : ws.Prints())
        printed += PdfText(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("Amended Applicant Summary Statement"))) << printed.toStdString();
    for (const char* whole : {"OWNER NAME/ADDRESS (SAMPLE)", "PUBLIC JOHN", "TITLE ON RECORD", "RIVERA ANA",
                              "HARRISBURG, PA/"})
        EXPECT_TRUE(printed.contains(QLatin1String(whole))) << whole << " in:\n" << printed.toStdString();
}

// A new deal typed on two pages; the clerk drops a list down and presses Esc to close it. The list closes, no
// question is asked, and the deal stays as typed for the save (should an Esc reach the screen, No keeps it all).
TEST(CorrectionDeal, EscapeOnAnOpenListOfATypedDealLosesNothing)
{
    const QString control = QStringLiteral("20000072");
    Workstation ws;
    QVariantMap saved;
    bool listOpened = false, listClosedByEsc = false;
    int asked = -1; // questions the Esc brought
    ws.Run([&](TfrmParent& main) {
        DealDesk desk(ws, main);
        const QPointer<QWidget> entry = desk.NewDeal(control);
        ASSERT_NE(entry, nullptr) << "the entry screen did not open";
        DealDesk::Page(entry, QStringLiteral("Vehicle"));
        Type(entry->findChild<QWidget*>(QStringLiteral("edtVehVIN")), QStringLiteral("1HGCM82633A004352"));
        Type(entry->findChild<QWidget*>(QStringLiteral("edtVehYear")), QStringLiteral("2003"));
        DealDesk::Page(entry, QStringLiteral("Owner"));
        Type(entry->findChild<QWidget*>(QStringLiteral("cbOwner1LName")), QStringLiteral("ESCOBAR"));
        Type(entry->findChild<QWidget*>(QStringLiteral("edtOwnerAddress1")), QStringLiteral("3 ELM ST"));
        auto* joint = entry->findChild<QComboBox*>(QStringLiteral("cbOwnerJoint"));
        ASSERT_NE(joint, nullptr);
        Focus(joint);
        // Cancel's question, should an Esc reach the screen, is answered No.
        ws.Modals().Expect({}, QStringLiteral("Discard the changes"), Press(QStringLiteral("No")), -1);
        Key(joint, Qt::Key_F4); // the list drops down
        listOpened = WaitFor([&] { return joint->view()->isVisible(); }, 2000);
        Key(joint->view(), Qt::Key_Escape);
        listClosedByEsc = WaitFor([&] { return !joint->view()->isVisible(); }, 2000);
        asked = ws.Modals().CountShown(QStringLiteral("Discard the changes"));
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S, [&] {
            return desk.Row(control).value(QStringLiteral("Own1LastName")) == QLatin1String("ESCOBAR");
        });
        saved = desk.Row(control);
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    EXPECT_TRUE(listOpened) << "the list of a fresh installation opens with its choices";
    EXPECT_TRUE(listClosedByEsc);
    EXPECT_EQ(asked, 0) << "the Esc meant for the list reached Cancel";
    EXPECT_EQ(saved.value(QStringLiteral("VehVIN")).toString(), QStringLiteral("1HGCM82633A004352"));
    EXPECT_EQ(saved.value(QStringLiteral("VehYear")).toString(), QStringLiteral("2003"));
    EXPECT_EQ(saved.value(QStringLiteral("Own1LastName")).toString(), QStringLiteral("ESCOBAR"));
    EXPECT_EQ(saved.value(QStringLiteral("OwnAddress1")).toString(), QStringLiteral("3 ELM ST"));
}

} // namespace
