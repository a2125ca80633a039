// The dictionary the program ships: every table it names can be made, in every folder, from a fresh data root,
// with the record layouts the rest of the program relies on.
#include "DictionaryFixture.h"
#include "Lib/dictionary/DDCsv.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "platform/db/SearchIndex.h"
#include "StatementRows.h"
#include "support/ShownBoxes.h"

using namespace ddtest;
using namespace kyx::db;

namespace
{

// Runs the starts against the dictionary in the program's own directory. Tests call Start, then
// look at the tables in the database; several first bring a table into an older state and call
// Start again to see it put right.
class ShippedDictionary : public DictionaryFixture
{
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        // Takes the two dictionary files out of the TBLS folder, so that the shipped ones are what
        // a start has to work from.
        QFile::remove(folders.TblsPath + QStringLiteral("ddTables.csv"));
        QFile::remove(folders.TblsPath + QStringLiteral("ddFields.csv"));
        folders.ShippedPath = kyxtest::programDir();
    }

    // Asks the database for the columns, not the dictionary, so the tests see what was really
    // made.
    FieldDefList Columns(const QString& folder, const QString& table)
    {
        return TableColumns(*session, session->ResolveDatabase(QDir::cleanPath(folder)), table);
    }

    // Looks at the table's control index in company 1's folder. A missing index is reported as a
    // failure before false is returned; otherwise a caller expecting a non-unique index would pass
    // with no index at all.
    bool ControlIndexIsUnique(const QString& table)
    {
        for (const IndexDef& ix : TableIndexes(*session, session->ResolveDatabase(CompanyFolder(1)), table)) {
            if (ix.Name.compare(QLatin1String("ixControl"), Qt::CaseInsensitive) == 0)
                return ix.Options.testFlag(ixUnique);
        }
        ADD_FAILURE() << table.toStdString() << " has no control index";
        return false;
    }
};

// The name must match exactly, case included. An absent column gives a default FieldDef with an
// empty name, which callers can use to show that a column does not exist.
FieldDef Find(const FieldDefList& list, const QString& name)
{
    for (const FieldDef& f : list) {
        if (f.Name == name)
            return f;
    }
    return {};
}

} // namespace

TEST_F(ShippedDictionary, EveryLineOfTheSourcesIsWellFormed)
{
    // Reads the files directly, without a start. A file that can't be read ends the test, while a
    // bad line is noted and the loop goes on, so one run lists them all.
    for (const char* name : {"ddTables.csv", "ddFields.csv"}) {
        const TDDCsvFile csv = DDReadCsvFile(folders.ShippedPath + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(csv.Error.isEmpty()) << csv.Error.toStdString();
        for (const TDDCsvLine& line : csv.Rows)
            EXPECT_TRUE(line.Error.isEmpty()) << name << " line " << line.LineNumber;
    }
}

TEST_F(ShippedDictionary, AFreshStartMakesEveryTableAndASecondFindsThemInLine)
{
    ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
    // The second start, over the tables the first one has just made.
    auto module = Module(Host());
    ASSERT_TRUE(module->DataModuleCreate()) << errors.join(QLatin1Char('\n')).toStdString();
    QStringList unexpected;
    // The messages of both starts are still in infos here, so neither may have rebuilt anything:
    // new tables are simply created, and the second start must find them as the dictionary wants
    // them.
    for (const QString& line : infos) {
        if (line.contains(QLatin1String("Rebuilt")))
            unexpected << line;
    }
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(QLatin1Char('\n')).toStdString();
    for (const TDDTableRow& t : module->Dictionary().Tables()) {
        const QString folder = module->SetDataBaseNameCurrentRec(t, QString());
        QStringList report;
        // Compares the table on disk with its dictionary entry. The count must be 0, and the
        // report is printed only to say what differs.
        EXPECT_EQ(module->AuditDifferencesCurrentRec(t, &report, true, folder), 0)
            << t.TableIdea.toStdString() << "\n" << report.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ShippedDictionary, TheRegistrationTablesHaveTheirRecordLayout)
{
    ASSERT_TRUE(Start());
    for (const char* table : {"Regt", "RegtPg"}) {
        const FieldDefList cols = Columns(CompanyFolder(1), QLatin1String(table));
        // 265 record fields, 10 of them calculated, and the owners' two licence states of our own
        EXPECT_EQ(cols.size(), 257) << table;
        EXPECT_EQ(Find(cols, QStringLiteral("Own1LicState")).Size, 2);
        // The middle name of LienA1 is plain text of 23 characters, while that of Own1, checked
        // below, is a memo and is among the encrypted fields.
        EXPECT_EQ(Find(cols, QStringLiteral("LienA1MiddleName")).Size, 23);
        EXPECT_EQ(Find(cols, QStringLiteral("Control")).Size, 8);
        EXPECT_EQ(Find(cols, QStringLiteral("LeaseSupp1")).Size, 150);
        EXPECT_EQ(Find(cols, QStringLiteral("EFTAmount")).DataType, ftCurrency);
        EXPECT_EQ(Find(cols, QStringLiteral("OwnNames")).DataType, ftSmallint);
        EXPECT_EQ(Find(cols, QStringLiteral("Own1MiddleName")).DataType, ftMemo);
        EXPECT_EQ(Find(cols, QStringLiteral("cGrandTotal")).Name, QString()); // calculated: not stored
    }
    // The encrypted fields are read from the dictionary's layout, so a module has to load it
    // first.
    auto module = Module(Host());
    module->DataModuleCreate();
    const TDDTableLayout regt = module->Dictionary().Layout(QStringLiteral("Regt"), QString());
    // Compares whole lists, so an added, missing or reordered field fails here.
    EXPECT_EQ(regt.EncryptedFields,
              (QStringList{"Own1MiddleName", "Own1ID", "Own2MiddleName", "Own2ID", "OwnSupp1", "OwnSupp2"}));
    const FieldDefList company = Columns(folders.DataPath, QStringLiteral("Company"));
    EXPECT_EQ(Find(company, QStringLiteral("Id")).DataType, ftSmallint);
    EXPECT_EQ(Find(company, QStringLiteral("XOQCode")).Size, 8);
    EXPECT_EQ(Find(company, QStringLiteral("CompL2")).Size, 80);
    const FieldDefList defaults = Columns(CompanyFolder(1), QStringLiteral("Defaults"));
    // Checks positions as well as names: DMVDate has to be the third column and Fee6 the last.
    EXPECT_EQ(defaults.at(2).Name, QStringLiteral("DMVDate"));
    EXPECT_EQ(defaults.last().Name, QStringLiteral("Fee6"));
}

// A control number names one deal. An installation whose registrations already share numbers keeps its rows,
// is told which numbers, and starts; once they are corrected, the next start makes the index unique.
TEST_F(ShippedDictionary, TheControlIndexBecomesUniqueOnceNoTwoDealsShareANumber)
{
    // Declared before the first Start, so the boxes shown by any of the three starts are collected
    // here and their texts can be checked.
    kyxtest::ShownBoxes boxes;
    ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ControlIndexIsUnique(QStringLiteral("Regt")));
    EXPECT_FALSE(ControlIndexIsUnique(QStringLiteral("RegtPg"))) << "the archive keeps its rows as they come";
    EXPECT_FALSE(ControlIndexIsUnique(QStringLiteral("RegtImport")));

    const QString company = CompanyFolder(1);
    const QString schema = QuoteIdent(session->Schema(session->ResolveDatabase(company)));
    // Puts the table back into the older state: the unique index goes and a plain one of the same
    // name takes its place. Without this the duplicate numbers below could not be inserted.
    Statement(*session, QStringLiteral("DROP INDEX %1.\"Regt$ixControl\"").arg(schema)).Exec();
    CreateIndex(*session, session->ResolveDatabase(company), QStringLiteral("Regt"),
                IndexDef{QStringLiteral("ixControl"), QStringLiteral("Control"), IndexOptions()});
    // 205 and 100 occur twice, 300 once, and two rows have no number. The empty ones don't count
    // as sharing a number, and a unique index lets them stand side by side.
    Exec(company, QStringLiteral("INSERT INTO Regt (Id, Control) VALUES (1, '205'), (2, '100'), (3, '205'), "
                                 "(4, '100'), (5, '300'), (6, NULL), (7, NULL)"));
    // Drops the first start's messages, so what is found below comes from this one.
    errors.clear();
    ASSERT_TRUE(Start()) << "the start goes on: " << errors.join(QLatin1Char('\n')).toStdString();
    // The numbers are listed in order, although 205 was inserted first. The full stop after 205
    // also rules out a longer list, with 300 in it for example.
    const QString report = QStringLiteral("more than one row holds the same Control: 100, 205.");
    EXPECT_TRUE(LogHas(errors, report)) << errors.join(QLatin1Char('\n')).toStdString();
    // The clerk has to see the same text in a box, not only find it in the log.
    EXPECT_TRUE(boxes.Texts().join(u'\n').contains(report)) << boxes.Texts().join(u'\n').toStdString();
    EXPECT_EQ(Rows(company, QStringLiteral("Regt"), QStringLiteral("Id")).size(), 7);
    // The start went on with the plain index and left the rows for someone to correct.
    EXPECT_FALSE(ControlIndexIsUnique(QStringLiteral("Regt")));

    // Renaming one row of each pair leaves 205, 100, 205A, 100A and 300, each held once, plus the
    // two empty ones.
    Exec(company, QStringLiteral("UPDATE Regt SET Control = '205A' WHERE Id = 3"));
    Exec(company, QStringLiteral("UPDATE Regt SET Control = '100A' WHERE Id = 4"));
    errors.clear();
    // Must be emptied along with errors, or the box from the previous start would fail the check
    // that nothing is shown.
    boxes.Clear();
    ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'\n').toStdString();
    EXPECT_TRUE(ControlIndexIsUnique(QStringLiteral("Regt")));
    // Shows that the index is enforced and not merely declared: row 5 already holds 300, so the
    // insert is refused and the count stays at 7.
    EXPECT_THROW(Exec(company, QStringLiteral("INSERT INTO Regt (Id, Control) VALUES (8, '300')")), KeyViolationError);
    EXPECT_EQ(Rows(company, QStringLiteral("Regt"), QStringLiteral("Id")).size(), 7);
}

// The state's make codes run to five characters ("CHEVR"): the reference make table keeps them whole.
TEST_F(ShippedDictionary, TheMakeTableKeepsAFiveCharacterStateMakeCode)
{
    ASSERT_TRUE(Start());
    // The width is read from the table a start has made, so it covers the way from the dictionary
    // to the database.
    EXPECT_EQ(Find(Columns(folders.TblsPath, QStringLiteral("Make")), QStringLiteral("DMVMakeCode")).Size, 5);
}

TEST_F(ShippedDictionary, TheReferenceFilesSeedTheirTables)
{
    ASSERT_TRUE(Start());
    const QStringList pa = Rows(folders.TblsPath, QStringLiteral("Lookup"), QStringLiteral("Description"));
    EXPECT_TRUE(pa.contains(QStringLiteral("PENNSYLVANIA")));
    // A lower bound, not an exact count, so a new edition of the zip code file doesn't break the
    // test.
    EXPECT_GT(Rows(folders.TblsPath, QStringLiteral("ZipCodes"), QStringLiteral("zipcode")).size(), 40000);
    // ZipCity is looked up in DATA, while the two tables above are in TBLS.
    EXPECT_TRUE(Rows(folders.DataPath, QStringLiteral("ZipCity"), QStringLiteral("ZipCode, City, State"))
                    .contains(QStringLiteral("17101|HARRISBURG|PA")));
}

// The dealer's make list in DATA and the reference make table in TBLS share the file name Make.db: the shipped
// Make.csv (state make codes) is the reference table's, seed and update alike. Taken into the dealer's list, its
// rows had no ShortName, the list's key.
TEST_F(ShippedDictionary, TheShippedMakesGoToTheReferenceMakeTableAlone)
{
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Rows(folders.TblsPath, QStringLiteral("Make"), QStringLiteral("DMVMakeCode, FullName"))
                    .contains(QStringLiteral("ACUR|ACURA")));
    // The dealer's list must exist but be empty after a fresh start.
    EXPECT_EQ(Rows(folders.DataPath, QStringLiteral("Make"), QStringLiteral("ShortName, FullName")), QStringList());

    // A row of the dealer's own, to show below that the update leaves the list alone.
    Exec(folders.DataPath, QStringLiteral("insert into Make (ShortName, FullName) values ('ACU', 'ACURA')"));
    // The update file carries only the name Make.csv, which fits both tables, so the choice
    // between them has to be made by the start.
    WriteUpdate(QStringLiteral("Make.csv"), "DMVMakeCode,FullName,PolkMakeCode\nZZZZ,\"NEW MAKE\",ZZZZ\n");
    ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
    // The update is the whole new list: ACUR and the other seeded makes are gone and its single
    // row is left.
    EXPECT_EQ(Rows(folders.TblsPath, QStringLiteral("Make"), QStringLiteral("DMVMakeCode, FullName")),
              QStringList{QStringLiteral("ZZZZ|NEW MAKE")});
    EXPECT_EQ(Rows(folders.DataPath, QStringLiteral("Make"), QStringLiteral("ShortName, FullName")),
              QStringList{QStringLiteral("ACU|ACURA")});
}

// The quick filter's contains-indexes of the registration names: an installation made before them gets them at its
// next start, filled from the deals it holds, by adding them to the tables as they stand (no rebuild).
TEST_F(ShippedDictionary, AnInstallationWithoutTheNameContainsIndexesGetsThemFilledAtItsNextStart)
{
    ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
    const QString company = CompanyFolder(1);
    const QString db = session->ResolveDatabase(QDir::cleanPath(company));
    const QString schema = session->Schema(db);
    // The deals and their archive have two contains-indexes each; the import table checked next
    // has none.
    for (const char* table : {"Regt", "RegtPg"})
        EXPECT_EQ(SearchIndexes(*session, schema, QLatin1String(table)).size(), 2) << table;
    EXPECT_TRUE(SearchIndexes(*session, schema, QStringLiteral("RegtImport")).isEmpty());
    DropSearchIndexes(*session, schema, QStringLiteral("Regt")); // its two name indexes
    ASSERT_TRUE(SearchIndexes(*session, schema, QStringLiteral("Regt")).isEmpty());
    // Inserted while the indexes are missing, so nothing has recorded these names. They can be
    // found later only if the start fills the new indexes from the table.
    Exec(company, QStringLiteral("INSERT INTO Regt (Id, Control, NameDesc, Own1LastName) VALUES "
                                 "(1, '100', 'SMITH JOHN', 'SMITH'), (2, '101', 'JONES MARY', 'JONES')"));
    // The first start's messages must not answer for the second one in the two checks below.
    infos.clear();
    ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(LogHas(infos, QStringLiteral("Indexes added to Regt"))) << infos.join(u'\n').toStdString();
    // Adding an index must leave the table as it stands; a rebuild would bring the indexes back
    // too, but by copying every deal.
    EXPECT_FALSE(LogHas(infos, QStringLiteral("Rebuilt"))) << infos.join(u'\n').toStdString();
    const QString index =
        SearchIndexFor(*session, schema, QStringLiteral("Regt"), QStringLiteral("NameDesc"), QStringLiteral("MARY"));
    // An empty name means no index serves this column and text, and then no condition could be
    // built from it, so the test stops here.
    ASSERT_FALSE(index.isEmpty());
    // The condition ties the table's rowid to the index's hits, and the text sought is bound as ?1
    // instead of being written into the SQL.
    Statement found(*session, QStringLiteral("SELECT rowid FROM %1.Regt WHERE %2")
                                  .arg(QuoteIdent(schema), SearchIndexCondition(index, QStringLiteral("rowid"),
                                                                                QStringLiteral("?1"))));
    found.Bind(1, QStringLiteral("MARY"));
    // Of the two deals only JONES MARY contains MARY. Her Id is 2, which is also the rowid.
    EXPECT_EQ(StatementRows(found), QStringList{"2"});
}

// The inquiry table's columns hold what a verification, the inquiry screen and an answer put in them. An
// installation whose Inquiry and InquiryArch were made narrower gets them widened at its next start, rows kept.
TEST_F(ShippedDictionary, AnInquiryTableOfTheOldWidthsIsWidenedAtStartWithItsRowsKept)
{
    ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
    const QString company = CompanyFolder(1);
    const QString db = session->ResolveDatabase(QDir::cleanPath(company));
    struct Width {
        const char* column;
        // The first number is the width the test gives the column, the second the least it must
        // have after the next start. Wider is accepted.
        int old, least;
    };
    const Width widths[] = {{"OwnType1", 1, 4},     {"TitleReq", 12, 20},   {"MakeReq", 12, 16},
                            {"Request", 10, 29},    {"Lien4Status", 4, 9},  {"InsStatus", 4, 20},
                            {"Lien2Status", 4, 89}, {"OwnLine6", 45, 89},   {"Weight", 10, 28},
                            {"VehInsCode", 4, 14},  {"EmisStatus", 4, 7},   {"Ownership", 4, 14}};
    for (const char* table : {"Inquiry", "InquiryArch"}) {
        FieldDefList cols = Columns(company, QLatin1String(table));
        // Read before the table is made again, so that it gets its indexes back and differs from
        // the dictionary in the widths alone.
        const IndexDefList indexes = TableIndexes(*session, db, QLatin1String(table));
        // By reference, because the sizes are changed in the list itself. Columns not named in
        // widths keep theirs.
        for (FieldDef& f : cols) {
            for (const Width& w : widths) {
                if (f.Name == QLatin1String(w.column))
                    f.Size = w.old;
            }
        }
        // Replaces the table the first start made with a narrow one, which is empty until the
        // insert below.
        CreateTable(*session, db, QLatin1String(table), cols, indexes);
        // Makes sure the narrowing took effect; otherwise the widening below would be proved by
        // columns that had never been narrow.
        ASSERT_EQ(Find(Columns(company, QLatin1String(table)), QStringLiteral("Weight")).Size, 10);
        // The values fit the old widths exactly where it matters: 'I' fills the one character of
        // OwnType1 and 'DEMO MOTOR' the ten of Request.
        Exec(company, QStringLiteral("INSERT INTO %1 (Id, Reference, TranType, OwnType1, Request) "
                                     "VALUES (7, '12345678', 'DLDV', 'I', 'DEMO MOTOR')")
                          .arg(QLatin1String(table)));
    }
    infos.clear();
    ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
    for (const char* table : {"Inquiry", "InquiryArch"}) {
        const FieldDefList cols = Columns(company, QLatin1String(table));
        for (const Width& w : widths)
            EXPECT_GE(Find(cols, QLatin1String(w.column)).Size, w.least) << table << " " << w.column;
        // The row must come through whole, id included, and be the only one.
        EXPECT_EQ(Rows(company, QLatin1String(table), QStringLiteral("Id, Reference, TranType, OwnType1, Request")),
                  QStringList{"7|12345678|DLDV|I|DEMO MOTOR"})
            << table;
    }
}

// The company's dealer code is as wide as the company screen lets the clerk type it. An installation whose
// Company table has the narrower column gets it widened at its next start, its rows kept.
TEST_F(ShippedDictionary, ACompanyTableOfTheOldDealerCodeWidthIsWidenedAtStartWithItsRowsKept)
{
    ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
    const QString data = folders.DataPath;
    const QString db = session->ResolveDatabase(QDir::cleanPath(data));
    FieldDefList cols = Columns(data, QStringLiteral("Company"));
    const IndexDefList indexes = TableIndexes(*session, db, QStringLiteral("Company"));
    // Only DMVCode is narrowed, from 10 to 9; the other columns and the indexes go back as they
    // were read.
    for (FieldDef& f : cols) {
        if (f.Name == QLatin1String("DMVCode"))
            f.Size = 9;
    }
    CreateTable(*session, db, QStringLiteral("Company"), cols, indexes);
    ASSERT_EQ(Find(Columns(data, QStringLiteral("Company")), QStringLiteral("DMVCode")).Size, 9);
    // The code has nine characters and so fills the narrow column completely; a loss during the
    // widening would show.
    Exec(data, QStringLiteral("INSERT INTO Company (Id, Name1, DMVCode) VALUES (99, 'DEMO MOTORS', '123456789')"));
    infos.clear();
    ASSERT_TRUE(Start()) << errors.join(QLatin1Char('\n')).toStdString();
    // An exact width this time, not a least one: the column must be 10.
    EXPECT_EQ(Find(Columns(data, QStringLiteral("Company")), QStringLiteral("DMVCode")).Size, 10);
    // Looks for the one row among whatever the table holds, so rows other than 99 don't matter.
    EXPECT_TRUE(Rows(data, QStringLiteral("Company"), QStringLiteral("Id, Name1, DMVCode"))
                    .contains(QStringLiteral("99|DEMO MOTORS|123456789")));
}
