// The dictionary as loaded from its two tables: its print changes with any value it is loaded from.
#include "DictionaryFixture.h"

using namespace ddtest;

namespace
{

class DictionaryPrintTest : public DictionaryFixture
{
protected:
    // A new dictionary is loaded on each call, so two prints can differ only through what was read
    // and not through something left in the object. The check for tables keeps two empty loads
    // from passing as equal prints.
    QByteArray LoadedPrint()
    {
        TDDDictionary dictionary;
        dictionary.Load(*session, session->ResolveDatabase(QDir::cleanPath(folders.TblsPath)));
        EXPECT_FALSE(dictionary.Tables().empty());
        return dictionary.Print();
    }
};

} // namespace

// The cases run in order on one database and their changes stay, so some build on others. Fee2
// must be added before it can be removed, and the move to the next column starts from the AB set
// just before it.
TEST_F(DictionaryPrintTest, ChangesWithEveryValueItIsLoadedFromAndWithNothingElse)
{
    ASSERT_TRUE(Start());
    struct Case {
        const char* name;
        // A null pointer means that no statement is run, which checks that loading twice gives the
        // same print.
        const char* sql; // on the reference folder's database
        bool changes;
    };
    // Moving part of AB leaves A and B in neighbouring columns. Joined without a boundary both
    // would read AB, so the print has to keep the values apart. The last case copies Owner's row
    // to the end and deletes the first row, which changes the order the rows are read in.
    const Case cases[] = {
        {"loaded again", nullptr, false},
        {"rows of another table written", "INSERT INTO Lookup (TableName, Code) VALUES ('COUNTY', '01')", false},
        {"a value written as it was", "UPDATE ddFields SET DbFieldLen = DbFieldLen", false},
        {"a field's size", "UPDATE ddFields SET DbFieldLen = 9 WHERE \"Field Idea\" = 'Control'", true},
        {"a field's type", "UPDATE ddFields SET DbFieldType = '16' WHERE \"Field Idea\" = 'Control'", true},
        {"its order", "UPDATE ddFields SET DbOrder = 15 WHERE \"Field Idea\" = 'Control'", true},
        {"an index's fields",
         "UPDATE ddFields SET Description = 'Control;Id' WHERE \"Field Idea\" = '__Index ixControl'", true},
        {"an index's options", "UPDATE ddFields SET DbFieldType = 'U' WHERE \"Field Idea\" = '__Index ixControl'",
         true},
        {"a field enciphered", "UPDATE ddFields SET Encryption = 'Y' WHERE \"Field Idea\" = 'Control'", true},
        {"a record variant", "UPDATE ddFields SET DbRecordVariants = 'B' WHERE \"Field Idea\" = 'Control'", true},
        {"a hint", "UPDATE ddFields SET Hint = 'the control number' WHERE \"Field Idea\" = 'Control'", true},
        {"a value set in a carried column", "UPDATE ddFields SET ParseFName = 'AB' WHERE \"Field Idea\" = 'Control'",
         true},
        {"part of it moved to the next column",
         "UPDATE ddFields SET ParseFName = 'A', ParseFtype = 'B' WHERE \"Field Idea\" = 'Control'", true},
        {"a table's alias", "UPDATE ddTables SET Alias = 'DATA' WHERE TableName = 'Lookup'", true},
        {"a table's file", "UPDATE ddTables SET \"Table Idea\" = 'Lookup2.db' WHERE TableName = 'Lookup'", true},
        {"a field row added",
         "INSERT INTO ddFields (TableName, \"Field Idea\", DbOrder, DbFieldName, DbFieldType, DbFieldLen) "
         "VALUES ('Regt', 'Fee2', 40, 'Fee2', '7', 0)",
         true},
        {"a field row removed", "DELETE FROM ddFields WHERE \"Field Idea\" = 'Fee2'", true},
        {"the rows' order (the first one read last)",
         "INSERT INTO ddTables SELECT * FROM ddTables WHERE TableName = 'Owner'; "
         "DELETE FROM ddTables WHERE rowid = (SELECT min(rowid) FROM ddTables)",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The print is taken anew for each case, because the case before may have changed the
        // rows.
        const QByteArray before = LoadedPrint();
        ASSERT_FALSE(before.isEmpty());
        if (c.sql) {
            // Each statement is run by itself. The split needs a semicolon followed by a blank, so
            // the value Control;Id stays whole, and a new case must not put that pair inside a
            // quoted value.
            for (const QString& sql : QString::fromLatin1(c.sql).split(QStringLiteral("; ")))
                Exec(folders.TblsPath, sql);
        }
        // This checks both directions: a case marked false fails if the print changes, and one
        // marked true fails if it does not.
        EXPECT_EQ(LoadedPrint() != before, c.changes);
    }
}
