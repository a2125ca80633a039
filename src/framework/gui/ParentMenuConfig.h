#pragma once
// The main menu and the navigation pane as the product INI describes them, read into plain records so that the
// rules (list splitting, key names, nested section names, page matching, button names) run without a display.
// The main window applies the records to its widgets.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kyx
{
class IniFile;
}

namespace kyx::parentmenu
{

// A list value split at every comma; blanks around an entry belong to it. An empty value is an empty list.
QStringList SplitList(const QString& value);
// The entry with every "&" removed, in upper case.
QString KeyName(const QString& entry);
// A section below a parent: parent key + "." + key, or the key alone at the top (parent without a caption).
QString SectionName(const QString& parentKey, const QString& entry);
// "Menu_" + the caption with every character other than a letter or a digit replaced by "_".
QString ButtonName(const QString& caption);
// Whether an existing menu caption names this entry: without "&", ignoring case, equal.
bool MenuCaptionMatches(const QString& caption, const QString& entry);
// The index among captions (without "&", upper case) that contain the entry's key name; when several do, an
// exact one wins, else the last one. -1 when none does.
int MatchByContains(const QStringList& captions, const QString& entry);

// The keys of one menu entry, page or button section; a key that is missing leaves the widget's value as is.
struct TItemKeys
{
    QString action;
    std::optional<bool> checked, isDefault, enabled, radioItem, visible;
    std::optional<int> groupIndex, helpContext, imageIndex, shortcut;
    std::optional<QString> hint;
    bool kyxMessage = false;
};

struct TMenuEntry
{
    QString caption; // as the list has it, with "&"
    QString section;
    TItemKeys keys;
    std::vector<TMenuEntry> items;
    bool IsSeparator() const { return caption == QLatin1String("-"); }
};

struct TNavButtonEntry
{
    QString caption;
    QString section;
    TItemKeys keys;
};

struct TNavPageEntry
{
    QString caption;
    QString section;
    TItemKeys keys;
    std::vector<TNavButtonEntry> buttons;
};

struct TParentMenu
{
    std::vector<TMenuEntry> menu;
    std::vector<TNavPageEntry> pages;
};

// DLDV and support stations or companies read "ShortcutBar_DLDV", every other one "ShortcutBar".
QString ShortcutSection(bool dldvOrSupport);
TParentMenu ReadParentMenu(const kyx::IniFile& ini, bool dldvOrSupport);

// The action names of the built items, each with the object that calls it; only ever added to, so the first
// name registered for an object is the one a click runs.
class TCallList
{
public:
    // False (and nothing added) for an empty name.
    bool AddCall(const QString& actionName, QObject* caller);
    std::optional<QString> NameFor(const QObject* caller) const;
    // The object of the first registration of that name (nullptr when there is none or it is gone).
    QObject* ObjectFor(const QString& actionName) const;
    // Every live object registered under that name (menu items, pages and buttons), in registration order.
    QList<QObject*> ObjectsFor(const QString& actionName) const;
    bool Contains(const QString& actionName) const;
    int Count() const { return static_cast<int>(m_calls.size()); }

private:
    std::vector<std::pair<QString, QPointer<QObject>>> m_calls;
};

// The live-chat user name: each run of letters a word with an upper-case first letter, every run of other
// characters one "+" between words, no trailing "+".
QString ChatUserName(const QString& userName);
// The release-notes document: "HELP/" + state + "KYX" + major and minor (two digits each) + "_CL.PDF", the
// version taken from the second blank-separated field of the version text.
QString ReleaseNotesPath(const QString& stateCode, const QString& versionText);
// The live-chat address, every interpolated value percent-encoded; empty when no chat server is configured.
QString LiveChatUrl(const QString& server, const QString& stateCode, const QString& userName, const QString& companyCode);

// A command that shows a web page: what it shows, in words for the clerk ("the XOQ help"), and the product
// setting that holds its address ("HelpURL").
struct TWebCommand {
    QString what;
    QString setting;
};
// The one sentence shown when a web command has no address: the setting to fill and the file that holds it.
QString WebAddressUnsetText(const TWebCommand& command, const QString& productIniPath);
// The one sentence shown when no browser could be started for a web command: what it would show and where.
QString WebPageNotShownText(const TWebCommand& command, const QString& address);

} // namespace kyx::parentmenu
