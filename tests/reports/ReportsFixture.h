/*
 * Gives a report test its own working environment: OpenScratchDatabases makes the folders and
 * opens the databases, SetUp creates the empty tables, and MakeScratchReports builds the report
 * module on top of them. A test then adds rows through Insert and its shorthands, runs a report,
 * and reads the outcome from the fakes: jobs in the spooler, errors in the context, texts of the
 * boxes shown. The spooler and the dialog service are process-wide, so TearDown clears both;
 * otherwise one test's state would reach the next.
 */
#pragma once
// Databases in a scratch folder with the tables the reports read (the columns the tests use), a workstation
// context the test sets, and a print spooler that keeps the jobs instead of printing them.
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/report/PreviewHost.h"
#include "platform/report/PrintSpooler.h"
#include "platform/ui/DialogService.h"
#include "reports/cKYXPrinters.h"
#include "reports/udmReports.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace rpttest
{

// The answers are plain public fields, so a test can change them after SetUp and the next call
// returns the new value.
struct FakeContext : IReportContext {
    QString root, exports;
    bool randD = false;
    int adjTop = 0, adjLeft = 0;
    QStringList silentCodes;
    // Mutable because LogError is const in the interface, yet has to record what it is given.
    mutable QStringList errors;
    QString DataRoot() const override { return root; }
    QString ExportFolder() const override { return exports; }
    QString ProgramPrefix() const override { return QStringLiteral("XOQKYX"); }
    bool RandDMode() const override { return randD; }
    int RegCertificateAdjTop() const override { return adjTop; }
    int RegCertificateAdjLeft() const override { return adjLeft; }
    bool singleLine = false;
    bool SingleLineDebitSummary() const override { return singleLine; }
    QDate lastProcessed;
    QDate LastDateProcessed() const override { return lastProcessed; }
    QString CompanyName() const override { return QStringLiteral("Keystone Motors"); }
    QString CompanyXoqCode() const override { return QStringLiteral("C123"); }
    // Leaves the decision to IsSilentRow and lets the test supply just the codes, which are none
    // by default.
    bool IsSilentMode(const TReportRow& row) const override { return IsSilentRow(row, silentCodes); }
    void LogError(const QString& message, const QString& where) const override
    {
        errors << where + QStringLiteral(": ") + message;
    }
};

// Submit accepts each job and leaves the error text untouched; a test that needs a refusal has to
// derive from this and override it.
struct FakeSpooler : kyx::report::PrintSpooler {
    QStringList printers{QStringLiteral("Office"), QStringLiteral("Forms")};
    QString defaultPrinter = QStringLiteral("Office");
    QStringList trays{QStringLiteral("Auto"), QStringLiteral("Tray1"), QStringLiteral("Tray2")};
    struct Job {
        kyx::report::PrintJob job;
        // The page count is kept, not the pages, so a test can check how much was printed but not
        // its content.
        int pages;
    };
    QList<Job> jobs;
    QStringList Printers() const override { return printers; }
    QString DefaultPrinter() const override { return defaultPrinter; }
    QStringList InputSlots(const QString&) const override { return trays; }
    bool Submit(const kyx::report::PreparedReport& report, const kyx::report::PrintJob& job, QString*) override
    {
        jobs.append({job, report.PageCount()});
        return true;
    }
};

// Column list shared by Regt and RegtPg. Insert also looks up column types here, so a column's
// type in this list decides how its values are bound.
inline kyx::db::FieldDefList RegtLayout()
{
    using namespace kyx::db;
    FieldDefList f;
    for (const char* name : {"Control",
                             "TransactionStatus",
                             "PlateTagCode",
                             "Certificate",
                             "TitleNum",
                             "VehVIN",
                             "VehYear",
                             "VehMake",
                             "VehFuel",
                             "VehGrossWeight",
                             "VehGrossCombWeight",
                             "VehEmptyWeight",
                             "VehBody",
                             "Own1LastName",
                             "Own1FirstName",
                             "OwnA1MiddleName",
                             "Own2LastName",
                             "Own2FirstName",
                             "OwnA2MiddleName",
                             "Own2Type",
                             "OwnAddress1",
                             "OwnAddress2",
                             "OwnCity",
                             "OwnState",
                             "OwnZip",
                             "OwnCounty",
                             "LeaseCounty",
                             "Plate",
                             "Sticker",
                             "UnSticker",
                             "VehRecallInd",
                             "Msg1",
                             "Msg2",
                             "Msg3",
                             "Msg4",
                             "Own1Sex",
                             "Lease1Character",
                             "Lease2Character",
                             "VehicleClass",
                             "EmisInspInd",
                             "Own1Type",
                             "LeaseMail",
                             "Lien1FirstName",
                             "Lien1LastName",
                             "Dealer",
                             "OwnLocAddress1",
                             "EmisTestType",
                             "InsCode",
                             "VehOdomStatus",
                             "VehCond",
                             "TransType"})
        f << FieldDef{QString::fromLatin1(name), ftString, 60, false};
    // Values for these columns must reach Insert as ISO dates, for example 2026-03-31; another
    // format becomes an invalid date there without a test failure at that point.
    for (const char* name : {"PlateExpDate", "PlateIssueDate", "NotaryDate", "EmisInsExpDate"})
        f << FieldDef{QString::fromLatin1(name), ftDate, 0, false};
    for (const char* name : {"EFTAmount", "Fee1", "LocalTax", "Fee2", "RegFee"})
        f << FieldDef{QString::fromLatin1(name), ftCurrency, 0, false};
    return f;
}

// The scratch data root's folders, with the session's three databases opened on them.
inline void OpenScratchDatabases(kyx::db::Session& session, const kyxtest::ScratchDir& scratch)
{
    using kyx::db::Session;
    // The folders are made before the databases are opened on them. EXPORT gets no database; it is
    // the folder the fake context names for exports.
    for (const char* folder : {"TBLS", "DATA", "COMPANY", "EXPORT"})
        QDir().mkpath(scratch.file(QString::fromLatin1(folder)));
    session.OpenDatabase(Session::dbTbls, scratch.file(QStringLiteral("TBLS")));
    session.OpenDatabase(Session::dbData, scratch.file(QStringLiteral("DATA")));
    session.OpenDatabase(Session::dbCompany, scratch.file(QStringLiteral("COMPANY")));
}

// The report module over the session, its context a fake on the scratch root, printing to a fake spooler, no
// printer chosen and no box pending.
// dictionary: the one whose field encryptor the reports read the owner columns through (nullptr: none).
inline std::unique_ptr<TdmReports> MakeScratchReports(kyx::db::Session& session, const kyxtest::ScratchDir& scratch,
                                                      FakeContext*& context, std::shared_ptr<FakeSpooler>& spooler,
                                                      const TdmDataDictionary* dictionary = nullptr)
{
    // A raw pointer, handed out so that the test can go on changing the context. Ownership passes
    // to the module in the return statement, so the pointer must not be deleted by the caller or
    // used after the module is gone.
    context = new FakeContext;
    // Both folder values end in a slash, so a file name can be appended directly.
    context->root = scratch.path() + QLatin1Char('/');
    context->exports = scratch.file(QStringLiteral("EXPORT")) + QLatin1Char('/');
    spooler = std::make_shared<FakeSpooler>();
    kyx::report::SetSpooler(spooler);
    // Drops answers and shown boxes left from earlier, so that a test counts its own alone.
    TDialogService::Instance().Reset();
    return std::make_unique<TdmReports>(&session, std::unique_ptr<IReportContext>(context), dictionary);
}

class ReportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using namespace kyx::db;
        OpenScratchDatabases(session, scratch);
        // Both tables have the same columns, which lets InsertRegt fill either by name.
        CreateTable(session, Session::dbCompany, QStringLiteral("Regt"), RegtLayout(), {});
        CreateTable(session, Session::dbCompany, QStringLiteral("RegtPg"), RegtLayout(), {});
        CreateTable(session, Session::dbTbls, QStringLiteral("Lookup"),
                    {{QStringLiteral("TableName"), ftString, 20, false},
                     {QStringLiteral("Code"), ftString, 10, false},
                     {QStringLiteral("Description"), ftString, 40, false},
                     {QStringLiteral("SortOrder"), ftInteger, 0, false}},
                    {});
        CreateTable(session, Session::dbData, QStringLiteral("Lien"),
                    {{QStringLiteral("LienCode"), ftString, 10, false}, {QStringLiteral("ELTInd"), ftString, 1, false}},
                    {});
        reports = MakeScratchReports(session, scratch, context, spooler);
        // The opener records the file instead of starting a program. The flag is read at the call,
        // so a test may clear desktopShowsFiles after SetUp to act out a failed opening.
        reports->SetFileOpener([this](const QString& file) {
            opened << file;
            return desktopShowsFiles;
        });
    }
    void TearDown() override
    {
        // The module goes before the spooler is taken away, and takes the context with it: the
        // context pointer dangles from here on.
        reports.reset();
        kyx::report::SetSpooler(nullptr);
        // Has to come before Reset, which would clear the queue. An answer left over means that a
        // box the test expected never asked for it, and fails the test.
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
        TDialogService::Instance().Reset();
    }

    // Adds one row, with the values as parameters. The map sorts by column name, and keys() and
    // the loop below share that order, which pairs P0 with the first column: Plate and Control
    // give "insert into Regt (Control,Plate) values (:P0,:P1)". At least one value is needed,
    // since an empty map leaves both lists empty.
    void Insert(const QString& database, const QString& table, const QMap<QString, QString>& values)
    {
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << QStringLiteral(":P%1").arg(i);
        kyx::db::Query q(&session, database,
                         QStringLiteral("insert into %1 (%2) values (%3)")
                             .arg(table, values.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        // Types come from the Regt layout whichever table is filled. A column it lacks, such as
        // SortOrder of Lookup, is bound as a string.
        QMap<QString, kyx::db::FieldType> types;
        for (const kyx::db::FieldDef& def : RegtLayout())
            types.insert(def.Name, def.DataType);
        int i = 0;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            kyx::db::Param* param = q.ParamByName(QStringLiteral("P%1").arg(i++));
            const kyx::db::FieldType type = types.value(it.key(), kyx::db::ftString);
            if (type == kyx::db::ftDate) {
                param->SetAsDate(QDate::fromString(it.value(), Qt::ISODate));
            } else {
                // Currency amounts arrive as text too; the parameter is told the column's type
                // first.
                param->SetDataType(type);
                param->SetAsString(it.value());
            }
        }
        q.ExecSQL();
    }
    void InsertRegt(const QMap<QString, QString>& values, const QString& table = QStringLiteral("Regt"))
    {
        Insert(kyx::db::Session::dbCompany, table, values);
    }
    void Lookup(const char* table, const char* code, const char* description, int sort = 0)
    {
        Insert(kyx::db::Session::dbTbls, QStringLiteral("Lookup"),
               {{QStringLiteral("TableName"), QString::fromLatin1(table)},
                {QStringLiteral("Code"), QString::fromLatin1(code)},
                {QStringLiteral("Description"), QString::fromLatin1(description)},
                {QStringLiteral("SortOrder"), QString::number(sort)}});
    }
    // Shown boxes' texts.
    static QStringList Boxes()
    {
        QStringList texts;
        for (const TDialogRecord& record : TDialogService::Instance().Shown())
            texts << record.text;
        return texts;
    }

    // Declared before session, and so destroyed after it: the folder outlives the databases opened
    // in it.
    kyxtest::ScratchDir scratch;
    kyx::db::Session session{QStringLiteral("reports-test")};
    FakeContext* context = nullptr;
    std::shared_ptr<FakeSpooler> spooler;
    std::unique_ptr<TdmReports> reports;
    QStringList opened;
    bool desktopShowsFiles = true; // false: the desktop has no program for the files handed to it
};

} // namespace rpttest
