/*
 * Each test gets a fresh company database, process module, library and host, and SetUp has a
 * communication session running before the test body starts. The module reaches the host through a
 * link that is resolved by a lambda, so a test may put another host in place. A test usually
 * stores a registration with addDeal(), runs the module and reads the outcome through row() and
 * field(). What happened outside the row is read separately: hostItems() asks the simulator over
 * its own connection, and recoverList() reads the file in the scratch folder. The dialog service
 * is shared by the whole program, so SetUp and TearDown both reset it.
 */
#pragma once
// A transaction data module on scratch company tables, talking to the simulated host on loopback, with the
// recovery list in the scratch folder and the deal-lock hook counted.
#include "Lib/encryption/CDVEncBase.h"
#include "hostsim/HostSimProcess.h"
#include "platform/text/SafeFile.h"
#include "platform/ui/DialogService.h"
#include "processing/codec/DatasetFields.h"
#include "processing/host/uDMHost.h"
#include "processing/inquiries/udmProcessDLDVPrint.h"
#include "processing/records/ProcessModule.h"
#include "processing/records/RecordTables.h"
#include "processing/records/RecoveryListFile.h"
#include "processing/records/udmProcess.h"
#include "processing/recovery/uRecover.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kyxtest
{

using namespace kyx;
using kyx::db::Session;

// 35 characters with a blank as the 30th: the first part travels with "*" in its place.
inline const QString kInsurer = QStringLiteral("KEYSTONE MUTUAL INSURANCES CO GROUP");

class ProcessHostTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        session.SetBusyTimeout(200);
        session.OpenDatabase(Session::dbCompany, dir.path());
        kyxtest::createProcessTables(session);
        process = kyxtest::openProcess(session, encryptor);
        process->CompanyDMVCode = [] { return QStringLiteral("D1234"); };
        // The same folder as the database, so files the module places by company folder go away
        // with the scratch data.
        process->CompanyFolder = [this] { return dir.path(); };
        process->LockDeal = [this] { ++locks; };
        // As the program does: a refused verification is offered for printing.
        process->OfferRefusedPrint = [this](db::Dataset& refused, const QString& text) {
            OfferRefusedDLDVPrint(*process, refused, text);
        };
        library = std::make_unique<Vantrel>(sim.config());
        host = std::make_unique<TdmHost>(library.get());
        host->SetErrorLog([](const QString&, const QString&) {});
        host->SetClerkMessage([](const QString&) {});
        // Entries are written through the fixture's session into whatever folder the caller names,
        // while recoverList() looks only in the scratch folder.
        host->SetRecoveryQueue([this](const QString& folder, const QString& control, QString& error) {
            return QueueForRecovery(&session, folder, control, error);
        });
        linkHost();
        // A fatal failure here skips the test body and the dialog set-up below, but TearDown still
        // runs; host already exists by then, so closing the session there has an object to work
        // on.
        ASSERT_EQ(host->InitCommSession(QStringLiteral("DEMO01"), smOriginateAttended), vtSuccess);
        TDialogService::Instance().Reset();
        // A dialog the test prepared no answer for fails the test instead of waiting for a user.
        TDialogService::Instance().SetUnansweredHandler([](const QString& d) { ADD_FAILURE() << d.toStdString(); });
    }
    // The module exchanges through the fixture's host, whichever a test put there.
    void linkHost()
    {
        // The lambda reads host when it is called, not now, so replacing the unique_ptr later
        // needs no new link.
        process->Host = TServiceLink<TdmHost>([this] { return host.get(); });
    }
    void TearDown() override
    {
        host->CloseCommSession();
        TDialogService::Instance().Reset();
        // The handler would otherwise stay in the shared service and report failures in tests that
        // do not use this fixture.
        TDialogService::Instance().SetUnansweredHandler({});
    }

    // This is the table, not a fixed row: after a Locate or Append, field() reads whichever row is
    // current then.
    db::Dataset& row() { return *process->tblRegT; }
    QString field(const char* name) { return TDatasetFields(row()).editText(QString::fromLatin1(name)); }

    // Appends and posts one row whose Control is 10000001 unless extra replaces it, so a second
    // deal in the same test needs its own "Control=..." entry.
    void addDeal(const QString& vin, const QString& transType = QStringLiteral("PRLM"), const QStringList& extra = {})
    {
        row().Append();
        TDatasetFields f(row());
        const std::pair<const char*, QString> values[] = {
            {"StateCode", QStringLiteral("PA01")},        {"CompanyCode", QStringLiteral("DEMO01")},
            {"TransType", transType},                      {"Own1FirstName", QStringLiteral("JOHN")},
            {"Own1LastName", QStringLiteral("PUBLIC")},   {"Own1Type", QStringLiteral("I")},
            {"Control", QStringLiteral("10000001")},      {"VehVIN", vin},
            {"PlateExpDate", QStringLiteral("2026-05-31")}, {"PlateType", QStringLiteral("PC")},
            {"Warranty", QStringLiteral("1000")},          {"TransactionStatus", QStringLiteral("N")},
            {"TradeYear", QStringLiteral("2019")},         {"InsAgent", kInsurer},
            {"Lien1LastName", QStringLiteral("FIRST NATIONAL BANK")}, {"Section9", QStringLiteral("~~~~A;O1|||~")},
        };
        for (const auto& [name, value] : values)
            f.setEditText(QString::fromLatin1(name), value);
        // Applied after the defaults, so an extra wins over them. The split is at the first "="
        // only: "Fee1=39" sets Fee1 to 39, "Msg1=A=B" stores "A=B", and "Msg1=" stores an empty
        // text.
        for (const QString& pair : extra)
            f.setEditText(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        row().Post();
    }

    // The host's items of a type with a status letter (V available, R reserved, I issued).
    QStringList hostItems(const QString& type, const QString& status)
    {
        // A failed connect or exchange is recorded by EXPECT without leaving the method, so after
        // such a failure the returned list says nothing about the inventory.
        HostConnection control(sim.config());
        EXPECT_EQ(control.connect(1000), HostConnection::Status::Ok);
        HostMessage request(QStringLiteral("INVENTORY"));
        request.setField(QStringLiteral("Company"), QStringLiteral("DEMO01"));
        request.setField(QStringLiteral("Location"), QStringLiteral("T01"));
        request.setField(QStringLiteral("Type"), type);
        request.setField(QStringLiteral("Status"), status);
        HostMessage reply;
        EXPECT_EQ(control.exchange(request, reply, 2000), HostConnection::Status::Ok);
        QStringList items = reply.bodyText().split(u':', Qt::SkipEmptyParts);
        for (QString& item : items)
            item = item.trimmed();
        // SkipEmptyParts drops only parts of zero length. A part made of blanks becomes empty by
        // the trimming above and has to be removed here: "A1: :B2" gives A1 and B2.
        items.removeAll(QString());
        return items;
    }

    // The result of the read and its error text are not examined, so a file that cannot be read
    // does not fail the test here.
    QByteArray recoverList()
    {
        QByteArray bytes;
        QString error;
        ReadTextFileBytes(dir.path() + QStringLiteral("/Recover.txt"), &bytes, &error);
        return bytes;
    }

    // The order matters because members are destroyed from the last to the first: host goes before
    // the library whose pointer it was given, process before the encryptor and session it was
    // opened with, and the scratch folder last.
    kyxtest::ScratchDir dir;
    Session session;
    TCDVEncBase encryptor;
    std::unique_ptr<TdmProcess> process;
    kyxtest::HostSimProcess sim;
    std::unique_ptr<Vantrel> library;
    std::unique_ptr<TdmHost> host;
    // Calls of the LockDeal hook; gtest builds a new fixture object for each test, so the count
    // starts at zero.
    int locks = 0;
};


} // namespace kyxtest
