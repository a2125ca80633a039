// The shipped CSV import plug-in, called through its C interface as the program calls it: a deal reaches the
// buffer whole, with its characters, once, or the file is refused and left where it was.
#include "integration/BufferLineFormat.h"
#include "integration/ImportBuffer.h"
#include "integration/ImportPluginApi.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QLibrary>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using kyxtest::ScratchDir;

namespace
{

// Loads the CSV plug-in as a shared library and calls its exported C function on files written to
// a scratch folder. SetUp resolves the function and prepares a company folder; run() passes one
// file and that folder, keeps the message in told and returns the code, which these tests expect
// to be 0 for an import and 1 for a refusal. The tests then compare three traces of a run: the
// message, whether the input was renamed to ".done", and what FBuffer.txt holds. Since told is
// overwritten by each run, it has to be checked before the next one.
class CsvPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library.setFileName(kyxtest::programDir() + QStringLiteral("/IMPORT/CSVImport.so"));
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
        // resolve() gives back an untyped function pointer, so this cast alone supplies the
        // signature. KyxImportFilesFn must match what the library exports, as neither compiler nor
        // loader checks it.
        importFiles = reinterpret_cast<KyxImportFilesFn>(library.resolve("ImportFiles"));
        ASSERT_NE(importFiles, nullptr);
        company = dir.file(QStringLiteral("company"));
        // A placeholder file, so that the company folder exists even for tests that start without
        // a buffer.
        dir.write(QStringLiteral("company/.keep"), {});
    }

    // Runs the plug-in over one file; the message it gives back lands in told.
    int run(const QString& path)
    {
        // Both byte arrays need names: the pointer arrays below point into them, and a temporary
        // would be gone before the call.
        const QByteArray file = path.toUtf8(), param = (QStringLiteral("CompPath=") + company).toUtf8();
        const char* files[] = {file.constData()};
        const char* params[] = {param.constData()};
        // Zeroed, so told comes out empty when the plug-in writes no message.
        char message[1024] = {};
        const int result = importFiles(files, 1, params, 1, message, int(sizeof message));
        told = QString::fromUtf8(message);
        return result;
    }

    QList<TBufferLine> buffer() const
    {
        QList<TBufferLine> lines;
        QString error;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a list. Callers check the size before they index.
        EXPECT_TRUE(TImportBufferFile(company).Load(lines, &error)) << error.toStdString();
        return lines;
    }
    // The raw bytes, for exact before-and-after comparison. A missing file and an empty one both
    // read as empty here, so tests that care also ask QFile::exists.
    QByteArray bufferBytes() const { return dir.read(QStringLiteral("company/FBuffer.txt")); }

    ScratchDir dir;
    QLibrary library;
    KyxImportFilesFn importFiles = nullptr;
    QString company, told;
};

TEST_F(CsvPluginTest, AFileWithANulOrAControlCharacterIsRefusedWholeAndLeftInPlace)
{
    // The NUL is built by count, because a QByteArray made from the plain literal "\0" would be
    // empty.
    const QByteArray header = "imp_Control,imp_Buyer1LastName\r\n", nul(1, '\0');
    const struct {
        const char* name;
        QByteArray csv;
        const char* told; // part of the message, after the file name
    } cases[] = {
        {"NUL in a value", header + "1,Lee\r\n2,Ki" + nul + "m\r\n", "line 3: a NUL"},
        {"NUL in the control", header + "1,Lee\r\n2" + nul + "9,Kim\r\n", "line 3: a NUL"},
        {"NUL inside quotes", header + "\"1" + nul + "\",Lee\r\n", "line 2: a NUL"},
        {"control character outside quotes", "imp_Control,imp_Buyer1LastName\r\n1,Lee\r\n\r\n2,K\x01im\r\n",
         "line 4: control character 0x01"},
        {"delete character", "imp_Control,imp_Buyer1LastName\r\n1,Lee\x7F\r\n", "line 2: control character 0x7f"},
        {"unclosed quote", "imp_Control,imp_Buyer1LastName\r\n1,Lee\r\n2,\"Kim\r\n", "line 3: a double quote"},
        {"UTF-16 without its byte order mark", QByteArray("i\0m\0p\0_\0C\0", 10), "line 1: a NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier deal is put back before each case. The byte comparison at the end then shows
        // that nothing was appended, not even the good row 1 that precedes the bad line in several
        // cases.
        dir.write(QStringLiteral("company/FBuffer.txt"), "imp_Control=7\r\n");
        const QString path = dir.write(QStringLiteral("deals.csv"), c.csv);
        EXPECT_EQ(run(path), 1);
        EXPECT_TRUE(told.startsWith(path)) << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String(c.told))) << told.toStdString();
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".done")));
        EXPECT_EQ(bufferBytes(), QByteArray("imp_Control=7\r\n"));
    }
}

TEST_F(CsvPluginTest, CharactersAndEdgesOfValuesReachTheImportUnchanged)
{
    const QString muller = QStringLiteral("M\u00FCller");
    const QString nbspEdged = QStringLiteral("\u00A0Ann\u00A0");
    const QByteArray header = "imp_Control,imp_Buyer1LastName,imp_Buyer1FirstName\r\n";
    // The blank before the name and the tab after it must be gone when the value is read, while
    // the no-break spaces around Ann must stay. A trim that takes all Unicode white space would
    // fail here.
    const QByteArray utf8Row = "1, " + muller.toUtf8() + "\t," + nbspEdged.toUtf8() + "\r\n";
    // Little-endian UTF-16: the mark FF FE, then each unit with its low byte first, so U+00FC is
    // written as FC 00.
    QByteArray utf16 = "\xFF\xFE";
    for (const QChar ch : QString::fromUtf8(header + utf8Row)) {
        utf16 += char(ch.unicode() & 0xFF);
        utf16 += char(ch.unicode() >> 8);
    }
    // In Windows-1252 the bytes FC and A0 are the same two characters, but here they do not form
    // valid UTF-8, even behind a UTF-8 mark. The literals break after \xA0 because the A of Ann
    // would otherwise be read as another hex digit.
    const struct {
        const char* name;
        QByteArray csv;
    } cases[] = {
        {"UTF-8", header + utf8Row},
        {"UTF-8 with its byte order mark", "\xEF\xBB\xBF" + header + utf8Row},
        {"UTF-16 with its byte order mark", utf16},
        {"Windows-1252 behind a UTF-8 mark", "\xEF\xBB\xBF" + header +
                                                 "1, M\xFCller\t,\xA0"
                                                 "Ann\xA0\r\n"},
        {"Windows-1252", header + "1, M\xFCller\t,\xA0"
                                  "Ann\xA0\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases all store the same deal, so a buffer left from the last one could pass the
        // checks below even if this run wrote nothing.
        QFile::remove(company + QStringLiteral("/FBuffer.txt"));
        const QString path = dir.write(QStringLiteral("deals.csv"), c.csv);
        // Likewise a ".done" file from the previous case would satisfy the existence check.
        QFile::remove(path + QStringLiteral(".done"));
        ASSERT_EQ(run(path), 0) << told.toStdString();
        EXPECT_TRUE(QFile::exists(path + QStringLiteral(".done")));
        const QList<TBufferLine> lines = buffer();
        ASSERT_EQ(lines.size(), 1);
        ASSERT_TRUE(lines[0].Readable) << lines[0].Problem.toStdString();
        EXPECT_EQ(lines[0].Control, QStringLiteral("1"));
        const auto deal = TBufferDeal::Parse(lines[0].Text);
        EXPECT_EQ(deal->Value(u"imp_Buyer1LastName"), muller);
        EXPECT_EQ(deal->Value(u"imp_Buyer1FirstName"), nbspEdged);
        EXPECT_TRUE(bufferBytes().contains(muller.toUtf8())); // the buffer itself is UTF-8
    }
}

TEST_F(CsvPluginTest, ARetryAfterAnInterruptedRunAppendsNoLineTwice)
{
    const QString path = dir.write(QStringLiteral("deals.csv"), "imp_Control,imp_Buyer1LastName\r\n1,Lee\r\n2,Kim\r\n");
    // The first run appended the lines, and its rename of the file did not happen.
    ASSERT_EQ(run(path), 0) << told.toStdString();
    // Undoing the rename recreates the interrupted state: lines in the buffer, file still waiting.
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".done"), path));
    const QByteArray once = bufferBytes();
    ASSERT_EQ(run(path), 0) << told.toStdString();
    // The retry reports success, yet the buffer must be the same byte for byte.
    EXPECT_EQ(bufferBytes(), once);
    EXPECT_EQ(buffer().size(), 2);
}

TEST_F(CsvPluginTest, AnAppendThatCannotBeWrittenWholeLeavesTheBufferAsItWas)
{
    QByteArray csv = "imp_Control,imp_Buyer1LastName\r\n";
    // Even "imp_Control=1" with its line end takes 15 bytes, so 300 deals need at least 4500 and
    // cannot fit in the 1000 allowed below.
    for (int i = 1; i <= 300; ++i)
        csv += QByteArray::number(i) + ",Lee\r\n";
    const QString path = dir.write(QStringLiteral("deals.csv"), csv);
    const QString bufferPath = company + QStringLiteral("/FBuffer.txt");
    // Two outcomes of a failed append: an existing buffer returns to its old bytes, and one that
    // did not exist must not be left behind.
    for (const QByteArray& before : {QByteArray("imp_Control=7\r\n"), QByteArray()}) {
        SCOPED_TRACE(before.isEmpty() ? "no buffer yet" : "a buffer with a line");
        QFile::remove(bufferPath);
        if (!before.isEmpty())
            dir.write(QStringLiteral("company/FBuffer.txt"), before);
        // The disk fills after a few bytes of the append.
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write fail with an error that the plug-in can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered; the copied hard limit stays, so the old value can be set
        // again.
        rlimit small = old;
        small.rlim_cur = rlim_t(before.size() + 1000); // room for the lock file, not for the lines
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The limit applies to the whole process, so it and the signal handler are restored before
        // any check can write output.
        const int result = run(path);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(told.contains(QLatin1String("cannot be written"))) << told.toStdString();
        EXPECT_EQ(QFile::exists(bufferPath), !before.isEmpty());
        EXPECT_EQ(bufferBytes(), before);
        EXPECT_TRUE(QFile::exists(path));
    }
}

TEST_F(CsvPluginTest, OversizedFilesAndValuesAreRefusedWithTheirReason)
{
    const QByteArray longValue(int(kyx::import::kMaxBufferLineBytes) + 1, 'x');
    // Each value is well under the limit for one value, but thirty of them make 90000 bytes, which
    // is too long for one deal line.
    const QByteArray manyValues = QByteArray(3000, 'y');
    QByteArray wideHeader = "imp_Control", wideRow = "1";
    for (int i = 0; i < 30; ++i) {
        wideHeader += ",imp_Key" + QByteArray::number(i);
        wideRow += "," + manyValues;
    }
    const struct {
        const char* name;
        QByteArray csv;
        const char* told;
    } cases[] = {
        {"one value too long", "imp_Control,imp_Buyer1LastName\r\n1,\"" + longValue + "\"\r\n",
         "line 2: a value is longer than 65536 bytes"},
        {"a deal line too long", wideHeader + "\r\n" + wideRow + "\r\n", "line 2: the deal line would be longer"},
        {"a file too large", "imp_Control\r\n" + QByteArray(33 * 1024 * 1024, '1'), "larger than 32 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.write(QStringLiteral("deals.csv"), c.csv);
        EXPECT_EQ(run(path), 1);
        EXPECT_TRUE(told.contains(QLatin1String(c.told))) << told.left(200).toStdString();
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_FALSE(QFile::exists(company + QStringLiteral("/FBuffer.txt")));
    }
}

// A byte-order mark is a mark only at the start of the file: inside the header it is part of a name, as the import
// reads it, so "<mark>imp_Control" is no control column and the file is refused, never written as deals without one.
TEST_F(CsvPluginTest, AControlColumnNameCarryingAByteOrderMarkIsNoControlColumn)
{
    const QString marked = dir.write(QStringLiteral("marked.csv"), "imp_Buyer1LastName,\xEF\xBB\xBFimp_Control\r\nSMITH,1001\r\n");
    EXPECT_EQ(run(marked), 1);
    EXPECT_TRUE(told.contains(QLatin1String("names no imp_Control column"))) << told.toStdString();
    EXPECT_FALSE(QFile::exists(company + QStringLiteral("/FBuffer.txt")));

    // The counterpart: at the start of the file the mark is dropped, and the column name is
    // matched without regard to case.
    const QString plain = dir.write(QStringLiteral("plain.csv"), "\xEF\xBB\xBFIMP_CONTROL,imp_Buyer1LastName\r\n1001,SMITH\r\n");
    EXPECT_EQ(run(plain), 0) << told.toStdString();
    const QList<TBufferLine> lines = buffer();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].Readable);
    EXPECT_EQ(lines[0].Control, QStringLiteral("1001"));
}

} // namespace
