// The registration certificate of a deal stored as the program stores a completed one: the shipped table
// layouts, money and dates in their own column types, the owner's birth date and id enciphered, the
// certificate printed from the communication tables as after a transmit. Asserts on the prepared pages' text.
#include "Lib/dictionary/DDCsv.h"
#include "Lib/dictionary/DDDictionary.h"
#include "Lib/encryption/CDVEncBase.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "reports/ReportsFixture.h"
#include "reports/urptCertificates.h"
#include "support/FieldCsvDictionary.h"
#include "support/TestClock.h"

using namespace rpttest;
using kyx::db::Session;
using kyx::report::PageItem;
using kyx::report::PreparedReport;

namespace
{

// Prints a certificate from real tables in a scratch directory. SetUp creates the tables and the
// reports object, StoreCompletedDeal writes the one deal, and PrintAfterTransmit runs the report
// and returns its text. A test must store the deal before printing, because SetUp adds only the
// insurance company and county rows. Each test has its own fixture object, so tables and printed
// files aren't shared between tests.
class CompletedDeal : public ::testing::Test
{
protected:
    // The plate expires a year after the day the certificate prints on.
    const kyxtest::FixedClock clock;

    // The ASSERT checks leave SetUp at once on failure, and the test body is then skipped, so a
    // test doesn't run against half-built tables.
    void SetUp() override
    {
        OpenScratchDatabases(session, scratch);
        const TDDCsvFile csv = DDReadCsvFile(kyxtest::programDir() + QStringLiteral("/ddFields.csv"));
        ASSERT_TRUE(csv.Error.isEmpty()) << csv.Error.toStdString();
        const TDDDictionary dictionary = kyxtest::dictionaryFromFieldCsv(csv);
        // The dictionary is asked by logical name, while the table is created under its file name
        // in the database given beside it.
        for (auto [database, logical, file] :
             {std::tuple{Session::dbCompany, "Regt", "Regt.db"}, std::tuple{Session::dbTbls, "Lookup", "Lookup.db"},
              std::tuple{Session::dbData, "InsCo", "InsCo.db"}, std::tuple{Session::dbData, "Lien", "Lien.db"},
              std::tuple{Session::dbTbls, "Body", "Body.db"}, std::tuple{Session::dbTbls, "Make", "Make.db"}}) {
            const TDDTableLayout layout = dictionary.Layout(QString::fromLatin1(logical), QString());
            // Stops with the table's name in the message when the dictionary has no layout for it,
            // before a table without columns is created.
            ASSERT_FALSE(layout.IsEmpty()) << logical;
            kyx::db::CreateTable(session, database, QString::fromLatin1(file), layout.Fields, layout.Indexes);
        }
        // The code matches the deal's InsCode; this row supplies the company name that the
        // certificate prints before the code.
        Add(Session::dbData, "InsCo.db", {{"Id", "1"}, {"Code", "SMP01"}, {"Name", "SAMPLE MUTUAL (SAMPLE DATA)"}});
        Add(Session::dbTbls, "Lookup.db", {{"TableName", "COUNTY"}, {"Code", "25"}, {"Description", "ERIE"}});
        // The key must be in place before StoreCompletedDeal enciphers the owner's columns.
        encryptor.SetKey(QByteArray(32, 'k'));
        // Also fills context and spooler, which start out null and are read by the printer test.
        reports = MakeScratchReports(session, scratch, context, spooler);
        // The same directory that PrintAfterTransmit reads Default.rpt from; the two paths must
        // change together.
        reports->SetBundlePath(scratch.file(QStringLiteral("Printer/")));
    }
    void TearDown() override
    {
        // The reports object is destroyed first, while its spooler is still installed.
        reports.reset();
        kyx::report::SetSpooler(nullptr);
        // A leftover answer means that a dialog the test expected never appeared.
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
        // The dialog service is shared by the whole process, so it is reset to keep a failed
        // test's answers from reaching the next one.
        TDialogService::Instance().Reset();
    }

    // Appends one row. The values are given as text and go through SetAsString, so one helper
    // serves columns of different types; columns not listed are left unset.
    void Add(const QString& database, const char* table,
             std::initializer_list<std::pair<const char*, const char*>> values)
    {
        kyx::db::Table t(&session, database, QString::fromLatin1(table));
        t.Open();
        t.Append();
        for (const auto& [field, value] : values)
            t.FieldByName(QString::fromLatin1(field))->SetAsString(QString::fromLatin1(value));
        // The fields have to be set between Append and Post, since Post is what stores the new
        // row.
        t.Post();
        t.Close();
    }

    // A title and registration deal the host completed, as its row stands after the answer was written back.
    // hostOwnerLine: the owner line the host's answer carries (empty when the answer left it out).
    void StoreCompletedDeal(const QString& hostOwnerLine)
    {
        kyx::db::Table t(&session, Session::dbCompany, QStringLiteral("Regt.db"));
        t.Open();
        t.Append();
        auto set = [&t](const char* field, const QString& value) {
            t.FieldByName(QString::fromLatin1(field))->SetAsString(value);
        };
        // Dates are set as QDate values, so the stored day doesn't depend on how a date text would
        // be read.
        auto date = [&t](const char* field, const QDate& value) {
            t.FieldByName(QString::fromLatin1(field))->SetAsDate(value);
        };
        // Control is the key the tests pass to the report. The 18-character Certificate is printed
        // as 26347 P000 0123A0 001, in groups of 5, 4, 6 and 3. The amounts agree with each other:
        // 539.70 + 39.00 + 5.00 + 58.00 = 641.70, the EFTAmount. TradeAmount is given without
        // decimals, yet the page must show $1,500.00.
        const QList<std::pair<const char*, const char*>> texts{{"Id", "1"},
                                                               {"Control", "10000001"},
                                                               {"TransactionStatus", "T"},
                                                               {"TransStatDesc", "Complete"},
                                                               {"TransType", "REGT"},
                                                               {"TransStat", "0"},
                                                               {"PlateTagCode", "N"},
                                                               {"VehColor", "TR"},
                                                               {"Certificate", "26347P0000123A0001"},
                                                               {"TitleNum", "76543210901"},
                                                               {"OwnDwellAddr1", "TITLE & REG"},
                                                               {"OwnLocCity", "CLERK1"},
                                                               {"Dealer", "D0042"},
                                                               {"Own1FirstName", "JANE"},
                                                               {"OwnA1MiddleName", "Q"},
                                                               {"Own1LastName", "DOE"},
                                                               {"Own1Type", "I"},
                                                               {"OwnAddress1", "12 MAIN ST"},
                                                               {"OwnCity", "ERIE"},
                                                               {"OwnState", "PA"},
                                                               {"OwnZIP", "165011234"},
                                                               {"OwnCounty", "ERIE"},
                                                               {"InsCode", "SMP01"},
                                                               {"InsAgentNo", "POL-778"},
                                                               {"VehVIN", "1HGCM82633A004352"},
                                                               {"VehYear", "2021"},
                                                               {"VehMake", "HONDA"},
                                                               {"VehFuel", "G"},
                                                               {"VehGrossWeight", "4500"},
                                                               {"Plate", "LKM1234"},
                                                               {"PlateType", "PC"},
                                                               {"EmisTestType", "0"},
                                                               // money as the column keeps it
                                                               {"Warranty", "8995.00"},
                                                               {"TradeAmount", "1500"},
                                                               {"LocalTax", "539.70"},
                                                               {"Fee1", "39.00"},
                                                               {"RegFee", "5.00"},
                                                               {"Fee2", "58.00"},
                                                               {"EFTAmount", "641.70"}};
        for (const auto& [field, value] : texts)
            set(field, QString::fromLatin1(value));
        set("OwnLocAddress1", hostOwnerLine);
        // the owner's birth date and id are kept enciphered
        set("Own1MiddleName", encryptor.EncryptString(QStringLiteral("01/02/1980")).toString());
        set("Own1ID", encryptor.EncryptString(QStringLiteral("D1234567")).toString());
        // Printed twice on the first page, in full as Dec 10, 2026 and as month and year, 12/26.
        date("NotaryDate", QDate(2026, 12, 10));
        date("EmisInsExpDate", QDate(2026, 12, 13));
        // This date and the next are printed together as one range under the policy number.
        date("InsEffDate", QDate(2026, 11, 1));
        date("InsExpDate", QDate(2027, 5, 1));
        date("PlateIssueDate", QDate(2026, 12, 13));
        // Taken from the clock, not written as a fixed day, so the plate stays unexpired on the
        // day the clock gives.
        date("PlateExpDate", clock.today().addYears(1));
        t.Post();
        t.Close();
    }

    // The certificate as the transmit prints it, to a prepared file; the text of each page.
    QList<QStringList> PrintAfterTransmit()
    {
        const QString file = scratch.file(QStringLiteral("Printer/Default.rpt"));
        // An older file is removed so that a run that writes nothing can't pass on earlier output.
        QFile::remove(file);
        // Chosen before the run and set back to rscCurrent afterwards, so the reports object isn't
        // left on the communication source.
        reports->SetReportSource(rscComm);
        const QStringList keys{QStringLiteral("10000001")};
        // Queued ahead of the call because the box opens while ExecuteReport is running, when the
        // test can't respond to it.
        TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Hit Okay when ready to print"));
        // EXPECT is used because an ASSERT can't be placed in a function that returns a value. The
        // run goes on after a failure and the callers' page checks then report it too.
        EXPECT_EQ(reports->ExecuteReport(rtpCertificate, &keys, nullptr, rdsFile, 1, 1, 1, nullptr), rsSuccessful);
        reports->SetReportSource(rscCurrent);
        // A file that can't be loaded becomes an empty report, so the caller gets an empty list
        // and fails on its page count.
        const PreparedReport pages = PreparedReport::Load(file).value_or(PreparedReport{});
        EXPECT_TRUE(pages.Dump().contains(QStringLiteral("Applicant Summary Statement")));
        QList<QStringList> texts;
        // Keeps one list per page, in page order, with each text item as its own entry; other
        // kinds of item are skipped.
        for (const auto& page : pages.pages) {
            QStringList list;
            for (const PageItem& item : page.items)
                if (item.kind == PageItem::Text)
                    list << item.text;
            texts << list;
        }
        return texts;
    }

    // Declared before the session and the reports object, so that it is destroyed after them and
    // the directory outlives the tables opened in it.
    kyxtest::ScratchDir scratch;
    Session session{QStringLiteral("certificate-deal-test")};
    // Enciphers the owner's columns when the deal is stored.
    TCDVEncBase encryptor;
    // Set by MakeScratchReports; the fixture only reads it and never deletes it.
    FakeContext* context = nullptr;
    std::shared_ptr<FakeSpooler> spooler;
    std::unique_ptr<TdmReports> reports;
};

TEST_F(CompletedDeal, TheSummaryCarriesTheOwnerInsuranceFeesDatesWidAndTransaction)
{
    StoreCompletedDeal(QStringLiteral("DOE JANE Q"));
    const QList<QStringList> pages = PrintAfterTransmit();
    // Must stop the test here, because both pages are indexed below.
    ASSERT_EQ(pages.size(), 2);
    const QStringList& page1 = pages[0];
    // QStringList::contains compares whole entries, so each string must equal one complete text
    // item, line breaks included. The address therefore ends with a line break: it is four lines
    // joined together, and the fourth is empty. The insurance item likewise holds company and
    // code, policy number and dates in one text.
    for (const char* expected :
         {"DOE JANE Q", "SAMPLE MUTUAL (SAMPLE DATA)/SMP01\nPOL-778\nNov 1, 2026 - May 1, 2027", "539.70", "39.00",
          "5.00", "58.00", "$641.70", "Dec 10, 2026", "12/26", "26347 P000 0123A0 001", "TITLE & REG", "CLERK1",
          "$8,995.00", "$1,500.00", "12 MAIN ST\nERIE PA\n16501-1234\n"})
        EXPECT_TRUE(page1.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                   << page1.join(QStringLiteral(" | ")).toStdString();
    // neither the cipher text nor the birth date it holds is printed
    const QString all = page1.join(QLatin1Char('|')) + pages[1].join(QLatin1Char('|'));
    // Unlike the checks above, this searches for a substring across both pages, so a trace inside
    // a longer text is found too.
    EXPECT_FALSE(all.contains(TCDVEncBase::kCipherPrefix));
    EXPECT_FALSE(all.contains(QStringLiteral("1980")));
    // The second page builds the name from the separate name columns, first name first, while the
    // first page shows the host's line as it was stored. City and zip also share a line here.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("JANE Q DOE\n12 MAIN ST\nERIE PA 16501-1234")));
}

TEST_F(CompletedDeal, AnAnswerWithoutTheOwnerLineStillNamesTheDealsOwner)
{
    // The empty owner line makes the first page fall back to the first, middle and last name
    // columns, so the name appears in that order and not last name first.
    StoreCompletedDeal(QString());
    const QList<QStringList> pages = PrintAfterTransmit();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("JANE Q DOE"))) << pages[0].join(QStringLiteral(" | ")).toStdString();
}

TEST_F(CompletedDeal, TheSummaryCarriesItsFixedTexts)
{
    StoreCompletedDeal(QStringLiteral("DOE JANE Q"));
    // Calling value(0) gives an empty list when nothing was printed, so the checks fail without an
    // index error. Joining the page into one string lets the fragments below match inside longer
    // texts.
    const QString page1 = PrintAfterTransmit().value(0).join(QLatin1Char('\n'));
    for (const char* text :
         {"Request for Optional Registration At A Weight Exceeding the GVWR (MV-1005)",
          "WARNING: A truck or truck tractor", "Section 3709 of the Vehicle Code", "APPLICANT'S CERTIFICATION",
          "operating privilege", "fine and imprisonment", "certificate of title be issued",
          "Date Subscribed and Sworn to:", "Signature of Notary Administering Oath:",
          "Signature of Applicant or Authorized Signer:", "Signature of Co-Owner/Title of Authorized Signer:",
          "Signature of Person from whom Tag is being Transferred:", "VIN/GVWR Certification or Tracing is Required",
          "S E A L", "VOID"})
        EXPECT_TRUE(page1.contains(QString::fromLatin1(text))) << text;
}

// The papers in the order a transmit asks for them with the shipped settings: the pull ticket, then the
// certificate, each to the printer, with nothing for the clerk to answer in between but the certificate's box.
TEST_F(CompletedDeal, ThePullTicketAndTheCertificateReachThePrinter)
{
    StoreCompletedDeal(QStringLiteral("DOE JANE Q"));
    // Goes through the service interface, which takes the keys by reference, where
    // PrintAfterTransmit calls the class directly with a pointer to them.
    IReportService& service = *reports;
    const QStringList keys{QStringLiteral("10000001")};
    // Stays in force for both papers and is set back only after the certificate.
    service.setReportSource(rscComm);
    EXPECT_TRUE(service.hasReport(rtpPullTicket));
    EXPECT_EQ(service.executeReport(rtpPullTicket, keys, nullptr, rdsPrinter), rsSuccessful);
    // Queued only after the pull ticket has run, so the ticket has no answer waiting for it and
    // the certificate's box takes this one.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Hit Okay when ready to print"));
    EXPECT_EQ(service.executeReport(rtpCertificate, keys, nullptr, rdsPrinter, 1, 1, 1), rsSuccessful);
    service.setReportSource(rscCurrent);
    // Guards the two indexed checks below. The jobs are kept in the order they were sent: the
    // ticket with one page, then the certificate with two.
    ASSERT_EQ(spooler->jobs.size(), 2);
    EXPECT_EQ(spooler->jobs[0].pages, 1);
    EXPECT_EQ(spooler->jobs[1].pages, 2);
    // A successful result code isn't enough; the context must have collected no error messages
    // either, and they are printed if it has.
    EXPECT_TRUE(context->errors.isEmpty()) << context->errors.join(QLatin1Char('\n')).toStdString();
}

} // namespace
