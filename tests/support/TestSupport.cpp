/*
 * Gives tests scratch files and reads their database engine from the environment.
 * SelectedTestEngine reads the variables afresh on each call and caches nothing, so the test main
 * and OnServerEngine agree only while the environment stays unchanged.
 */
#include "TestSupport.h"

#include "support/EngineUse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kyxtest {

// QTemporaryDir replaces the X's with random characters, so test processes running side by side
// get separate folders.
ScratchDir::ScratchDir() : m_dir(QDir::tempPath() + QStringLiteral("/kyxtest-XXXXXX")) {}

QString ScratchDir::write(const QString& name, const QByteArray& bytes) const
{
    const QString full = file(name);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return full;
}

QByteArray ScratchDir::read(const QString& name) const
{
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString programDir()
{
    const QByteArray fromEnv = qgetenv("KYX_TEST_BIN");
    // A variable that is set but empty counts as unset.
    return fromEnv.isEmpty() ? QStringLiteral(KYX_TEST_BIN_DIR) : QString::fromLocal8Bit(fromEnv);
}

bool SelectedTestEngine(TestEngine& engine, QString* why)
{
    // Back to the defaults, so the early return for sqlite leaves no conninfo from an earlier use.
    engine = {};
    const QString name = qEnvironmentVariable("KYX_TEST_ENGINE").trimmed().toLower();
    if (name.isEmpty() || name == u"sqlite")
        return true;
    if (name != u"pg") {
        *why = QStringLiteral("KYX_TEST_ENGINE is \"%1\": the suites know \"sqlite\" and \"pg\"").arg(name);
        return false;
    }
    engine.Name = name;
    engine.Conninfo = qEnvironmentVariable("KYX_TEST_PG_CONNINFO");
    if (engine.Conninfo.trimmed().isEmpty()) {
        *why = QStringLiteral("KYX_TEST_ENGINE is \"pg\" but KYX_TEST_PG_CONNINFO names no server");
        return false;
    }
    return true;
}

bool OnServerEngine()
{
    // A test that asks which engine it runs on behaves by it.
    NoteEngineUse();
    TestEngine engine;
    QString why;
    // The result must be checked first: for "pg" with a blank conninfo the name is already "pg"
    // when the call returns false.
    return SelectedTestEngine(engine, &why) && engine.Name == u"pg";
}

} // namespace kyxtest
