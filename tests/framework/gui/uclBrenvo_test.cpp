// The remote-support launcher's parameters and how it is started.
#include "framework/gui/uclBrenvo.h"
#include "support/TestClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace
{

// A complete configuration that each test takes as its start and then changes in one value, so
// that a refusal can be traced to that value.
TBrenvoConfig Config()
{
    TBrenvoConfig c;
    c.launcher = "/bin/true";
    c.url = "https://prod.example/launch";
    c.testUrl = "https://test.example/launch";
    c.key = "configured-key";
    c.audience = "aud1";
    c.testSite = "SITE9";
    return c;
}

} // namespace

TEST(Brenvo, ParameterTextByRegion)
{
    // The times in the text are days counted from 30 December 1899: noon on the 31st is one and a
    // half days later, hence iat=1.5, and exp is one day after that, 2.5.
    TBrenvoContext ctx{"PROD", "clerk1", "C100", QDateTime(QDate(1899, 12, 31), QTime(12, 0))};
    const QString prod = BrenvoParams(Config(), ctx);
    // The whole text is compared, which also fixes the order of the lines and the line end after
    // the last one.
    EXPECT_EQ(prod, "URL=https://prod.example/launch\r\nKEY=configured-key\r\nSHOWTOKEN=false\r\niss=zhisehok\r\n"
                    "aud=aud1\r\niat=1.5\r\nexp=2.5\r\nuserId=clerk1\r\napplication=zhisehok\r\n"
                    "applicationInstance=C100\r\nuserApps=zhisehok\r\nclientIdType=siteId\r\nclientIdValue=C100\r\n"
                    "role=user\r\n");
    // The test region swaps the URL and the client id for the configured test values, while
    // applicationInstance keeps the C100 of the context.
    ctx.region = "TEST";
    const QString test = BrenvoParams(Config(), ctx);
    EXPECT_TRUE(test.startsWith("URL=https://test.example/launch\r\n"));
    EXPECT_TRUE(test.contains("\r\nclientIdValue=SITE9\r\n"));
    EXPECT_TRUE(test.contains("\r\napplicationInstance=C100\r\n"));
}

TEST(Brenvo, StartsOnlyAConfiguredLauncherByAbsolutePath)
{
    const TBrenvoContext ctx{"PROD", "u", "C", kyxtest::kSetMoment};
    TBrenvoConfig c = Config();
    c.key.clear(); // no key in the program: without one on the workstation there is no session
    EXPECT_EQ(StartBrenvo(c, ctx), TBrenvoStart::NotConfigured);
    c = Config();
    c.launcher = "true"; // a bare name would be searched along the path
    EXPECT_EQ(StartBrenvo(c, ctx), TBrenvoStart::LauncherMissing);
    // An absolute path is not enough; the file has to exist too.
    c.launcher = "/nonexistent/launcher";
    EXPECT_EQ(StartBrenvo(c, ctx), TBrenvoStart::LauncherMissing);

    QTemporaryDir dir;
    const QString out = dir.filePath("got.txt");
    const QString script = dir.filePath("launcher.sh");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script copies its standard input to got.txt, so the check at the end shows that the
    // parameters arrive there and not as arguments.
    f.write(QByteArray("#!/bin/sh\ncat > '") + out.toUtf8() + "'\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    c.launcher = script;
    ASSERT_EQ(StartBrenvo(c, ctx), TBrenvoStart::Started);
    // The launcher writes what it got and ends; its process object goes once it has.
    for (int i = 0; i < 200 && QCoreApplication::instance()->findChildren<QProcess*>().size() > 0; ++i) {
        QCoreApplication::processEvents();
        // Without a running event loop, processEvents leaves deleteLater requests pending, so they
        // are delivered here by name; otherwise the process object would stay and the loop would
        // run through its 200 rounds of 10 ms.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(10);
    }
    QFile got(out);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_TRUE(got.readAll().startsWith("URL=https://prod.example/launch\r\nKEY=configured-key\r\n"));
}
