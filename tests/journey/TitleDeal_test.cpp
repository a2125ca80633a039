// A two-step title and registration deal typed, saved, transmitted to completion and printed; the plates are
// offered at this new workstation's own terminal id, and the commit dialog ignores the Enter and Tab a clerk
// presses there.
#include "JourneyDeal.h"
#include "Lib/validation/CDVEngine.h"
#include "screens/entry/uCustomEntryForm.h"

#include <QListWidget>
#include <QPointer>
#include <iostream>

namespace
{

using namespace journey;

// The fees the commit dialog showed, by column.
QVariantMap FeesShown(QWidget* dialog)
{
    QVariantMap fees;
    for (const char* column : {"LocalTax", "Fee1", "Fee2", "RegFee", "EFTAmount"})
        if (auto* e = dialog->findChild<QLineEdit*>(QLatin1String(column)))
            fees.insert(QLatin1String(column), e->text());
    return fees;
}

TEST(TitleDeal, TypedSavedTransmittedAndPrintedKeepsEveryValue)
{
    Workstation ws;
    QVariantMap afterSave, afterTransmit, feesShown;
    QStringList errors;
    bool keysKeptOpen = false;
    ws.Run([&](TfrmParent& main) {
        DealDesk desk(ws, main);
        // The entry window may close once the certificate is printed: held so that its end is seen.
        const QPointer<QWidget> entry = desk.NewDeal(QLatin1String(kControl));
        ASSERT_NE(entry, nullptr) << "the entry screen did not open";
        DealDesk::TypeDeal(entry);
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S,
                          [&] { return desk.Row(QLatin1String(kControl)).value(QStringLiteral("Own1LastName")) == QLatin1String("CLERKSON"); });
        afterSave = desk.Row(QLatin1String(kControl));
        // The host's dialogs: the commit dialog is accepted after its fees are read; what else the host
        // asks is answered as a clerk who wants the deal done would.
        ws.Modals().Expect(QStringLiteral("dlgInvConfirm"), {}, [&](QWidget* w) {
            feesShown = FeesShown(w);
            // Enter and Tab, pressed to move on, neither commit the plate and stickers nor leave the control.
            QWidget* focused = QApplication::focusWidget();
            QWidget* target = focused != nullptr && w->isAncestorOf(focused) ? focused : w;
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab})
                QTest::keyClick(target, key);
            keysKeptOpen = w->isVisible() && QApplication::focusWidget() == focused;
            Press(QStringLiteral("Accept"))(w);
        });
        KeepForFutureUse(ws.Modals());
        ws.Modals().Expect(QStringLiteral("dlgInvPrompt"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect(QStringLiteral("dlgOvernight"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect({}, QStringLiteral("ready to print the Applicant Summary"), Press(QStringLiteral("OK")), -1);
        ws.Modals().ClearShown();
        // The first step leaves the deal pending at the host; with the lien verified the second completes it.
        EXPECT_EQ(desk.TransmitBothSteps(entry, QLatin1String(kControl)).join(QLatin1Char(' ')).toStdString(), "P R T");
        // The pull ticket and the certificate follow the host's answer without a further step.
        WaitForRest([&] { return ws.Prints().size() >= 2; });
        afterTransmit = desk.Row(QLatin1String(kControl));
        errors = entry ? DealDesk::Errors(entry) : QStringList{};
    });
    std::cout << "Status: " << afterTransmit.value(QStringLiteral("TransactionStatus")).toString().toStdString() << " " << afterTransmit.value(QStringLiteral("TransStatDesc")).toString().toStdString() << "\nShown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << "\nErrors:\n  "
              << errors.join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(QLatin1Char('\n')).toStdString();

    // Every value typed is in the row, as saved and after the host's answer.
    for (const Typed& t : TheDeal()) {
        const QString column = QLatin1String(t.column);
        EXPECT_EQ(Normal(afterSave.value(column), t.kind).toStdString(), t.stored) << "saved " << t.column;
        EXPECT_EQ(Normal(afterTransmit.value(column), t.kind).toStdString(), t.stored) << "transmitted " << t.column;
    }
    // The fees stored are those the commit dialog showed.
    ASSERT_FALSE(feesShown.isEmpty()) << "no commit dialog was shown";
    EXPECT_TRUE(keysKeptOpen) << "Enter or Tab closed the commit dialog or moved its focus";
    for (auto it = feesShown.cbegin(); it != feesShown.cend(); ++it)
        EXPECT_EQ(Normal(afterTransmit.value(it.key()), Stored::Money).toStdString(),
                  Normal(it.value(), Stored::Money).toStdString())
            << it.key().toStdString();
    EXPECT_GT(afterTransmit.value(QStringLiteral("EFTAmount")).toDouble(), 0.0);
    // The plates were offered from this workstation's inventory: on a new workstation that made its station,
    // "THIS STATION", with the workstation's own terminal id.
    const QString company = ws.DatabaseWith(QStringLiteral("STATIONS"));
    ASSERT_FALSE(company.isEmpty()) << "the company has its station table";
    const auto stations =
        Rows(company, QStringLiteral("SELECT Name, IvTerminalId FROM STATIONS ORDER BY IvStationIdCode"));
    ASSERT_EQ(stations.size(), 1);
    EXPECT_EQ(stations[0].value(QStringLiteral("Name")).toString(), QStringLiteral("THIS STATION"));
    EXPECT_EQ(stations[0].value(QStringLiteral("IvTerminalId")).toString().trimmed().size(), 8);

    // The certificate printed without a further step; it names the owner and shows the fees; its barcode
    // holds the row's values.
    const QStringList prints = ws.Prints();
    ASSERT_FALSE(prints.isEmpty()) << "nothing was printed; printer commands run:\n" << ws.PrinterCalls().toStdString();
    QString text;
    QStringList barcodes;
    for (const QString& pdf : prints) {
        text += PdfText(pdf);
        const QString pages = ws.Scratch(QStringLiteral("pages-") + QFileInfo(pdf).baseName());
        QDir().mkpath(pages);
        barcodes += PdfBarcodes(pdf, pages);
    }
    EXPECT_TRUE(text.contains(QStringLiteral("CLERKSON"))) << text.toStdString();
    // The pull ticket printed as well, for this deal.
    ASSERT_GE(prints.size(), 2) << "the pull ticket and the certificate";
    QString ticket;
    for (const QString& pdf : prints)
        if (const QString t = PdfText(pdf); t.contains(QStringLiteral("Plate Pull/Transfer Request for")))
            ticket = t;
    EXPECT_TRUE(ticket.contains(QLatin1String(kControl))) << "the pull ticket names the deal:\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("JANE"))) << "the owner's first name";
    const QString total = Normal(afterTransmit.value(QStringLiteral("EFTAmount")), Stored::Money);
    EXPECT_TRUE(text.contains(total)) << "the total " << total.toStdString() << " is printed";
    // What the host filled in on completion: the WID number (printed in groups) and the transaction.
    const QString wid = afterTransmit.value(QStringLiteral("Certificate")).toString().trimmed();
    ASSERT_EQ(wid.size(), 18) << "the host's WID number: " << wid.toStdString();
    const QString grouped = wid.left(5) + u' ' + wid.mid(5, 4) + u' ' + wid.mid(9, 6) + u' ' + wid.mid(15);
    EXPECT_TRUE(text.contains(grouped)) << "the WID " << grouped.toStdString() << " is printed";
    const QString transaction = afterTransmit.value(QStringLiteral("OwnDwellAddr1")).toString().trimmed();
    EXPECT_FALSE(transaction.isEmpty()) << "the host names the transaction";
    EXPECT_TRUE(text.contains(QStringLiteral("Transaction:")) && text.contains(transaction))
        << "the transaction " << transaction.toStdString() << " is printed";
    ASSERT_FALSE(barcodes.isEmpty()) << "no PDF417 could be read back";
    const QString code = barcodes.join(QLatin1Char('\n'));
    for (const char* column : {"VehVIN", "Own1LastName", "VehMake"})
        EXPECT_TRUE(code.contains(afterTransmit.value(QLatin1String(column)).toString().trimmed()))
            << column << " in the barcode: " << code.toStdString();
    // The barcode's year element holds the model year's last two digits.
    const QString year = afterTransmit.value(QStringLiteral("VehYear")).toString().trimmed();
    EXPECT_TRUE(code.contains(QStringLiteral("\nVAL") + year.mid(2, 2) + u'\n'))
        << "VehYear " << year.toStdString() << " in the barcode: " << code.toStdString();
}

} // namespace
