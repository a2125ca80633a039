// A name and address correction on the shipped lists: the clerk picks a correction type, types the owner and the
// ZIP, the deal becomes ready and goes to the host. And Esc pressed on a list of a typed deal closes the list
// only: nothing typed is lost without a question.
#include "JourneyDeal.h"

#include <QAbstractItemView>
#include <QMdiArea>
#include <QPointer>
#include <QRegularExpression>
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

// The correction of the owner, typed on the entry screen's correction page: the change type, then the owner's
// new name and address on the Owner page.
void TypeOwnerChange(QWidget* entry)
{
    ChooseHolding(entry->findChild<QComboBox*>(QStringLiteral("cbCoChangeType")),
                  {QStringLiteral("OWNER"), QStringLiteral("1")});
    DealDesk::Page(entry, QStringLiteral("Owner"));
    Type(entry->findChild<QWidget*>(QStringLiteral("edtOwner1FName")), QStringLiteral("ANA"));
    Type(entry->findChild<QWidget*>(QStringLiteral("cbOwner1LName")), QStringLiteral("RIVERA"));
    Type(entry->findChild<QWidget*>(QStringLiteral("edtOwnerAddress1")), QStringLiteral("12 PINE ST"));
    Type(entry->findChild<QWidget*>(QStringLiteral("edtOwnerZip")), QStringLiteral("17101"));
}

// New Transaction answered for a correction: the control, the deal type and the VIN typed, then Preload.
std::function<void(QWidget*)> PreloadCorrection(const QString& control, const QString& vin)
{
    return [control, vin](QWidget* w) {
        Type(w->findChild<QWidget*>(QStringLiteral("edtControlNumber")), control);
        ChooseRadio(w, QStringLiteral("Correct Name/Address"));
        Type(w->findChild<QWidget*>(QStringLiteral("edtVIN")), vin);
        Click(w->findChild<QAbstractButton*>(QStringLiteral("btnPreload")));
    };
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
        TypeOwnerChange(entry);
        // Ready to send: "R", or "O"/"N" for a deal the host has not seen yet.
        const auto ready = [&] {
            return QStringLiteral("NOR").contains(desk.StatusOf(control)) && !desk.StatusOf(control).isEmpty();
        };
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
        WaitForRest();
        sent = desk.Row(control);
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    EXPECT_TRUE(QStringLiteral("NOR").contains(saved.value(QStringLiteral("TransactionStatus")).toString()) &&
                !saved.value(QStringLiteral("TransactionStatus")).toString().isEmpty())
        << saved.value(QStringLiteral("TransactionStatus")).toString().toStdString()
        << " panel: " << panel.join(u'|').toStdString() << "; rules: " << rules.join(u'|').toStdString();
    EXPECT_EQ(saved.value(QStringLiteral("OwnExempt")).toString(), QStringLiteral("1")) << "the correction type";
    EXPECT_EQ(saved.value(QStringLiteral("OwnCity")).toString(), QStringLiteral("HARRISBURG"));
    EXPECT_EQ(saved.value(QStringLiteral("OwnState")).toString(), QStringLiteral("PA"));
    // The host took the correction: the deal left the ready state with the host's reference and its values kept.
    const QString status = sent.value(QStringLiteral("TransactionStatus")).toString();
    EXPECT_TRUE(status == u"P" || status == u"T")
        << status.toStdString() << " " << sent.value(QStringLiteral("Msg1")).toString().toStdString();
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
    for (const char* whole :
         {"OWNER NAME/ADDRESS (SAMPLE)", "PUBLIC JOHN", "TITLE ON RECORD", "RIVERA ANA", "HARRISBURG, PA/"})
        EXPECT_TRUE(printed.contains(QLatin1String(whole))) << whole << " in:\n" << printed.toStdString();
}

// The printed text holds the caption followed by the value.
bool PrintsBeside(const QString& text, const QString& caption, const QString& value)
{
    return text.contains(QRegularExpression(QRegularExpression::escape(caption) + QStringLiteral("\\s*") +
                                            QRegularExpression::escape(value)));
}

// The deal of the journeys titled and registered; then a correction of its owner's name, preloaded from the host
// by its VIN in the New Transaction dialog. The host knows the vehicle it titled: the preload brings the vehicle,
// the correction keeps the registration, and the amended credential prints and encodes both.
TEST(CorrectionDeal, ATitledDealCorrectedPrintsItsRegistrationOnTheAmendedCredential)
{
    const QString titledControl = QLatin1String(kControl), control = QStringLiteral("10000002");
    const QString vin = QStringLiteral("1HGCV1F38KA000123");
    Workstation ws;
    QVariantMap titled, preloaded, corrected;
    QStringList steps, panel;
    ws.Run([&](TfrmParent& main) {
        DealDesk desk(ws, main);
        ws.Modals().Expect(QStringLiteral("dlgInvConfirm"), {}, Press(QStringLiteral("Accept")), -1);
        KeepForFutureUse(ws.Modals());
        ws.Modals().Expect(QStringLiteral("dlgInvPrompt"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect(QStringLiteral("dlgOvernight"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect({}, QStringLiteral("ready to print the Applicant Summary"), Press(QStringLiteral("OK")), -1);
        const QPointer<QWidget> first = desk.EnterDeal(titledControl);
        ASSERT_NE(first, nullptr) << "the entry screen did not open";
        steps = desk.TransmitBothSteps(first, titledControl);
        WaitForRest([&] { return ws.Prints().size() >= 2; });
        titled = desk.Row(titledControl);
        main.MdiArea()->closeAllSubWindows();
        WaitFor([&] { return main.MdiArea()->subWindowList().isEmpty(); }, 5000);

        // The correction: control, deal type and the VIN typed, then Preload.
        ws.Modals().Expect({}, QStringLiteral("information for future use?"), Press(QStringLiteral("No")), -1);
        const QPointer<QWidget> entry = desk.NewDealAnswered(PreloadCorrection(control, vin), 20000);
        ASSERT_NE(entry, nullptr) << "the entry screen did not open";
        preloaded = desk.Row(control);
        DealDesk::Page(entry, QStringLiteral("Correct Name/Address"));
        TypeOwnerChange(entry);
        const auto ready = [&] {
            const QString s = desk.StatusOf(control);
            return !s.isEmpty() && QStringLiteral("NOR").contains(s);
        };
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S, ready, 5000);
        panel = DealDesk::Errors(entry);
        const qsizetype printedBefore = ws.Prints().size();
        DealDesk::Command(entry, QStringLiteral("MaintTransmit"), Qt::Key_T,
                          [&] { return desk.StatusOf(control) == QLatin1String("T"); });
        WaitForRest([&] { return ws.Prints().size() > printedBefore; });
        corrected = desk.Row(control);
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    ASSERT_EQ(steps.join(u' ').toStdString(), "P R T");
    const auto text = [](const QVariantMap& row, const char* column) {
        return row.value(QLatin1String(column)).toString().trimmed();
    };
    // The preload found the vehicle the host titled: no refusal, and the vehicle's description in the deal.
    EXPECT_EQ(text(preloaded, "Msg1"), QString()) << "panel: " << panel.join(u'|').toStdString();
    for (const char* column : {"VehMake", "VehYear", "VehBody"})
        EXPECT_EQ(text(preloaded, column), text(titled, column)) << column;
    ASSERT_EQ(text(corrected, "TransactionStatus"), QStringLiteral("T")) << text(corrected, "Msg1").toStdString();
    // The correction kept the registration the titled deal got.
    const QString plate = text(titled, "Plate");
    const QDate expires = QDate::fromString(text(titled, "PlateExpDate").left(10), Qt::ISODate);
    ASSERT_FALSE(plate.isEmpty());
    ASSERT_TRUE(expires.isValid()) << text(titled, "PlateExpDate").toStdString();
    EXPECT_EQ(text(corrected, "Plate"), plate);
    EXPECT_EQ(text(corrected, "PlateExpDate"), text(titled, "PlateExpDate"));

    // The amended credential, page 2: plate, expiry, type and year/make, printed and in its barcode.
    QString amended;
    QStringList barcodes;
    for (const QString& pdf : ws.Prints()) {
        const QString t = PdfText(pdf);
        if (!t.contains(QStringLiteral("Amended Applicant Summary Statement")))
            continue;
        amended += t;
        const QString pages = ws.Scratch(QStringLiteral("pages-") + QFileInfo(pdf).baseName());
        QDir().mkpath(pages);
        barcodes += PdfBarcodes(pdf, pages);
    }
    ASSERT_FALSE(amended.isEmpty()) << "no amended certificate was printed";
    EXPECT_TRUE(PrintsBeside(amended, QStringLiteral("PLATE:"), plate)) << amended.toStdString();
    EXPECT_TRUE(PrintsBeside(amended, QStringLiteral("EXPIRY:"), expires.toString(QStringLiteral("MMM d, yyyy"))))
        << amended.toStdString();
    EXPECT_TRUE(PrintsBeside(amended, QStringLiteral("TYPE:"), QStringLiteral("4D"))) << amended.toStdString();
    EXPECT_TRUE(PrintsBeside(amended, QStringLiteral("YR/MAKE:"), QStringLiteral("2019/HOND")))
        << amended.toStdString();
    ASSERT_FALSE(barcodes.isEmpty()) << "no PDF417 could be read back";
    const QString code = barcodes.join(u'\n');
    for (const QString& element : {QStringLiteral("VAD") + vin, QStringLiteral("VAL19\r"), QStringLiteral("VAKHOND"),
                                   QStringLiteral("RAG") + expires.toString(QStringLiteral("yyyyMMdd")),
                                   QStringLiteral("RAM") + plate, QStringLiteral("NABRIVERA\r")})
        EXPECT_TRUE(code.contains(element)) << element.toStdString() << " in the barcode: " << code.toStdString();
}

// A correction preloaded by a VIN the host has no record of: the deal opens, and its message panel names the VIN
// the clerk typed with the host's answer, not the number of the inquiry that asked.
TEST(CorrectionDeal, APreloadTheHostCannotAnswerNamesTheVinTyped)
{
    const QString control = QStringLiteral("20000073"), vin = QStringLiteral("1G1YY22G965100001");
    Workstation ws;
    QStringList panel;
    ws.Run([&](TfrmParent& main) {
        DealDesk desk(ws, main);
        const QPointer<QWidget> entry = desk.NewDealAnswered(PreloadCorrection(control, vin), 20000);
        ASSERT_NE(entry, nullptr) << "the entry screen did not open";
        WaitFor([&] { return !DealDesk::Errors(entry).isEmpty(); }, 5000);
        panel = DealDesk::Errors(entry);
    });
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    EXPECT_TRUE(panel.contains(QStringLiteral("VIN 1G1YY22G965100001: NO RECORD FOUND (code 1)")))
        << panel.join(u'|').toStdString();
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
