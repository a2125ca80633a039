#include "EngineUse.h"

#include <QFile>
#include <atomic>
#include <gtest/gtest.h>

namespace kyxtest
{

namespace
{

const char* const kRecordVariable = "KYX_TEST_ENGINE_RECORD";
// Set for the processes a test starts: the test their engine use counts for.
const char* const kTestVariable = "KYX_TEST_ENGINE_RECORD_TEST";

std::atomic<bool>& Reached()
{
    static std::atomic<bool> reached{false};
    return reached;
}

QString EngineUseLine(const QString& test, bool reachedEngine)
{
    return (reachedEngine ? QStringLiteral("engine ") : QStringLiteral("free ")) + test;
}

void Append(const QString& line)
{
    // One short write to a file opened for appending: the lines of test processes running side by side do not
    // mix. A record that cannot be written leaves the test without a label, so it keeps its second run.
    QFile file(qEnvironmentVariable(kRecordVariable));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write((line + QLatin1Char('\n')).toUtf8());
}

class EngineUseListener : public ::testing::EmptyTestEventListener
{
public:
    // A process started by a test records for that test, and only what it reached.
    EngineUseListener() : m_inherited(qEnvironmentVariable(kTestVariable)) {}

    void OnTestStart(const ::testing::TestInfo& info) override
    {
        if (m_inherited.isEmpty())
            qputenv(kTestVariable, Name(info).toUtf8());
    }

    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        // One test per process under CTest: what the process reached before the test (a suite's set-up, a
        // static) counts for it too.
        const bool reached = Reached().load();
        if (!m_inherited.isEmpty()) {
            if (reached)
                Append(EngineUseLine(m_inherited, true));
            return;
        }
        Append(EngineUseLine(Name(info), reached));
        qunsetenv(kTestVariable);
    }

private:
    static QString Name(const ::testing::TestInfo& info)
    {
        return QString::fromUtf8(info.test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(info.name());
    }

    QString m_inherited;
};

} // namespace

void NoteEngineUse()
{
    Reached().store(true);
}

bool EngineUseRecorded()
{
    return !qEnvironmentVariableIsEmpty(kRecordVariable);
}

void RecordEngineUse()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new EngineUseListener);
}

} // namespace kyxtest
