// The deals with certificates of their own: a temporary in-transit deal, typed and saved, sent to the Jof deal
// service (whose deal page opens in the browser), then transmitted to completion and its in-transit
// registration printed; the in-transit type on a one-step title and registration deal, refused with its reason; a
// two-step deal whose transaction type says why it stands until the in-transit type is chosen; a one-year
// registration whose card carries the host's expiry; an amendment transmitted to completion and its amended
// applicant summary printed.
#include "JourneyDeal.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>
#include <iostream>

namespace
{

using namespace journey;

// Takes the addresses the program opens in the browser.
class BrowserCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls << url; }
};

// The journeys' deal with another transaction type.
QList<Typed> DealOfType(const char* transType)
{
    QList<Typed> deal = TheDeal();
    for (Typed& t : deal)
        if (QByteArray(t.control) == "cbTransType") {
            t.keys = transType;
            t.stored = transType;
        }
    return deal;
}

// Picks a state by its code, or by its name where the list shows names.
void ChooseState(QComboBox* combo, const QString& code, const QString& name)
{
    ASSERT_NE(combo, nullptr) << code.toStdString();
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(code) || combo->itemText(i).contains(name)) {
            Choose(combo, combo->itemText(i));
            return;
        }
    ADD_FAILURE() << combo->objectName().toStdString() << " offers no " << code.toStdString();
}

// The printed text holds the caption followed by the value.
bool Prints(const QString& text, const QString& caption, const QString& value)
{
    return text.contains(QRegularExpression(QRegularExpression::escape(caption) + QStringLiteral("\\s*") +
                                            QRegularExpression::escape(value)));
}

TEST(InTransit, SentToJofTransmittedAndItsRegistrationPrinted)
{
    Workstation ws;
    BrowserCatcher browser;
    for (const char* scheme : {"http", "https"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &browser, "Open");
    QVariantMap saved, done;
    QStringList steps;
    bool destinationShown = false;
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect(QStringLiteral("dlgInvConfirm"), {}, Press(QStringLiteral("Accept")), -1);
        ws.Modals().Expect(QStringLiteral("dlgInvPrompt"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect({}, QStringLiteral("?"), Press(QStringLiteral("Yes")), -1);
        ws.Modals().Expect({}, {}, Press(QStringLiteral("OK")), -1);
        DealDesk desk(ws, main);
        QWidget* entry = desk.NewDeal(QLatin1String(kControl));
        ASSERT_NE(entry, nullptr);
        DealDesk::TypeDeal(entry, DealOfType("NR"));
        // An in-transit deal asks for the state the vehicle goes to; the owner's licence comes from PA.
        Key(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
        auto* destination = entry->findChild<QComboBox*>(QStringLiteral("dbStateToBeTitled"));
        ASSERT_NE(destination, nullptr);
        destinationShown = destination->isVisible();
        ASSERT_TRUE(destinationShown) << "the in-transit deal shows no destination state";
        ChooseState(destination, QStringLiteral("NJ"), QStringLiteral("NEW JERSEY"));
        Key(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
        ChooseState(entry->findChild<QComboBox*>(QStringLiteral("cbOwn1LicenseState")), QStringLiteral("PA"),
                    QStringLiteral("PENNSYLVANIA"));
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S,
                          [&] { return desk.StatusOf(QLatin1String(kControl)) == QLatin1String("N"); });
        saved = desk.Row(QLatin1String(kControl));
        // "Send to JOF": the service answers with the deal's page, which opens in the browser.
        auto* jof = entry->findChild<QAction*>(QStringLiteral("tlbJOF"));
        ASSERT_NE(jof, nullptr);
        EXPECT_TRUE(jof->isEnabled()) << "an in-transit deal may be sent to JOF";
        jof->trigger();
        EXPECT_TRUE(WaitFor([&] { return !browser.urls.isEmpty(); }, 15000)) << "no deal page was opened";
        steps = desk.TransmitBothSteps(entry, QLatin1String(kControl));
        WaitForRest([&] { return !ws.Prints().isEmpty(); });
        done = desk.Row(QLatin1String(kControl));
    });
    for (const char* scheme : {"http", "https"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_EQ(saved.value(QStringLiteral("PlateTagCode")).toString().trimmed(), QStringLiteral("NR"));
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_TRUE(browser.urls.first().isValid()) << browser.urls.first().toString().toStdString();
    EXPECT_EQ(steps.join(u' ').toStdString(), "P R T");
    // The in-transit registration names the deal's owner and vehicle.
    QString text;
    for (const QString& pdf : ws.Prints())
        text += PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("TEMPORARY IN-TRANSIT REGISTRATION"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("CLERKSON"))) << text.toStdString();
    EXPECT_TRUE(text.contains(done.value(QStringLiteral("VehVIN")).toString().trimmed())) << text.toStdString();
    // What the clerk chose and what the host assigned reach the paper.
    EXPECT_EQ(saved.value(QStringLiteral("Lien2State")).toString().trimmed(), QStringLiteral("NJ"));
    EXPECT_EQ(saved.value(QStringLiteral("Own1LicState")).toString().trimmed(), QStringLiteral("PA"));
    EXPECT_TRUE(Prints(text, QStringLiteral("DESTINATION STATE:"), QStringLiteral("NJ"))) << text.toStdString();
    EXPECT_TRUE(Prints(text, QStringLiteral("ID ISSUING STATE:"), QStringLiteral("PA"))) << text.toStdString();
    const QDate issued = QDate::fromString(done.value(QStringLiteral("PlateIssueDate")).toString().left(10), Qt::ISODate);
    const QDate expires = QDate::fromString(done.value(QStringLiteral("PlateExpDate")).toString().left(10), Qt::ISODate);
    ASSERT_TRUE(issued.isValid() && expires.isValid()) << "the host assigns the plate's dates";
    EXPECT_TRUE(Prints(text, QStringLiteral("EXPIRY:"), expires.toString(QStringLiteral("MMM d, yyyy")))) << text.toStdString();
    EXPECT_TRUE(text.contains(issued.toString(QStringLiteral("MM/dd/yyyy")))) << text.toStdString();
}

// The in-transit transaction type typed on a one-step title and registration deal, whose rules ask for a plate:
// the message panel says why the plate lines stand instead of only that a requirement failed.
TEST(InTransit, OnATitleAndRegistrationDealThePanelSaysWhy)
{
    Workstation ws;
    QDir().mkpath(ws.DataRoot());
    {
        QFile ini(ws.DataRoot() + QStringLiteral("/XOCONFIG.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[APPLICATION]\r\nRegProcType=2\r\n"); // one-step and two-step deals both offered
    }
    QStringList errors;
    ws.Run([&](TfrmParent& main) {
        DealDesk desk(ws, main);
        QWidget* entry = desk.NewDeal(QLatin1String(kControl), QStringLiteral("1 Step Title and Registration"));
        ASSERT_NE(entry, nullptr);
        DealDesk::TypeDeal(entry, DealOfType("NR"));
        DealDesk::Page(entry, QStringLiteral("Plate"));
        WaitForRest([&] { return !DealDesk::Errors(entry).filter(QStringLiteral("Plate - ")).isEmpty(); });
        errors = DealDesk::Errors(entry);
    });
    std::cout << "Errors:\n  " << errors.join(QStringLiteral("\n  ")).toStdString() << std::endl;
    int explained = 0;
    for (const QString& line : errors)
        if (line.startsWith(QLatin1String("Plate - ")) &&
            line.contains(QLatin1String("The in-transit transaction type issues no plate")))
            ++explained;
    EXPECT_EQ(explained, 2) << "the issue and transfer plate lines say why they stand";
}

// A two-step title and registration deal whose transaction type is not chosen yet: the Plate page says why the
// type stands, naming the in-transit type the first step may take; once the clerk chooses it the line is gone and
// the deal is kept, ready for its first step.
TEST(InTransit, OnATwoStepDealTheTransactionTypeSaysWhyUntilInTransitIsChosen)
{
    Workstation ws;
    QStringList before, after;
    QString status;
    ws.Run([&](TfrmParent& main) {
        DealDesk desk(ws, main);
        QWidget* entry = desk.NewDeal(QLatin1String(kControl), QStringLiteral("2 Step Title and Registration"));
        ASSERT_NE(entry, nullptr);
        QList<Typed> untyped = DealOfType("NR");
        untyped.removeIf([](const Typed& t) { return QByteArray(t.control) == "cbTransType"; });
        DealDesk::TypeDeal(entry, untyped);
        DealDesk::Page(entry, QStringLiteral("Plate"));
        WaitForRest([&] { return !DealDesk::Errors(entry).filter(QStringLiteral("Plate - ")).isEmpty(); });
        before = DealDesk::Errors(entry);
        Choose(entry->findChild<QComboBox*>(QStringLiteral("cbTransType")), QStringLiteral("NR"));
        WaitForRest([&] { return DealDesk::Errors(entry).filter(QStringLiteral("Plate - ")).isEmpty(); });
        after = DealDesk::Errors(entry);
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S,
                          [&] { return desk.StatusOf(QLatin1String(kControl)) == QLatin1String("N"); });
        status = desk.StatusOf(QLatin1String(kControl));
    });
    std::cout << "Before:\n  " << before.join(QStringLiteral("\n  ")).toStdString() << "\nAfter:\n  "
              << after.join(QStringLiteral("\n  ")).toStdString() << std::endl;
    const QStringList type = before.filter(QStringLiteral("Plate - Transaction Type: requirement was failed."));
    ASSERT_EQ(type.size(), 1) << before.join(u'|').toStdString();
    EXPECT_TRUE(type.first().contains(QLatin1String("or with NR while the vehicle is in transit")))
        << type.first().toStdString();
    EXPECT_TRUE(after.filter(QStringLiteral("Plate - ")).isEmpty()) << after.join(u'|').toStdString();
    EXPECT_EQ(status.toStdString(), "N") << "the in-transit deal is kept for its first step";
}

// A one-year registration typed without an expiry: the host assigns one, the commit dialog shows it, the row
// keeps it and the printed card carries it.
TEST(OneYearRegistration, TheHostsExpiryReachesTheRowTheDialogAndTheCard)
{
    Workstation ws;
    QVariantMap done;
    QStringList steps;
    QString dialogExpiry;
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect(QStringLiteral("dlgInvConfirm"), {}, [&dialogExpiry](QWidget* w) {
            if (auto* e = w->findChild<QLineEdit*>(QStringLiteral("dbeExpDate")))
                dialogExpiry = e->text();
            Press(QStringLiteral("Accept"))(w);
        });
        ws.Modals().Expect(QStringLiteral("dlgInvConfirm"), {}, Press(QStringLiteral("Accept")), -1);
        ws.Modals().Expect(QStringLiteral("dlgInvPrompt"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect({}, QStringLiteral("?"), Press(QStringLiteral("Yes")), -1);
        ws.Modals().Expect({}, {}, Press(QStringLiteral("OK")), -1);
        DealDesk desk(ws, main);
        QWidget* entry = desk.NewDeal(QLatin1String(kControl));
        ASSERT_NE(entry, nullptr);
        DealDesk::TypeDeal(entry);
        DealDesk::Page(entry, QStringLiteral("Plate"));
        // The registration years, one.
        Choose(entry->findChild<QComboBox*>(QStringLiteral("cbRegYear")), QStringLiteral("1"));
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S,
                          [&] { return desk.StatusOf(QLatin1String(kControl)) == QLatin1String("N"); });
        steps = desk.TransmitBothSteps(entry, QLatin1String(kControl));
        WaitForRest([&] { return !ws.Prints().isEmpty(); });
        done = desk.Row(QLatin1String(kControl));
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_EQ(steps.join(u' ').toStdString(), "P R T");
    EXPECT_EQ(done.value(QStringLiteral("Own2Sex")).toString().trimmed(), QStringLiteral("1"));
    const QDate issued = QDate::fromString(done.value(QStringLiteral("PlateIssueDate")).toString().left(10), Qt::ISODate);
    ASSERT_TRUE(issued.isValid()) << done.value(QStringLiteral("PlateIssueDate")).toString().toStdString();
    const QDate year = issued.addYears(1);
    const QDate expires(year.year(), year.month(), year.daysInMonth());
    EXPECT_EQ(QDate::fromString(done.value(QStringLiteral("PlateExpDate")).toString().left(10), Qt::ISODate), expires)
        << done.value(QStringLiteral("PlateExpDate")).toString().toStdString();
    EXPECT_EQ(dialogExpiry, expires.toString(QStringLiteral("MM/dd/yyyy"))) << "the commit dialog's Expiration Date";
    QString text;
    for (const QString& pdf : ws.Prints())
        text += PdfText(pdf);
    EXPECT_TRUE(text.contains(expires.toString(QStringLiteral("MMM d, yyyy")))) << text.toStdString();
}

// An amendment typed as a deal of its own and transmitted to completion prints the amended applicant summary.
TEST(Amendment, TransmittedPrintsTheAmendedSummary)
{
    Workstation ws;
    QStringList steps;
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect(QStringLiteral("dlgInvConfirm"), {}, Press(QStringLiteral("Accept")), -1);
        ws.Modals().Expect(QStringLiteral("dlgInvPrompt"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect({}, QStringLiteral("?"), Press(QStringLiteral("Yes")), -1);
        ws.Modals().Expect({}, {}, Press(QStringLiteral("OK")), -1);
        DealDesk desk(ws, main);
        QWidget* entry = desk.NewDeal(QLatin1String(kControl));
        ASSERT_NE(entry, nullptr);
        DealDesk::TypeDeal(entry, DealOfType("MA"));
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S,
                          [&] { return desk.StatusOf(QLatin1String(kControl)) == QLatin1String("N"); });
        steps = desk.TransmitBothSteps(entry, QLatin1String(kControl));
        WaitForRest([&] { return !ws.Prints().isEmpty(); });
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_EQ(steps.join(u' ').toStdString(), "P R T");
    QString text;
    for (const QString& pdf : ws.Prints())
        text += PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Amended Applicant Summary Statement"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Corrected Owner Information"))) << text.toStdString();
}

} // namespace

#include "InTransit_test.moc"
