/*
 * Gives each test its own scratch databases and a report module working on them. SetUp creates the
 * tables from the field CSV, adds one company and one county, and connects the cipher key and the
 * preview host. A test then adds rows with Deal() and Inquiry() and calls Run(), which prints to a
 * bundle file and loads it back as pages; reports sent to a window are collected in previews
 * instead. The spooler and the dialog service outlive a test, so TearDown puts both back.
 */
#pragma once
// The printouts over the shipped table layouts: the company, county lookup and a cipher key in place, the report
// module printing to a fake spooler and previews kept; deals and inquiries added by the test.
#include "Lib/dictionary/DDCsv.h"
#include "Lib/dictionary/DDDictionary.h"
#include "Lib/dictionary/uDMDataDictionary.h"
#include "Lib/encryption/CDVEncBase.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "reports/CBarCode.h"
#include "reports/ReportsFixture.h"
#include "reports/urptITCertificates.h"
#include "support/FieldCsvDictionary.h"
#include "support/TestClock.h"

namespace rpttest
{

using Values = QList<std::pair<const char*, QString>>;

class PrintoutsTest : public ::testing::Test
{
protected:
    // Declared first, so it is constructed before the other members and destroyed after them.
    const kyxtest::FixedClock clock;

    void SetUp() override
    {
        OpenScratchDatabases(session, scratch);
        const TDDCsvFile csv = DDReadCsvFile(kyxtest::programDir() + QStringLiteral("/ddFields.csv"));
        // A fatal failure in SetUp makes the test framework skip the test body, so no report runs
        // on missing tables.
        ASSERT_TRUE(csv.Error.isEmpty()) << csv.Error.toStdString();
        const TDDDictionary dictionary = kyxtest::dictionaryFromFieldCsv(csv);
        // The logical name picks the layout and the file name the table. Regt.db and RegtPg.db
        // share one layout, as do InquiryArch.db and Inquiry.db.
        for (auto [database, logical, file] : {std::tuple{kyx::db::Session::dbCompany, "Regt", "Regt.db"},
                                               std::tuple{kyx::db::Session::dbCompany, "Inquiry", "InquiryArch.db"},
                                               std::tuple{kyx::db::Session::dbCompany, "Regt", "RegtPg.db"},
                                               std::tuple{kyx::db::Session::dbCompany, "Inquiry", "Inquiry.db"},
                                               std::tuple{kyx::db::Session::dbTbls, "Lookup", "Lookup.db"},
                                               std::tuple{kyx::db::Session::dbData, "InsCo", "InsCo.db"},
                                               std::tuple{kyx::db::Session::dbData, "Lien", "Lien.db"},
                                               std::tuple{kyx::db::Session::dbData, "Company", "Company.db"},
                                               std::tuple{kyx::db::Session::dbTbls, "Body", "Body.db"},
                                               std::tuple{kyx::db::Session::dbTbls, "Make", "Make.db"}}) {
            const TDDTableLayout layout = dictionary.Layout(QString::fromLatin1(logical), QString());
            ASSERT_FALSE(layout.IsEmpty()) << logical;
            kyx::db::CreateTable(session, database, QString::fromLatin1(file), layout.Fields, layout.Indexes);
        }
        Add(kyx::db::Session::dbData, "Company.db",
            {{"Id", QStringLiteral("1")},
             {"XOQCode", QStringLiteral("C123")},
             {"DMVCode", QStringLiteral("D77")},
             {"Name1", QStringLiteral("KEYSTONE MOTORS")},
             {"Name2", QStringLiteral("OF ERIE")},
             {"Address1", QStringLiteral("9 STATE ST")},
             {"City", QStringLiteral("ERIE")},
             {"State", QStringLiteral("PA")},
             {"ZIP", QStringLiteral("165011234")},
             {"Phone", QStringLiteral("8145550123")}});
        // ERIE is the county that Deal() gives its owner, and 25 is the code that Pdf417Of()
        // passes for it.
        Add(kyx::db::Session::dbTbls, "Lookup.db",
            {{"TableName", QStringLiteral("COUNTY")},
             {"Code", QStringLiteral("25")},
             {"Description", QStringLiteral("ERIE")}});
        // Deal() encrypts OwnSupp2 with this same object, so the key has to be set before the
        // first deal is added.
        encryptor.SetKey(QByteArray(32, 'k'));
        // The key reaches the reports as in the program: through the dictionary the report module is handed.
        dictionaryModule = std::make_unique<TdmDataDictionary>(&session, TDDFolders{});
        // Only the address is stored; encryptor is declared before dictionaryModule and so
        // outlives it.
        dictionaryModule->cebDMD = &encryptor;
        reports = MakeScratchReports(session, scratch, context, spooler, dictionaryModule.get());
        // Run() looks for its file in this same folder. The trailing slash matters there, because
        // the file name is appended directly.
        reports->SetBundlePath(scratch.file(QStringLiteral("Printer/")));
        // The pages are copied into previews, so they can be examined after the report has ended.
        // The returned handle is the new count, 1 for the first preview and never 0; closing a
        // preview removes nothing from the list.
        reports->SetPreviewHost({[this](const kyx::report::PreviewRequest& request) {
                                     previews << *request.pages;
                                     return quintptr(previews.size());
                                 },
                                 [](quintptr) {}});
    }
    void TearDown() override
    {
        // Released before the dictionary module it was handed.
        reports.reset();
        dictionaryModule.reset();
        kyx::report::SetSpooler(nullptr);
        // An answer still queued means that an expected dialog never appeared. Reset then keeps it
        // from reaching the next test.
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
        TDialogService::Instance().Reset();
    }

    // Appends one row. Fields are set in list order, so when a name occurs twice the later value
    // stays.
    void Add(const QString& database, const char* table, const Values& values)
    {
        kyx::db::Table t(&session, database, QString::fromLatin1(table));
        t.Open();
        t.Append();
        for (const auto& [field, value] : values) {
            kyx::db::Field* f = t.FieldByName(QString::fromLatin1(field));
            // A null string clears the field, whereas an empty but non-null one is stored as text.
            // Date columns take ISO text such as 2031-06-17.
            if (value.isNull())
                f->Clear();
            else if (f->DataType() == kyx::db::ftDate)
                f->SetAsDate(QDate::fromString(value, Qt::ISODate));
            else
                f->SetAsString(value);
        }
        t.Post();
        t.Close();
    }

    // A completed deal; extra values replace or add columns.
    void Deal(const char* control, const Values& extra = {})
    {
        Values values{{"Control", QString::fromLatin1(control)},
                      {"TransactionStatus", QStringLiteral("T")},
                      {"PlateTagCode", QStringLiteral("NR")},
                      {"Certificate", QStringLiteral("26347P0000123A0001")},
                      {"TitleNum", QStringLiteral("76543210901")},
                      {"Dealer", QStringLiteral("D0042")},
                      {"Own1Type", QStringLiteral("I")},
                      {"Own1FirstName", QStringLiteral("JANE")},
                      {"Own1LastName", QStringLiteral("DOE")},
                      {"OwnLocAddress1", QStringLiteral("DOE JANE")},
                      {"OwnAddress1", QStringLiteral("12 MAIN ST")},
                      {"OwnCity", QStringLiteral("ERIE")},
                      {"OwnState", QStringLiteral("PA")},
                      {"OwnZIP", QStringLiteral("165011234")},
                      {"OwnCounty", QStringLiteral("ERIE")},
                      {"VehVIN", QStringLiteral("1HGCM82633A004352")},
                      {"VehYear", QStringLiteral("2021")},
                      {"VehMake", QStringLiteral("HONDA")},
                      {"VehBody", QStringLiteral("4D")},
                      {"Plate", QStringLiteral("CB12345")},
                      {"OwnSupp2", encryptor.EncryptString(QStringLiteral("D1234567")).toString()},
                      {"EFTAmount", QStringLiteral("641.70")},
                      {"PlateIssueDate", QStringLiteral("2031-06-17")},
                      {"PlateExpDate", QStringLiteral("2031-07-17")}};
        // Names are compared by content, since equal literals may have different addresses. The
        // default is removed before the new value is appended, so each column stays in the list
        // once.
        for (const auto& [field, value] : extra) {
            auto same = [f = field](const auto& item) { return qstrcmp(item.first, f) == 0; };
            values.removeIf(same);
            values.append({field, value});
        }
        Add(kyx::db::Session::dbCompany, "Regt.db", values);
    }

    // An answered title inquiry.
    void Inquiry(const char* reference, const char* reason, const Values& extra = {})
    {
        Values values{{"Reference", QString::fromLatin1(reference)}, {"Status", QStringLiteral("0")},
                      {"CompCode", QStringLiteral("C123")},          {"UserId", QStringLiteral("CLERK1")},
                      {"ReasonCode", QString::fromLatin1(reason)},   {"NameReq", QStringLiteral("26347P0000123A0001")},
                      {"OwnLine1", QStringLiteral("DOE JANE")},      {"MakeBody", QStringLiteral("HONDA4D   ")},
                      {"VIN", QStringLiteral("1HGCM82633A004352")}};
        // Defaults are not removed here; an extra NameReq simply follows the default one and wins
        // because Add() sets it last.
        values.append(extra);
        // The row goes to the archive table, so a report that reads inquiries by source needs
        // rscArchive to find it.
        Add(kyx::db::Session::dbCompany, "InquiryArch.db", values);
    }

    // Prints one report to a file and returns its pages. When no file can be loaded the result is
    // a report without pages, so callers that need content must check for it.
    kyx::report::PreparedReport Run(TReportType type, const QStringList& keys, TReportSource source = rscCurrent,
                                    TReportReturnStatus expect = rsSuccessful)
    {
        const QString file = scratch.file(QStringLiteral("Printer/") + DefaultFileName[type]);
        // Without this, a report that wrote nothing would be judged by the file of an earlier run.
        QFile::remove(file);
        reports->SetReportSource(source);
        // An EXPECT, because the fatal ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_EQ(reports->ExecuteReport(type, &keys, nullptr, rdsFile, 1, 1, 1, nullptr), expect);
        // The source stays set in the module, so it is put back for the next run.
        reports->SetReportSource(rscCurrent);
        return kyx::report::PreparedReport::Load(file).value_or(kyx::report::PreparedReport{});
    }

    static QStringList Texts(const kyx::report::PreparedPage& page)
    {
        // Keeps the order of the items on the page and leaves out those of other kinds, such as
        // images or lines.
        QStringList texts;
        for (const kyx::report::PageItem& item : page.items)
            if (item.kind == kyx::report::PageItem::Text)
                texts << item.text;
        return texts;
    }

    // The row as the report reads it.
    QByteArray Pdf417Of(TTitleBarcodeVariant variant, const char* control)
    {
        // Builds the expected barcode text from the stored record, so a test can compare it with
        // what a report printed. The query stays open while TDatasetRow reads from it.
        kyx::db::Query q(&session, kyx::db::Session::dbCompany,
                         QStringLiteral("select * from Regt.db where Control = :C"));
        q.ParamByName(QStringLiteral("C"))->SetAsString(QString::fromLatin1(control));
        q.Open();
        return TitleBarcodeText(variant, TDatasetRow(q), QStringLiteral("25"));
    }

    // Members are destroyed in reverse order: the reports go before the dictionary module, that
    // before the encryptor and session it points to, and the scratch folder last of these.
    kyxtest::ScratchDir scratch;
    kyx::db::Session session{QStringLiteral("printouts-test")};
    TCDVEncBase encryptor;
    std::unique_ptr<TdmDataDictionary> dictionaryModule;
    FakeContext* context = nullptr;
    std::shared_ptr<FakeSpooler> spooler;
    std::unique_ptr<TdmReports> reports;
    QList<kyx::report::PreparedReport> previews;
};

} // namespace rpttest
