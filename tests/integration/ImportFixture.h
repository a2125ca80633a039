/*
 * Sets up the common ground for deal-import tests: a scratch folder tree, open databases, and an
 * import module wired to them. SetUp builds it in dependency order: folders, then databases and
 * tables, then the process module, then the import, which holds pointers to the session and the
 * process module. Tests put lines in the company's buffer file, run the import, and read the
 * outcome back through the buffer and table helpers. Settings and log lines pass through callbacks
 * into the fixture's own members.
 */
#pragma once
// A company with the registration, archive and staging tables of the shipped dictionary, a small ZIP table, the
// transaction module for the numbering, and the deal-import module reading test settings.
#include "Lib/encryption/CDVEncBase.h"
#include "integration/BufferLineFormat.h"
#include "integration/ImportSelection.h"
#include "integration/udmdImport.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "processing/records/RecordTables.h"
#include "processing/records/udmProcess.h"

#include <QDir>
#include <gtest/gtest.h>

namespace kyxtest
{

// One buffer line of name and value items, as a plug-in writes it.
inline QString BufferLine(std::initializer_list<std::pair<const char*, const char*>> items)
{
    std::vector<std::pair<std::string, std::string>> v;
    // A vector keeps the items in the order given, repeated names included; a map would sort them
    // and drop repeats.
    for (const auto& [k, val] : items)
        v.emplace_back(k, val);
    return QString::fromStdString(kyx::import::JoinBufferItems(v));
}

// A window the test keeps and looks into, handed to the module without giving it away.
template <class Window> std::shared_ptr<Window> Borrowed(Window& window)
{
    // The aliasing constructor with an empty owner gives a pointer that deletes nothing, so a
    // stack object or a fixture member can be passed. The caller must keep the window alive while
    // the module uses it.
    return std::shared_ptr<Window>(std::shared_ptr<Window>(), &window);
}

class ImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using kyx::db::Session;
        // The dialog service is one instance for the whole process, so answers queued by an
        // earlier test would otherwise be used up here.
        TDialogService::Instance().Reset();
        // The closing slash matters: file names are appended directly, as in bufferExists.
        company = dir.file(QStringLiteral("company")) + QStringLiteral("/");
        tbls = dir.file(QStringLiteral("tbls")) + QStringLiteral("/");
        importDir = dir.file(QStringLiteral("dms")) + QStringLiteral("/");
        importPath = dir.file(QStringLiteral("IMPORT")) + QStringLiteral("/");
        for (const QString& d : {company, tbls, importDir, importPath})
            QDir().mkpath(d);
        session.SetBusyTimeout(2000);
        session.OpenDatabase(Session::dbCompany, company);
        session.OpenDatabase(Session::dbTbls, tbls);
        createCompanyTables(session, {{QStringLiteral("Regt"), QStringLiteral("Regt.db")},
                                      {QStringLiteral("Regt"), QStringLiteral("RegtPg.db")},
                                      {QStringLiteral("Regt"), QStringLiteral("RegtImport.db")}});
        using kyx::db::FieldDef;
        kyx::db::CreateTable(session, Session::dbTbls, QStringLiteral("ZipCodes.db"),
                             {FieldDef{QStringLiteral("zipcode"), kyx::db::ftString, 5, false},
                              FieldDef{QStringLiteral("state"), kyx::db::ftString, 2, false}},
                             {});
        // ZIP codes are text, so 08002 keeps its leading zero.
        for (const auto& [zip, state] : {std::pair{"17101", "PA"}, std::pair{"10001", "NY"}, std::pair{"08002", "NJ"}})
            session.ExecSQL(QStringLiteral("insert into ZipCodes (zipcode, state) values (:z, :s)"),
                            {QString::fromLatin1(zip), QString::fromLatin1(state)}, Session::dbTbls);
        // The registration tables of both modules get this one encryptor, so they work with the
        // same key.
        encryptor.SetKey(QByteArray(32, '\x21'));
        process = std::make_unique<TdmProcess>(&session);
        process->tblRegT->SetEncBase(&encryptor);
        // The process module must exist by now, because the import takes its pointer. The settings
        // may still be filled in afterwards, since the import gets them through a callback that
        // reads the member when called.
        MakeImport(nullptr);
        // Defaults for a plain run. A derived fixture changes them after calling this SetUp, or
        // they would be overwritten.
        settings.ImportExtension = QStringLiteral("CSV");
        settings.ImportDir = importDir;
        settings.ImportPath = importPath;
        settings.CompanyPath = company;
        settings.TblsPath = tbls;
        settings.StateCode = QStringLiteral("PA");
        settings.UserId = QStringLiteral("CLERK1");
        settings.CompanyXOQCode = QStringLiteral("CMF01");
        settings.CompanyDealerCode = QStringLiteral("D1234");
        settings.ProductVersion = QStringLiteral("KYX 1.0a");
        settings.ShowImportedRecords = false;
    }

    // The import over the fixture's tables; sharedData: the shared data module it decodes VINs with.
    void MakeImport(TdmDDV* sharedData)
    {
        import = std::make_unique<TdmdImport>(process.get(), &session, nullptr, sharedData);
        import->tblRegt->SetEncBase(&encryptor);
        import->SettingsSource = [this] { return settings; };
        import->LogLine = [this](const QString& line) { log << line; };
    }

    void TearDown() override
    {
        TDialogService::Instance().Reset();
    }

    void writeBuffer(const QStringList& lines)
    {
        // Every line ends in CR LF, the last one too: the lines a and b become "a\r\nb\r\n". An
        // empty list still writes one bare line end.
        dir.write(QStringLiteral("company/FBuffer.txt"), lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    }
    QStringList bufferLines() const
    {
        return TImportBufferFile::SplitText(dir.read(QStringLiteral("company/FBuffer.txt")));
    }
    bool bufferExists() const
    {
        return QFile::exists(company + QStringLiteral("FBuffer.txt"));
    }

    // The stored value of a column of the registration with that control ("<none>" when there is no such row).
    QString column(const QString& control, const QString& name, const QString& table = QStringLiteral("Regt"))
    {
        // Counting first tells a missing row from an empty or null column, which would both come
        // back as an empty string. Table and column names go into the text because placeholders
        // can bind only values.
        const QVariant count = session.SelectValue(QStringLiteral("select count(*) from %1 where Control = :c").arg(table),
                                                   {control}, kyx::db::Session::dbCompany);
        if (count.toInt() == 0)
            return QStringLiteral("<none>");
        return session
            .SelectValue(QStringLiteral("select %1 from %2 where Control = :c").arg(name, table), {control},
                         kyx::db::Session::dbCompany)
            .toString();
    }
    int rowCount(const QString& table = QStringLiteral("Regt"))
    {
        return session.SelectValue(QStringLiteral("select count(*) from %1").arg(table), {}, kyx::db::Session::dbCompany)
            .toInt();
    }

    ScratchDir dir;
    QString company, tbls, importDir, importPath;
    // Members are destroyed in reverse order, so the import and the process module go before the
    // encryptor and session they point to, and the scratch folder goes last.
    kyx::db::Session session;
    TCDVEncBase encryptor;
    std::unique_ptr<TdmProcess> process;
    std::unique_ptr<TdmdImport> import;
    TImportSettings settings;
    QStringList log;
};

} // namespace kyxtest
