#pragma once
// Small helpers shared by the suites: scratch folders and files.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kyxtest {

// A scratch folder removed at the end of the test.
class ScratchDir {
public:
    ScratchDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // Writes bytes to a file under the folder (creating subfolders) and returns its full path.
    QString write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// Folder holding the program and the files that ship beside it (the build's bin folder).
QString programDir();

// The database engine the engine-neutral suites run on, chosen by the environment: KYX_TEST_ENGINE unset or
// "sqlite" (the embedded files), or "pg" with KYX_TEST_PG_CONNINFO naming the server (libpq's conninfo).
struct TestEngine {
    QString Name = QStringLiteral("sqlite");
    QString Conninfo; // "pg" only
};
// False with the reason for a choice the suites cannot run on (an unknown engine, "pg" without a conninfo).
bool SelectedTestEngine(TestEngine& engine, QString* why);
// The suites run on the database server (KYX_TEST_ENGINE=pg).
bool OnServerEngine();

} // namespace kyxtest

// Skips the running test on the database server, saying why: for what only the embedded engine has (its files,
// its pragmas, a data folder's own database) and that the server keeps otherwise.
#define KYX_SQLITE_ONLY(reason)                                                                                      \
    if (kyxtest::OnServerEngine())                                                                                   \
    GTEST_SKIP() << "the embedded engine only: " << (reason)
