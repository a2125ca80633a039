// The host library's accounting calls against the simulated host: results, texts and files, and the failures.
#include "HostSimProcess.h"
#include "platform/text/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using kyxtest::HostSimProcess;

namespace
{
// A file that cannot be opened reads as empty bytes, so a contains check on a missing file fails
// by itself, while comparing two missing files would find them equal.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Takes one company from no tables to a full posting. The order counts: the first posting and the
// first recovery have to run before anything is sent, and the RR posting before the ADP one,
// because both write into the same six paths.
TEST(VantrelAccounting, TablesComeBackAsSentAndPostingNeedsTemplates)
{
    HostSimProcess host;
    kyx::Vantrel library(host.config());
    kyxtest::ScratchDir dir;
    // Two rows, each ended by ^, with empty fields and a 7|8 value among them, so that the byte
    // comparison further down also covers separators and gaps.
    const QString sent = dir.write(QStringLiteral("AI_DTL_Send.txt"), "DEMO01@1@@7|8@1^DEMO01@1@@@2^");
    // Callers address the documents by position: index 1 is s.xml and index 2 is d.xml, which the
    // content checks below rely on.
    const QStringList docs = {dir.file(QStringLiteral("u.xml")), dir.file(QStringLiteral("s.xml")),
                              dir.file(QStringLiteral("d.xml")), dir.file(QStringLiteral("x.txt")),
                              dir.file(QStringLiteral("c.xml")), dir.file(QStringLiteral("e.xml"))};
    QString error;
    // The host has been sent nothing yet, so the posting answers 1 and the reason comes back in
    // the error text.
    EXPECT_EQ(library.VantrelGeneratePosting(QStringLiteral("DEMO01"), QStringLiteral("20260309"),
                                             QStringLiteral("ADP"), docs, error),
              1);
    EXPECT_TRUE(error.contains(QStringLiteral("NO POSTING TEMPLATES"))) << error.toStdString();
    EXPECT_EQ(library.VantrelGetAcctTable(QStringLiteral("DEMO01"), QStringLiteral("DTL"),
                                          dir.file(QStringLiteral("AI_DTL_Recover.txt")), error),
              1);
    // A recovery that finds no table must not leave an empty file behind, which could be taken for
    // a recovered table.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("AI_DTL_Recover.txt"))));

    struct Case {
        const char* company;
        const char* tag;
        int result;
    };
    // An unknown company gives 2 and an unknown table tag gives 3. After the two accepted cases
    // the host holds DTL and HDR for DEMO01, which is enough for both postings below.
    for (const Case c : {Case{"DEMO01", "DTL", 0}, Case{"DEMO01", "HDR", 0}, Case{"NOPE99", "DTL", 2},
                         Case{"DEMO01", "XYZ", 3}})
        EXPECT_EQ(library.VantrelSendAcctTable(QString::fromLatin1(c.company), QString::fromLatin1(c.tag), sent, error),
                  c.result)
            << c.company << " " << c.tag;
    // The same call answered 1 before the table was sent; only the sending in between makes it 0.
    EXPECT_EQ(library.VantrelGetAcctTable(QStringLiteral("DEMO01"), QStringLiteral("DTL"),
                                          dir.file(QStringLiteral("AI_DTL_Recover.txt")), error),
              0);
    EXPECT_EQ(ReadAll(dir.file(QStringLiteral("AI_DTL_Recover.txt"))), ReadAll(sent));

    // R&R has a voucher and the host's own document only; ADP all six.
    EXPECT_EQ(library.VantrelGeneratePosting(QStringLiteral("DEMO01"), QStringLiteral("20260309"),
                                             QStringLiteral("RR"), docs, error),
              0);
    // The names are gathered in the order of docs, so the expected list has s.xml before x.txt. A
    // path without a document must stay absent rather than become an empty file.
    QStringList written;
    for (const QString& doc : docs)
        if (QFileInfo::exists(doc))
            written << QFileInfo(doc).fileName();
    EXPECT_EQ(written, (QStringList{QStringLiteral("s.xml"), QStringLiteral("x.txt")}));
    EXPECT_TRUE(ReadAll(docs.at(1)).contains("sTimeStampDates"));
    EXPECT_TRUE(ReadAll(docs.at(1)).contains("simulated host"));
    // Runs last because it fills all six paths; before the RR posting it would hide which
    // documents that one writes.
    EXPECT_EQ(library.VantrelGeneratePosting(QStringLiteral("DEMO01"), QStringLiteral("20260309"),
                                             QStringLiteral("ADP"), docs, error),
              0);
    for (const QString& doc : docs)
        EXPECT_TRUE(QFileInfo::exists(doc)) << doc.toStdString();
    EXPECT_TRUE(ReadAll(docs.at(2)).contains("sTransIDs"));
}

// The posting documents carry the dealer's DMS user and password in clear: each is its owner's alone from the
// moment it is made, whatever the umask and whatever a document left by an earlier run allowed.
TEST(VantrelAccounting, ThePostingDocumentsAreReadableByTheirOwnerAloneFromTheStart)
{
    HostSimProcess host;
    kyx::Vantrel library(host.config());
    // The table to send lies in its own folder, so the scan of the exchange folder meets only the
    // old document and what the posting makes there.
    kyxtest::ScratchDir dir, exchange;
    // The row carries a recognisable password, which the last check looks for in the finished
    // document.
    const QString sent = dir.write(QStringLiteral("AI_DTL_Send.txt"), "DEMO01@1@@7|8@CLERK@@pa55word^");
    QString error;
    for (const char* tag : {"ADP", "HDR", "DTL"})
        ASSERT_EQ(library.VantrelSendAcctTable(QStringLiteral("DEMO01"), QString::fromLatin1(tag), sent, error), 0);
    const QStringList docs = {exchange.file(QStringLiteral("u.xml")), exchange.file(QStringLiteral("s.xml")),
                              exchange.file(QStringLiteral("d.xml")), exchange.file(QStringLiteral("x.txt")),
                              exchange.file(QStringLiteral("c.xml")), exchange.file(QStringLiteral("e.xml"))};
    // Gives the nine permission bits, or 01000 when stat fails. That value lies outside 0777, so a
    // missing file cannot pass for 0600, and 01000 & 077 is 0, so a file that vanishes during the
    // scan is not counted as readable.
    const auto modeOf = [](const QString& path) {
        struct stat st = {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 01000u;
    };
    // With a umask of 0 nothing is taken off the mode a file is created with: one made with 0666
    // stays 0666. Narrow rights can then come only from the library's own doing.
    const mode_t umaskBefore = ::umask(0);
    // An old u.xml stands where the first document goes. It is widened to 0666 because writing
    // into an existing file keeps its mode.
    const QString left = exchange.write(QStringLiteral("u.xml"), "left by a run that was killed");
    ::chmod(QFile::encodeName(left).constData(), 0666);
    // At each write, before its bytes go: every file of the folder that others could read.
    QStringList readable;
    // The hook only looks: it returns a null string, and the posting still has to succeed. Hidden
    // and system entries are listed too, so a temporary file under a dotted name is seen. The old
    // u.xml counts as well: 0666 & 077 is 066, so it must be gone or narrowed by the first write.
    kyx::SetWriteFault([&](const QString&) {
        for (const QFileInfo& f : QDir(exchange.path()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            if ((modeOf(f.filePath()) & 077) != 0)
                readable << f.fileName();
        return QString();
    });
    const int result = library.VantrelGeneratePosting(QStringLiteral("DEMO01"), QStringLiteral("20260309"),
                                                      QStringLiteral("ADP"), docs, error);
    // The hook refers to locals of this test and the umask belongs to the whole process. Both are
    // put back before the first ASSERT, which would leave the test at once when it fails.
    kyx::SetWriteFault({});
    ::umask(umaskBefore);
    ASSERT_EQ(result, 0) << error.toStdString();
    EXPECT_TRUE(readable.isEmpty()) << readable.join(u' ').toStdString();
    // The scan saw the files during the writes; this checks the finished ones, where exactly 0600
    // is wanted and not merely nothing for others.
    for (const QString& doc : docs)
        EXPECT_EQ(modeOf(doc), 0600u) << doc.toStdString();
    // The first document is u.xml, so this shows that the old content was replaced and that the
    // password really is in a file whose rights were checked.
    EXPECT_TRUE(ReadAll(docs.first()).contains("<Password>pa55word</Password>"));
}

// The interface rows recovered from the host carry the DMS log-on in clear: the recovered file is its owner's alone
// from the moment it is made, whatever the umask and whatever a file left by an earlier run allowed.
TEST(VantrelAccounting, ARecoveredTableIsReadableByItsOwnerAloneFromTheStart)
{
    HostSimProcess host;
    kyx::Vantrel library(host.config());
    // As for the posting, the sent table stays out of the folder that is scanned, whose only file
    // at the start is the old recovery.
    kyxtest::ScratchDir dir, exchange;
    const QString sent = dir.write(QStringLiteral("AI_ADP_Send.txt"), "DEMO01@1@@7|8@CLERK@@pa55word^");
    QString error;
    ASSERT_EQ(library.VantrelSendAcctTable(QStringLiteral("DEMO01"), QStringLiteral("ADP"), sent, error), 0);
    const auto modeOf = [](const QString& path) {
        struct stat st = {};
        // The 01000 for a failed stat differs from each real mode under 0777, so an absent file
        // fails the 0600 check.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 01000u;
    };
    const mode_t umaskBefore = ::umask(0);
    // The recovery is aimed at a file that already exists with 0666, the case in which simply
    // opening and writing it would keep the wide rights.
    const QString recovered = exchange.write(QStringLiteral("AI_ADP_Recover.txt"), "left by a run that was killed");
    ::chmod(QFile::encodeName(recovered).constData(), 0666);
    QStringList readable; // at the write, before its bytes go: every file of the folder that others could read
    kyx::SetWriteFault([&](const QString&) {
        for (const QFileInfo& f : QDir(exchange.path()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            if ((modeOf(f.filePath()) & 077) != 0)
                readable << f.fileName();
        return QString();
    });
    const int result = library.VantrelGetAcctTable(QStringLiteral("DEMO01"), QStringLiteral("ADP"), recovered, error);
    // Hook and umask are restored ahead of the assertions, since a failing ASSERT returns from the
    // test and would leave them set for the next one.
    kyx::SetWriteFault({});
    ::umask(umaskBefore);
    ASSERT_EQ(result, 0) << error.toStdString();
    EXPECT_TRUE(readable.isEmpty()) << readable.join(u' ').toStdString();
    EXPECT_EQ(modeOf(recovered), 0600u);
    // Shows that the checked file holds the secret row and not the text left before it.
    EXPECT_TRUE(ReadAll(recovered).contains("pa55word"));
}

// The host keeps the tables it was sent in its state file: started again on it, it restores them as they were sent
// and makes the posting from them, as before the restart.
TEST(VantrelAccounting, AHostStartedAgainOnItsStateStillHoldsTheTablesItWasSent)
{
    kyxtest::ScratchDir dir;
    // Both hosts get the same --db path, so what the second one knows can only come from that
    // file.
    const QStringList state = {QStringLiteral("--db"), dir.file(QStringLiteral("hostsim.db"))};
    const QStringList docs = {dir.file(QStringLiteral("u.xml")), dir.file(QStringLiteral("s.xml")),
                              dir.file(QStringLiteral("d.xml")), dir.file(QStringLiteral("x.txt")),
                              dir.file(QStringLiteral("c.xml")), dir.file(QStringLiteral("e.xml"))};
    QString error;
    QList<QByteArray> before;
    {
        // Host and library live in this block only, so they are destroyed before the second host
        // is made on the same state file.
        HostSimProcess host(state);
        kyx::Vantrel library(host.config());
        for (const char* tag : {"ADP", "HDR", "DTL"}) {
            // Each table carries its own tag in a field, as in DEMO01@1@@7|8@CLERK@ADP@pa55word^,
            // so tables swapped on restoring would show.
            const QString sent = dir.write(QStringLiteral("AI_%1_Send.txt").arg(QLatin1String(tag)),
                                           QByteArray("DEMO01@1@@7|8@CLERK@") + tag + "@pa55word^");
            ASSERT_EQ(library.VantrelSendAcctTable(QStringLiteral("DEMO01"), QString::fromLatin1(tag), sent, error), 0)
                << tag << ": " << error.toStdString();
        }
        ASSERT_EQ(library.VantrelGeneratePosting(QStringLiteral("DEMO01"), QStringLiteral("20260309"),
                                                 QStringLiteral("ADP"), docs, error),
                  0)
            << error.toStdString();
        for (const QString& doc : docs)
            before << ReadAll(doc);
    }
    HostSimProcess host(state);
    kyx::Vantrel library(host.config());
    // The first run's documents are removed, or the comparison below could pass on old files.
    for (const QString& doc : docs)
        QFile::remove(doc);
    // Nothing is sent to this second host beforehand.
    EXPECT_EQ(library.VantrelGeneratePosting(QStringLiteral("DEMO01"), QStringLiteral("20260309"),
                                             QStringLiteral("ADP"), docs, error),
              0)
        << error.toStdString();
    // The documents are compared whole, so a posting may hold nothing that changes from one run to
    // the next.
    for (int i = 0; i < docs.size(); ++i)
        EXPECT_EQ(ReadAll(docs.at(i)).toStdString(), before.at(i).toStdString()) << docs.at(i).toStdString();
    // Two unreadable files would compare as equal; this proves that the first run's document had
    // content.
    EXPECT_TRUE(before.first().contains("<UserID>CLERK</UserID>")) << before.first().constData();
    for (const char* tag : {"ADP", "HDR", "DTL"}) {
        const QString recovered = dir.file(QStringLiteral("AI_%1_Recover.txt").arg(QLatin1String(tag)));
        EXPECT_EQ(library.VantrelGetAcctTable(QStringLiteral("DEMO01"), QString::fromLatin1(tag), recovered, error), 0)
            << tag << ": " << error.toStdString();
        EXPECT_EQ(ReadAll(recovered).toStdString(),
                  ReadAll(dir.file(QStringLiteral("AI_%1_Send.txt").arg(QLatin1String(tag)))).toStdString())
            << tag;
    }
}

// A host that cannot be reached or answers garbage is an application error with its reason, and no file.
TEST(VantrelAccounting, HostFailuresAreApplicationErrors)
{
    HostSimProcess host;
    kyxtest::ScratchDir dir;
    const QString sent = dir.write(QStringLiteral("AI_HDR_Send.txt"), "DEMO01@1^");
    QString error;
    {
        kyx::VantrelConfig dead = host.config(500);
        // Only the port is changed, so the failure comes from the connection and not from other
        // settings.
        dead.port = HostSimProcess::deadPort();
        kyx::Vantrel library(dead);
        EXPECT_EQ(library.VantrelSendAcctTable(QStringLiteral("DEMO01"), QStringLiteral("HDR"), sent, error), 2);
        EXPECT_FALSE(error.isEmpty());
    }
    kyx::Vantrel library(host.config(500));
    // The fault is set for ACCTGET, the request that the recovery below depends on.
    host.fault(QStringLiteral("garbage"), 1, QStringLiteral("ACCTGET"));
    // The failed send left its text in error; without clearing it the check after the recovery
    // would pass on the old reason.
    error.clear();
    EXPECT_EQ(library.VantrelGetAcctTable(QStringLiteral("DEMO01"), QStringLiteral("HDR"),
                                          dir.file(QStringLiteral("r.txt")), error),
              2);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("r.txt"))));
    // A local file that cannot be read gives the same 2 as an unreachable host.
    EXPECT_EQ(library.VantrelSendAcctTable(QStringLiteral("DEMO01"), QStringLiteral("HDR"),
                                           dir.file(QStringLiteral("missing.txt")), error),
              2);
}
