/*
 * Gives each test its own data root on disk, a session open on its DATA folder and a way to run
 * the dictionary module's start over both. SetUp writes the two dictionary files into TBLS before
 * the session opens; a test then puts files into UPDATES or TBLS, calls Start, and checks the
 * tables through the same session and the log lines gathered in infos and errors. Folders, session
 * and log lists outlive the module that Start creates, so several Start calls in one test act as
 * successive program starts over the same data.
 */
#pragma once
// A data root in a scratch folder with a small dictionary, the module over it and what it logged.
#include "Lib/dictionary/uDMDataDictionary.h"
#include "StatementRows.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Statement.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace ddtest
{

// Owner (DATA, with Migration and Favorite), Regt (COMPANY, an enciphered memo), Lookup (TBLS).
inline const char* kTablesCsv = "TableName,\"Table Idea\",Alias,DBRecordVariants\n"
                                "Owner,Owner.db,DATA,\n"
                                "Regt,Regt.db,COMPANY,\n"
                                "Lookup,Lookup.db,TBLS,\n"
                                "Company,Company.db,DATA,\n";
// Tests make a changed dictionary by replacing exact pieces of this text, so a line respelled here
// makes such a replace find nothing and leaves the dictionary as it was. In an __Index row the
// third column holds the key field, and type P marks the primary index.
inline const char* kFieldsCsv =
    "TableName,\"Field Idea\",Description,DbOrder,DbFieldName,DbFieldType,DbFieldLen,Encryption\n"
    "Owner,Id,,0,Id,3,0,\n"
    "Owner,Name,\"the owner's name\",10,Name,1,20,\n"
    "Owner,Migration,,20,Migration,1,1,\n"
    "Owner,Favorite,,30,Favorite,1,1,\n"
    "Owner,\"__Index Primary\",Id,9900,Primary,P,0,\n"
    "Regt,Id,,0,Id,3,0,\n"
    "Regt,Control,,10,Control,1,8,\n"
    "Regt,Own1ID,,20,Own1ID,16,240,Y\n"
    "Regt,Fee1,,30,Fee1,7,0,\n"
    "Regt,\"__Index Primary\",Id,9900,Primary,P,0,\n"
    "Regt,\"__Index ixControl\",Control,9901,ixControl,,0,\n"
    "Lookup,TableName,,0,TableName,1,20,\n"
    "Lookup,Code,,10,Code,1,10,\n"
    "Lookup,Description,,20,Description,1,40,\n"
    "Company,Id,,0,Id,2,0,\n"
    "Company,XOQCode,,10,XOQCode,1,8,\n"
    "Company,\"__Index Primary\",Id,9900,Primary,P,0,\n";

// The folders of a data root (`root` ends in "/"), made on disk.
inline TDDFolders DataRootFolders(const QString& root, const QString& shippedPath = QString())
{
    // The values are matched by position, so they must keep the member order of TDDFolders. Paths
    // that end in a slash take a file name directly; the two template folders and shippedPath come
    // without one.
    const TDDFolders folders{root,
                             root + QStringLiteral("TBLS/"),
                             root + QStringLiteral("DATA/"),
                             root + QStringLiteral("DATA/BASE/"),
                             root + QStringLiteral("DATA/BASE/COMPANY"),
                             root + QStringLiteral("DATA/BASE/DATA"),
                             root + QStringLiteral("UPDATES/"),
                             shippedPath};
    // Only these folders are made, with their parents. The base and company folders are left out,
    // so that a test can see the start create them.
    for (const QString& f : {folders.TblsPath, folders.DataPath, folders.UpdatePath})
        QDir().mkpath(f);
    return folders;
}

// A data root's folders with the small dictionary above in its TBLS folder.
inline TDDFolders DataRootWithSmallDictionary(const QString& root)
{
    const TDDFolders folders = DataRootFolders(root);
    for (const auto& [name, text] : {std::pair{"ddTables.csv", kTablesCsv}, std::pair{"ddFields.csv", kFieldsCsv}}) {
        QFile f(folders.TblsPath + QLatin1String(name));
        // ASSERT_TRUE cannot be used here, because it returns without a value and this function
        // has a result.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name;
        f.write(text);
    }
    return folders;
}

class DictionaryFixture : public ::testing::Test
{
protected:
    // Declared before the session, so it is destroyed after it: the session is gone before the
    // scratch folder is.
    kyxtest::ScratchDir dir;
    std::unique_ptr<kyx::db::Session> session;
    TDDFolders folders;
    // Both lists grow over all starts of a test; clear them before a start whose own lines are to
    // be checked.
    QStringList infos, errors;
    // The host callback reads this at the time of the call, so a new value counts from the next
    // start on.
    int activeCompany = 1;

    void SetUp() override
    {
        folders = DataRootWithSmallDictionary(dir.path() + QStringLiteral("/XOQKYX/"));
        OpenSession();
    }

    void OpenSession()
    {
        // The old session must be gone before the new one is built; a plain assignment would build
        // the new one first and have both open for a moment.
        session.reset();
        session = std::make_unique<kyx::db::Session>();
        session->SetBusyTimeout(200);
        session->OpenDatabase(kyx::db::Session::dbData, folders.DataPath);
    }

    void WriteTbls(const QString& name, const QByteArray& text) { Write(folders.TblsPath + name, text); }
    void WriteUpdate(const QString& name, const QByteArray& text) { Write(folders.UpdatePath + name, text); }
    static void Write(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    TDDHost Host()
    {
        TDDHost host;
        host.Log = [this](const QString& line) { infos << line; };
        host.LogError = [this](const QString& line) { errors << line; };
        host.ActiveCompanyId = [this] { return activeCompany; };
        return host;
    }

    std::unique_ptr<TdmDataDictionary> Module(TDDHost host)
    {
        auto module = std::make_unique<TdmDataDictionary>(session.get(), folders, std::move(host));
        module->SetLockWait(300);
        return module;
    }

    // A start of the module; returns what DataModuleCreate answered.
    bool Start(TDDHost host)
    {
        // The module lives for this one call, so the next start can only build on what is on disk
        // or in the session.
        auto module = Module(std::move(host));
        return module->DataModuleCreate();
    }
    bool Start() { return Start(Host()); }

    QString CompanyFolder(int id) const { return folders.DataPath + QStringLiteral("Company ") + QString::number(id); }

    // Rows of a table in a folder, as "v1|v2|...", by its primary key, then as stored: a row's number is its
    // integer key on the embedded files but a number of its own on the server.
    QStringList Rows(const QString& folder, const QString& table, const QString& columns)
    {
        // cleanPath drops the closing slash, so "DATA/" and "DATA" resolve alike.
        const QString db = session->ResolveDatabase(QDir::cleanPath(folder));
        QStringList order;
        for (const kyx::db::IndexDef& index : kyx::db::TableIndexes(*session, db, table)) {
            if (index.Options & kyx::db::ixPrimary) {
                for (const QString& field : index.FieldList())
                    order << kyx::db::QuoteIdent(field);
            }
        }
        // A table without a primary key, such as Lookup, is ordered by this alone.
        order << QStringLiteral("rowid");
        kyx::db::Statement s(*session, QStringLiteral("SELECT %1 FROM %2.\"%3\" ORDER BY %4")
                                           .arg(columns, kyx::db::QuoteIdent(session->Schema(db)), table,
                                                order.join(QStringLiteral(", "))));
        return StatementRows(s);
    }

    void Exec(const QString& folder, const QString& sql)
    {
        const QString db = session->ResolveDatabase(QDir::cleanPath(folder));
        session->ExecSQL(sql, {}, db);
    }

    bool LogHas(const QStringList& lines, const QString& text) const
    {
        for (const QString& l : lines) {
            if (l.contains(text))
                return true;
        }
        return false;
    }
};

} // namespace ddtest
