/*
 * Checks how the settings of printer kinds 1 and 2 turn into a printer, a tray and messages. The
 * KYXPrinter calls go through one TKYXPrinters object over an ini file in the scratch folder,
 * while the installed printers come from a fake spooler with Office at index 0 and Forms at index
 * 1. The ini file holds the choices; the default printer is remembered by the TKYXPrinters object.
 */
#include "platform/ini/IniFile.h"
#include "reports/ReportsFixture.h"
#include "reports/cKYXPrinters.h"

#include <QFile>
#include <gtest/gtest.h>

namespace
{

class PrinterSettings : public ::testing::Test
{
protected:
    void SetUp() override { kyx::report::SetSpooler(spooler); }
    void TearDown() override { kyx::report::SetSpooler(nullptr); }
    TKYXPrinterSetting KYXPrinter(int kind) const { return printers.KYXPrinter(kind); }

    // Counts the questions for the default printer: each starts a process of the print system.
    struct CountingSpooler : rpttest::FakeSpooler {
        mutable int defaultAsked = 0;
        QString DefaultPrinter() const override
        {
            ++defaultAsked;
            return rpttest::FakeSpooler::DefaultPrinter();
        }
    };

    kyxtest::ScratchDir scratch;
    // Members initialise in declaration order: scratch gives the path and the path gives printers
    // its file, so this order must stay.
    QString ini = PrinterIniFileName(scratch.path(), QStringLiteral("XOQKYX"));
    TKYXPrinters printers{ini};
    std::shared_ptr<CountingSpooler> spooler = std::make_shared<CountingSpooler>();
    QStringList messages;
    std::function<void(const QString&)> notify = [this](const QString& m) { messages << m; };
};

TEST_F(PrinterSettings, WithoutAnIniBothKindsUseTheDefaultPrinterAndTheAutomaticTray)
{
    EXPECT_TRUE(ini.endsWith(QStringLiteral("/XOPrinter.INI")));
    for (int kind : {1, 2}) {
        EXPECT_EQ(KYXPrinter(kind).IndexOfPrinter(notify), 0);
        EXPECT_EQ(KYXPrinter(kind).GetPaperIndex(), 0);
        EXPECT_EQ(KYXPrinter(kind).GetPaperBinName(), QStringLiteral("Automatically Select"));
        EXPECT_EQ(KYXPrinter(kind).GetCopies(), 1);
        EXPECT_FALSE(KYXPrinter(kind).GetCustomerCopy());
    }
    EXPECT_TRUE(messages.isEmpty());
    // Reading the settings must not create the file.
    EXPECT_FALSE(QFile::exists(ini));
}

TEST_F(PrinterSettings, EachKindKeepsItsOwnSectionAndChangesShowAtOnce)
{
    KYXPrinter(2).SetPrinterName(QStringLiteral("Forms"));
    KYXPrinter(2).SetPaperIndex(2);
    KYXPrinter(2).SetPaperBinName(QStringLiteral("Tray1"));
    EXPECT_EQ(KYXPrinter(2).IndexOfPrinter(notify), 1);
    EXPECT_EQ(KYXPrinter(1).IndexOfPrinter(notify), 0);
    EXPECT_EQ(KYXPrinter(2).InputSlot(QStringLiteral("Forms")), QStringLiteral("Tray1"));
    EXPECT_EQ(KYXPrinter(1).InputSlot(QStringLiteral("Office")), QString());
    // Written straight to the file, past the settings object, to show that the next call sees a
    // change from outside: index 1 becomes 0.
    kyx::IniFile(ini).writeString(u"PrinterSetting2", u"PrinterName", QStringLiteral("Office"));
    EXPECT_EQ(KYXPrinter(2).IndexOfPrinter(notify), 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PrinterSettings, APrinterNoLongerInstalledIsMinusOneWithoutAMessage)
{
    KYXPrinter(2).SetPrinterName(QStringLiteral("\\\\SERVER\\HP LaserJet"));
    EXPECT_EQ(KYXPrinter(2).IndexOfPrinter(notify), -1);
    EXPECT_TRUE(messages.isEmpty());
    bool fellBack = false;
    // IndexOfPrinter gives -1 for the missing printer, whereas ResolvePrinter falls back to the
    // default and says so through the flag.
    EXPECT_EQ(KYXPrinter(2).ResolvePrinter(&fellBack), QStringLiteral("Office"));
    EXPECT_TRUE(fellBack);
}

TEST_F(PrinterSettings, AnEmptyPrinterNameSaysSoAndUsesTheCurrentPrinter)
{
    // A stored empty name differs from a missing entry: without an ini the default is used
    // silently, here a message is given.
    KYXPrinter(1).SetPrinterName(QString());
    spooler->defaultPrinter = QStringLiteral("Forms");
    EXPECT_EQ(KYXPrinter(1).IndexOfPrinter(notify), 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Printer was not defined.  Selecting default printer.")});
}

TEST_F(PrinterSettings, TrayIndexOutsideThePrintersListIsAutomatic)
{
    // The fake printer has three trays, so 9 lies beyond the list.
    KYXPrinter(2).SetPaperIndex(9);
    EXPECT_EQ(KYXPrinter(2).InputSlot(QStringLiteral("Forms")), QString());
}

// The current printer is the print system's default, asked once per set of printer settings and kept; while the
// print system names none it is asked again. Each set keeps its own.
TEST_F(PrinterSettings, TheDefaultPrinterIsAskedOnceAndKept)
{
    spooler->defaultPrinter.clear();
    EXPECT_EQ(KYXPrinter(1).GetPrinterName(), QString());
    EXPECT_EQ(spooler->defaultAsked, 1);
    spooler->defaultPrinter = QStringLiteral("Forms");
    for (int kind : {1, 2, 1, 2})
        EXPECT_EQ(KYXPrinter(kind).ResolvePrinter(), QStringLiteral("Forms"));
    // One question for the empty answer above and one for the loop's first call; its other three
    // calls use the kept Forms.
    EXPECT_EQ(spooler->defaultAsked, 2);
    spooler->defaultPrinter = QStringLiteral("Office");
    EXPECT_EQ(KYXPrinter(2).IndexOfPrinter(notify), 1) << "the kept printer, not the print system's new default";
    // A second set over the same ini asks for itself, the third question, and gets the new
    // default.
    const TKYXPrinters other(ini);
    EXPECT_EQ(other.KYXPrinter(2).GetPrinterName(), QStringLiteral("Office"));
    EXPECT_EQ(spooler->defaultAsked, 3);
}

} // namespace
