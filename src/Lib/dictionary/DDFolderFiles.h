#pragma once
// The files of a data folder as the dictionary module looks at them at every start: a file found whatever the case
// of its name, and what a folder's database file tells of its table definitions without being opened by the
// program's session.
#include <QString>

// The existing file (or folder) of that name in the folder, whatever the case of either; empty when there is none.
// A name that exists as given costs one look; another case, one read of the folder.
QString DDFindFile(const QString& folder, const QString& name);

// The stamp of the table and index definitions in an SQLite database file, or empty when the file cannot tell them
// without being opened by the session (see DDFolderFiles.cpp): the file's device and inode and a digest of its first
// page without the header's counters of writes, size and free pages. The engine keeps the definitions in the b-tree
// rooted on that page and counts every change to them there (the schema cookie), while rows written to the tables
// leave the rest of the page as it is: a file with the same stamp holds the same definitions.
QString DDSchemaStamp(const QString& databaseFile);
