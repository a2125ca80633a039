// Reading the main menu and navigation pane from the product INI, and the texts the frame builds.
#include "framework/gui/ParentMenuConfig.h"
#include "platform/ini/IniFile.h"

#include <QObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace kyx::parentmenu;

namespace
{

// Writes INI text to a scratch file, has ReadParentMenu turn it into a menu tree and the pages of
// the navigation pane, and checks the helpers for names, matching and addresses directly. IniWith
// closes the file before IniFile is given its path, so the whole text is on disk by then. The
// folder belongs to the caller and is deleted with its QTemporaryDir, so each test declares that
// ahead of the INI object and keeps it to the end.
std::unique_ptr<kyx::IniFile> IniWith(QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("product.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    return std::make_unique<kyx::IniFile>(path);
}

} // namespace

TEST(ParentMenuConfig, ListsAndNames)
{
    // An empty text has no entries, but a trailing comma does add an empty one, as the next case
    // shows.
    EXPECT_EQ(SplitList(""), QStringList());
    EXPECT_EQ(SplitList("&File, Tools,"), (QStringList{"&File", " Tools", ""})); // blanks belong to the entry
    EXPECT_EQ(KeyName("&Registration"), "REGISTRATION");
    // Ampersands go wherever they stand and the rest becomes upper case; a parent's name, if there
    // is one, is put in front with a full stop.
    EXPECT_EQ(SectionName("", "&Maint&enance"), "MAINTENANCE");
    EXPECT_EQ(SectionName("LOGS", "&Error Log"), "LOGS.ERROR LOG");
    // Captions that differ only in their digits keep apart.
    EXPECT_EQ(ButtonName("Log 1"), "Menu_Log_1");
    EXPECT_NE(ButtonName("Log 1"), ButtonName("Log 2"));
    // Each character that is not a letter or digit becomes its own underscore, without merging:
    // blank, ampersand, blank give three.
    EXPECT_EQ(ButtonName("Title & Reg."), "Menu_Title___Reg_");
    // Case and ampersands do not count, but the whole caption must match; part of one is not
    // enough here, unlike in MatchByContains.
    EXPECT_TRUE(MenuCaptionMatches("H&elp", "&help"));
    EXPECT_FALSE(MenuCaptionMatches("Help", "Helper"));
}

TEST(ParentMenuConfig, PageMatching)
{
    // expected is an index into captions, or -1 for no match. "Reg" is part of both "Reg One" and
    // "Reg Two", so the later one, 1, is taken. An empty entry matches nothing, not even an empty
    // caption.
    struct Case
    {
        QStringList captions;
        QString entry;
        int expected;
    } cases[] = {
        {{"", "&Registration", "Inquiry"}, "REGISTRATION", 1},
        {{"Inquiry", "Registration Reports"}, "Registration", 1},          // a substring is enough
        {{"Registration", "Registration Reports"}, "&Registration", 0},    // an exact name wins over a longer one
        {{"Reg One", "Reg Two"}, "Reg", 1},                                // several partial ones: the last
        {{"Inquiry"}, "Records", -1},
        {{""}, "", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchByContains(c.captions, c.entry), c.expected) << c.entry.toStdString();
}

TEST(ParentMenuConfig, ReadsNestedMenusAndTheStationsPane)
{
    QTemporaryDir dir;
    // The error log shows how sections chain: [MAINTENANCE] lists "Lo&gs", read from
    // [MAINTENANCE.LOGS]; that lists "&Error Log", read from [LOGS.ERROR LOG], with MAINTENANCE
    // dropped. The "-" under [FILE] has no section and becomes a separator.
    auto ini = IniWith(dir, "[MainMenu]\nItems=&File,&Maintenance\n"
                            "[FILE]\nItems=&Messages,-\n"
                            "[FILE.MESSAGES]\nAction=actShowMessage\nKYXMessage=1\nEnabled=0\nHint=Read them\n"
                            "[MAINTENANCE]\nItems=Lo&gs\n[MAINTENANCE.LOGS]\nItems=&Error Log\n"
                            "[LOGS.ERROR LOG]\nAction=actShowErrorLog\nGroupIndex=3\n"
                            "[ShortcutBar]\nSheets=&Registration\n[ShortcutBar_DLDV]\nSheets=DLDV\n"
                            "[REGISTRATION]\nAction=actShowRegList\nItems=New One\n"
                            "[REGISTRATION.NEW ONE]\nAction=actShowRegEntry\nEnabled=1\n");
    const TParentMenu menu = ReadParentMenu(*ini, false);
    ASSERT_EQ(menu.menu.size(), 2u);
    const TMenuEntry& file = menu.menu.at(0);
    ASSERT_EQ(file.items.size(), 2u);
    const TItemKeys& messages = file.items.at(0).keys;
    EXPECT_EQ(messages.action, "actShowMessage");
    EXPECT_TRUE(messages.kyxMessage);
    EXPECT_EQ(messages.enabled, false);
    EXPECT_EQ(messages.hint, QString("Read them"));
    EXPECT_FALSE(messages.visible.has_value()); // a missing key leaves the item as it is
    EXPECT_TRUE(file.items.at(1).IsSeparator());
    // A sub-entry's section is its parent's name and its own, not the whole path.
    const TMenuEntry& errorLog = menu.menu.at(1).items.at(0).items.at(0);
    EXPECT_EQ(errorLog.section, "LOGS.ERROR LOG");
    EXPECT_EQ(errorLog.keys.action, "actShowErrorLog");
    EXPECT_EQ(errorLog.keys.groupIndex, 3);
    ASSERT_EQ(menu.pages.size(), 1u);
    // A page's section serves twice: its Action belongs to the page itself, while its Items become
    // the page's buttons, each with a section of its own.
    EXPECT_EQ(menu.pages.at(0).keys.action, "actShowRegList");
    ASSERT_EQ(menu.pages.at(0).buttons.size(), 1u);
    EXPECT_EQ(menu.pages.at(0).buttons.at(0).keys.action, "actShowRegEntry");
    // With true the pages come from [ShortcutBar_DLDV] instead of [ShortcutBar]. The page is
    // listed although the INI has no [DLDV] section.
    const TParentMenu dldv = ReadParentMenu(*ini, true);
    ASSERT_EQ(dldv.pages.size(), 1u);
    EXPECT_EQ(dldv.pages.at(0).caption, "DLDV");
}

TEST(ParentMenuConfig, ASectionListingItselfDoesNotRecurseForEver)
{
    QTemporaryDir dir;
    // A "Loop" under "Loop" is read from [LOOP.LOOP], which lists "Loop" again and so leads back
    // to the same section at each further level; only a limit on depth ends the reading.
    auto ini = IniWith(dir, "[MainMenu]\nItems=Loop\n[LOOP]\nItems=Loop\n[LOOP.LOOP]\nItems=Loop\n");
    const TParentMenu menu = ReadParentMenu(*ini, false);
    int depth = 0;
    // Follows the first child down to an entry without children, counting the steps; at most nine
    // levels may hang below the top entry.
    for (const TMenuEntry* e = &menu.menu.at(0); !e->items.empty(); e = &e->items.at(0))
        ++depth;
    EXPECT_LE(depth, 9);
}

TEST(ParentMenuConfig, CallListKeepsTheFirstName)
{
    TCallList calls;
    QObject a, b;
    EXPECT_FALSE(calls.AddCall("", &a));
    EXPECT_TRUE(calls.AddCall("actShowRegList", &a));
    // Both names then lead to the object, but NameFor goes on giving the first.
    EXPECT_TRUE(calls.AddCall("actOther", &a)); // a second configure registers again
    EXPECT_EQ(calls.NameFor(&a), QString("actShowRegList"));
    EXPECT_FALSE(calls.NameFor(&b).has_value());
    EXPECT_FALSE(calls.NameFor(nullptr).has_value());
    EXPECT_EQ(calls.ObjectFor("actOther"), &a);
    EXPECT_EQ(calls.ObjectFor("missing"), nullptr);
    {
        // The object dies at the end of this block while its name is still registered; the lookup
        // afterwards must give null, not a dangling pointer.
        QObject gone;
        calls.AddCall("actGone", &gone);
    }
    EXPECT_EQ(calls.ObjectFor("actGone"), nullptr);
}

TEST(ParentMenuConfig, ChatUserNames)
{
    // Anything but a letter ends a word, runs of such characters count as one break, and each word
    // gets one capital: "o'BRIEN2x" splits at the apostrophe and the 2 into O, Brien and X.
    // Without letters the result is empty.
    struct Case
    {
        QString in, out;
    } cases[] = {
        {"DOE, JOHN Q.", "Doe+John+Q"},
        {"  mary   ann ", "Mary+Ann"},
        {"o'BRIEN2x", "O+Brien+X"},
        {"", ""},
        {"123", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatUserName(c.in), c.out) << c.in.toStdString();
}

TEST(ParentMenuConfig, ReleaseNotesAndChatAddresses)
{
    // Major and minor number are padded to two digits each and the build is ignored: 5.3 gives
    // 0503. A part that is not a number counts as 00, so "12.x" gives 1200.
    EXPECT_EQ(ReleaseNotesPath("PA", "Version 5.3 Build 12"), "HELP/PAKYX0503_CL.PDF");
    EXPECT_EQ(ReleaseNotesPath("PA", "Version 12.x"), "HELP/PAKYX1200_CL.PDF");
    EXPECT_EQ(ReleaseNotesPath("PA", ""), "HELP/PAKYX0000_CL.PDF");
    // A blank base address gives no URL at all, whatever the other arguments are.
    EXPECT_EQ(LiveChatUrl("  ", "PA", "Doe", "C1"), "");
    // The blank after "PA" must not reach the queue name, and the customer's name appears in the
    // form ChatUserName gives it.
    const QString url = LiveChatUrl("https://chat.example", "PA ", "DOE, JOHN", "A&B=1");
    EXPECT_TRUE(url.startsWith("https://chat.example/ChatNoSC/servlet/AppMain?__lFILE=LaunchNoSC.jsp&OriginalQueue="
                               "NA+DIV-XOQ+SPT-PA+1+EN+CH&custName=Doe+John&ChatNotAvailableURI="))
        << url.toStdString();
    // A company code cannot add query fields of its own.
    EXPECT_TRUE(url.endsWith("&customerCMF=A%26B%3D1")) << url.toStdString();
}
