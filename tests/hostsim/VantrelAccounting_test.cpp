// The host library's accounting calls against the simulated host: results, texts and files, and the failures.
#include "HostSimProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using kyxtest::HostSimProcess;

namespace
{
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(VantrelAccounting, TablesComeBackAsSentAndPostingNeedsTemplates)
{
    HostSimProcess host;
    kyx::Vantrel library(host.config());
    kyxtest::ScratchDir dir;
    const QString sent = dir.write(QStringLiteral("AI_DTL_Send.txt"), "DEMO01@1@@7|8@1^DEMO01@1@@@2^");
    const QStringList docs = {dir.file(QStringLiteral("u.xml")), dir.file(QStringLiteral("s.xml")),
                              dir.file(QStringLiteral("d.xml")), dir.file(QStringLiteral("x.txt")),
                              dir.file(QStringLiteral("c.xml")), dir.file(QStringLiteral("e.xml"))};
    QString error;
    EXPECT_EQ(library.VantrelGeneratePosting(QStringLiteral("DEMO01"), QStringLiteral("20260309"),
                                             QStringLiteral("ADP"), docs, error),
              1);
    EXPECT_TRUE(error.contains(QStringLiteral("NO POSTING TEMPLATES"))) << error.toStdString();
    EXPECT_EQ(library.VantrelGetAcctTable(QStringLiteral("DEMO01"), QStringLiteral("DTL"),
                                          dir.file(QStringLiteral("AI_DTL_Recover.txt")), error),
              1);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("AI_DTL_Recover.txt"))));

    struct Case {
        const char* company;
        const char* tag;
        int result;
    };
    for (const Case c : {Case{"DEMO01", "DTL", 0}, Case{"DEMO01", "HDR", 0}, Case{"NOPE99", "DTL", 2},
                         Case{"DEMO01", "XYZ", 3}})
        EXPECT_EQ(library.VantrelSendAcctTable(QString::fromLatin1(c.company), QString::fromLatin1(c.tag), sent, error),
                  c.result)
            << c.company << " " << c.tag;
    EXPECT_EQ(library.VantrelGetAcctTable(QStringLiteral("DEMO01"), QStringLiteral("DTL"),
                                          dir.file(QStringLiteral("AI_DTL_Recover.txt")), error),
              0);
    EXPECT_EQ(ReadAll(dir.file(QStringLiteral("AI_DTL_Recover.txt"))), ReadAll(sent));

    // R&R has a voucher and the host's own document only; ADP all six.
    EXPECT_EQ(library.VantrelGeneratePosting(QStringLiteral("DEMO01"), QStringLiteral("20260309"),
                                             QStringLiteral("RR"), docs, error),
              0);
    QStringList written;
    for (const QString& doc : docs)
        if (QFileInfo::exists(doc))
            written << QFileInfo(doc).fileName();
    EXPECT_EQ(written, (QStringList{QStringLiteral("s.xml"), QStringLiteral("x.txt")}));
    EXPECT_TRUE(ReadAll(docs.at(1)).contains("sTimeStampDates"));
    EXPECT_TRUE(ReadAll(docs.at(1)).contains("simulated host"));
    EXPECT_EQ(library.VantrelGeneratePosting(QStringLiteral("DEMO01"), QStringLiteral("20260309"),
                                             QStringLiteral("ADP"), docs, error),
              0);
    for (const QString& doc : docs)
        EXPECT_TRUE(QFileInfo::exists(doc)) << doc.toStdString();
    EXPECT_TRUE(ReadAll(docs.at(2)).contains("sTransIDs"));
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
        dead.port = HostSimProcess::deadPort();
        kyx::Vantrel library(dead);
        EXPECT_EQ(library.VantrelSendAcctTable(QStringLiteral("DEMO01"), QStringLiteral("HDR"), sent, error), 2);
        EXPECT_FALSE(error.isEmpty());
    }
    kyx::Vantrel library(host.config(500));
    host.fault(QStringLiteral("garbage"), 1, QStringLiteral("ACCTGET"));
    error.clear();
    EXPECT_EQ(library.VantrelGetAcctTable(QStringLiteral("DEMO01"), QStringLiteral("HDR"),
                                          dir.file(QStringLiteral("r.txt")), error),
              2);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("r.txt"))));
    EXPECT_EQ(library.VantrelSendAcctTable(QStringLiteral("DEMO01"), QStringLiteral("HDR"),
                                           dir.file(QStringLiteral("missing.txt")), error),
              2);
}
