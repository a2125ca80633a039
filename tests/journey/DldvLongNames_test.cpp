// A deal's owner with a three-letter suffix and a long middle name verified from the registration screen with a
// 13-character licence typed into the verification window: what the state host received, read back from it
// field by field, is the person the clerk typed, and the deal keeps the names whole.
#include "JourneyDeal.h"
#include "screens/rules/DldvPoaData.h"

#include <iostream>

namespace
{

using namespace journey;

// Fifteen letters with a hyphen. The same constant is typed, expected in the verification window,
// expected at the host and expected in the stored row, so a cut or a changed character at any of
// these steps makes a comparison fail.
const char* const kMiddle = "MARIA-ALEXANDRA";
const char* const kLicence = "A123456789012";

// The deal of the other journeys with this owner's names.
QList<Typed> OwnerDeal()
{
    // Only the three matching controls are changed; everything else stays as TheDeal() gives it. A
    // control name that is not in that list changes nothing here, and the test would then fail on
    // the names it reads back.
    QList<Typed> deal = TheDeal();
    // The loop takes a reference because the entries are changed in place. Both keys and stored
    // get the new value, since these names are expected to be kept exactly as typed.
    for (Typed& t : deal) {
        const QLatin1String control(t.control);
        if (control == QLatin1String("edtOwner1FName"))
            t.keys = t.stored = "ANNA";
        else if (control == QLatin1String("edtOwner1MName"))
            t.keys = t.stored = kMiddle;
        else if (control == QLatin1String("cbOwner1LName"))
            t.keys = t.stored = "SMITH III";
    }
    return deal;
}

// The inquiry record the host keeps under a reference, asked for as an inquiry recovery: "section/field" -> value.
QMap<QString, QString> HostInquiry(kyxtest::HostSimProcess& host, const QString& reference)
{
    // Stays empty when connecting, opening or asking fails. The caller asserts that the map is not
    // empty, so a host that cannot be reached is reported there and not as nine wrong fields.
    QMap<QString, QString> fields;
    kyx::HostConnection c(host.config());
    if (c.connect(1000) != kyx::HostConnection::Status::Ok)
        return fields;
    // The session is opened with its mode and company before the inquiry is sent on the same
    // connection.
    kyx::HostMessage open(QStringLiteral("OPEN"));
    open.setField(QStringLiteral("Mode"), QString::number(kyx::smOriginateAttended));
    open.setField(QStringLiteral("Company"), QStringLiteral("DEMO01"));
    kyx::HostMessage reply;
    if (c.exchange(open, reply, 2000) != kyx::HostConnection::Status::Ok)
        return fields;
    kyx::HostMessage ask(QStringLiteral("SENDRCV"));
    // Sections are parted by ^ and fields by $, with % at the end. Here ICVR is the sixth field of
    // section 1, section 2 is empty, and the reference stands alone in section 3.
    ask.setBodyText(QStringLiteral("PA02$DEMO01$$$$ICVR^^%1%").arg(reference));
    if (c.exchange(ask, reply, 2000) != kyx::HostConnection::Status::Ok)
        return fields;
    QString text = reply.bodyText();
    // Takes off the closing % if there is one, as it would otherwise stick to the last field's
    // value.
    text.chop(text.endsWith(u'%') ? 1 : 0);
    const QStringList sections = text.split(u'^');
    // Keys count from 1 while the lists count from 0: sections.at(1) with values.at(2) becomes
    // "2/3". Empty fields are kept by split, so a blank one does not shift the positions after it.
    for (int s = 0; s < sections.size(); ++s) {
        const QStringList values = sections.at(s).split(u'$');
        for (int f = 0; f < values.size(); ++f)
            fields.insert(QStringLiteral("%1/%2").arg(s + 1).arg(f + 1), values.at(f));
    }
    return fields;
}

// The deal is saved, verified and saved again while the program runs; the host's record and the
// stored row are compared only after Run has returned.
TEST(DldvLongNames, TheHostReceivesTheWholePersonAndTheDealKeepsIt)
{
    Workstation ws;
    QVariantMap stored;
    QStringList prefilled;
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect({}, QStringLiteral("information for future use?"), Press(QStringLiteral("No")), -1);
        ws.Modals().Expect(QStringLiteral("dlgInvPrompt"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect(QStringLiteral("dlgOvernight"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect({}, QStringLiteral("ready to print the Applicant Summary"), Press(QStringLiteral("OK")), -1);
        DealDesk desk(ws, main);
        QWidget* entry = desk.NewDeal(QLatin1String(kControl));
        ASSERT_NE(entry, nullptr);
        DealDesk::TypeDeal(entry, OwnerDeal());
        // The condition waits for the deal's row to reach status N, so the verification starts
        // from a deal that is already in the database.
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S,
                          [&] { return desk.StatusOf(QLatin1String(kControl)) == QLatin1String("N"); });
        DealDesk::Page(entry, QStringLiteral("Owner"));
        // Both windows follow from the click on btnOwn1DLDV, so their handlers have to be
        // registered before it.
        ws.Modals().Expect(QStringLiteral("dlgDLDVConfirm"), {}, Press(QStringLiteral("Confirm")));
        ws.Modals().Expect(QStringLiteral("DLDVInq"), {}, [&prefilled](QWidget* w) {
            // A field that is not found is left out, which makes the list shorter and the later
            // comparison fail instead of crashing on a null pointer.
            for (const char* name : {"FirstName", "MiddleName", "LastName", "Suffix"})
                if (auto* e = w->findChild<QLineEdit*>(QLatin1String(name)))
                    prefilled << e->text();
            Type(w->findChild<QWidget*>(QStringLiteral("DLNum")), QLatin1String(kLicence));
            Type(w->findChild<QWidget*>(QStringLiteral("edtexp")), QStringLiteral("08312030"));
            Type(w->findChild<QWidget*>(QStringLiteral("edtDOB")), QStringLiteral("05141980"));
            Click(w->findChild<QAbstractButton*>(QStringLiteral("BtnInq")));
        });
        Click(entry->findChild<QAbstractButton*>(QStringLiteral("btnOwn1DLDV")));
        WaitForRest([&] { return !prefilled.isEmpty(); });
        // This second save stores the result of the verification. Flag 1 of the string in
        // Lease2DOB becoming 1 shows that the row has been written again.
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S, [&] {
            return dldv::Flag(desk.Row(QLatin1String(kControl)).value(QStringLiteral("Lease2DOB")).toString(), 1) ==
                   u'1';
        });
        stored = desk.Row(QLatin1String(kControl));
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    // The clerk typed SMITH III into one control; the window is expected to offer it as last name
    // SMITH and suffix III.
    EXPECT_EQ(prefilled, (QStringList{QStringLiteral("ANNA"), QLatin1String(kMiddle), QStringLiteral("SMITH"),
                                      QStringLiteral("III")}));

    // The host's copy of the verification, field by field as the inquiry record carries them (handed back as
    // an inquiry recovery).
    const QMap<QString, QString> host = HostInquiry(ws.Host(), QLatin1String(kControl));
    ASSERT_FALSE(host.isEmpty()) << "the host keeps no verification under " << kControl;
    // Dates are typed month first and reach the host year first: 08312030 becomes 20300831. The
    // suffix travels in section 5, apart from the other names in section 2. The column text only
    // labels a failure.
    const struct {
        const char* position;
        const char* column;
        const char* value;
    } sent[] = {
        {"1/6", "TranType", "ICVR"},      {"2/2", "LicenseReq", "20300831"}, {"2/3", "TitleReq", kMiddle},
        {"2/4", "MakeReq", kLicence},     {"2/5", "VINReq", "ANNA"},         {"2/6", "NameReq", "SMITH"},
        {"2/7", "DealerReq", "19800514"}, {"2/8", "PlateReq", "PA"},         {"5/3", "OwnType1", "III"},
    };
    for (const auto& s : sent)
        EXPECT_EQ(host.value(QLatin1String(s.position)), QLatin1String(s.value)) << s.column;

    // Splitting the name for the inquiry must not alter the deal, so the last name still includes
    // its suffix after the second save.
    EXPECT_EQ(stored.value(QStringLiteral("Own1LastName")).toString(), QStringLiteral("SMITH III"));
    EXPECT_EQ(stored.value(QStringLiteral("OwnA1MiddleName")).toString(), QLatin1String(kMiddle));
    EXPECT_EQ(stored.value(QStringLiteral("Own1FirstName")).toString(), QStringLiteral("ANNA"));
}

} // namespace
