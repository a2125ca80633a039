/*
 * Turns the product INI into menu, page and button records, and builds the names, texts and
 * addresses that go with them. ReadParentMenu takes one snapshot and passes it down: menu entries
 * are read recursively by ReadMenu, pages and their buttons as two flat levels, and all but
 * separators get their keys from ReadKeys. An entry finds its section through its caption,
 * normalised by KeyName. TCallList stands apart from the reading: it keeps name and object pairs
 * and searches them in either direction.
 */
#include "ParentMenuConfig.h"

#include "platform/ini/IniFile.h"
#include "platform/ui/DesktopHandOver.h"

#include <QUrl>

namespace kyx::parentmenu
{

QStringList SplitList(const QString& value)
{
    // Splitting an empty string would give one empty entry, so a section without Items would gain
    // a child with no caption. Empty fields inside a list do stay: "A,,B" gives three entries.
    if (value.isEmpty())
        return {};
    return value.split(QLatin1Char(','));
}

QString KeyName(const QString& entry)
{
    QString key = entry;
    key.remove(QLatin1Char('&'));
    return key.toUpper();
}

QString SectionName(const QString& parentKey, const QString& entry)
{
    return parentKey.isEmpty() ? KeyName(entry) : parentKey + QLatin1Char('.') + KeyName(entry);
}

QString ButtonName(const QString& caption)
{
    QString name = caption;
    // The "&" is replaced too, not removed as in KeyName: "&File Open" becomes "Menu__File_Open".
    for (QChar& c : name)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    return QStringLiteral("Menu_") + name;
}

bool MenuCaptionMatches(const QString& caption, const QString& entry)
{
    return KeyName(caption) == KeyName(entry);
}

int MatchByContains(const QStringList& captions, const QString& entry)
{
    const QString key = KeyName(entry);
    int found = -1;
    // Every string contains the empty string, so an empty key would otherwise pick the last
    // caption.
    if (key.isEmpty())
        return found;
    for (int i = 0; i < captions.size(); ++i) {
        const QString caption = KeyName(captions.at(i));
        // A page called "Registration Reports" must not take the buttons of "Registration".
        if (caption == key)
            return i;
        // The search goes on after a partial match, since an exact one may still follow; each
        // later partial match replaces the earlier.
        if (caption.contains(key))
            found = i;
    }
    return found;
}

namespace
{

std::optional<bool> OptBool(const kyx::IniSnapshot& ini, const QString& section, const QString& key)
{
    const std::optional<QString> text = ini.readValue(section, key);
    if (!text)
        return std::nullopt;
    // Text that is no integer counts as a missing key, not as false. Of the numbers, 0 is false
    // and any other, -1 included, is true.
    const std::optional<int> n = parseIniInteger(*text);
    if (!n)
        return std::nullopt;
    return *n != 0;
}

std::optional<int> OptInt(const kyx::IniSnapshot& ini, const QString& section, const QString& key)
{
    const std::optional<QString> text = ini.readValue(section, key);
    return text ? parseIniInteger(*text) : std::nullopt;
}

TItemKeys ReadKeys(const kyx::IniSnapshot& ini, const QString& section)
{
    TItemKeys keys;
    keys.action = ini.readString(section, u"Action").trimmed();
    keys.checked = OptBool(ini, section, QStringLiteral("Checked"));
    keys.isDefault = OptBool(ini, section, QStringLiteral("Default"));
    keys.enabled = OptBool(ini, section, QStringLiteral("Enabled"));
    keys.radioItem = OptBool(ini, section, QStringLiteral("RadioItem"));
    keys.visible = OptBool(ini, section, QStringLiteral("Visible"));
    keys.groupIndex = OptInt(ini, section, QStringLiteral("GroupIndex"));
    keys.helpContext = OptInt(ini, section, QStringLiteral("HelpContext"));
    keys.imageIndex = OptInt(ini, section, QStringLiteral("ImageIndex"));
    keys.shortcut = OptInt(ini, section, QStringLiteral("Shortcut"));
    keys.hint = ini.readValue(section, u"Hint");
    // Unlike the other flags this one has no unset state: a missing or unreadable value is false.
    keys.kyxMessage = OptBool(ini, section, QStringLiteral("KYXMessage")).value_or(false);
    return keys;
}

// The depth guard keeps a section that lists itself from recursing for ever.
std::vector<TMenuEntry> ReadMenu(const kyx::IniSnapshot& ini, const QString& list, const QString& parentKey,
                                 int depth)
{
    std::vector<TMenuEntry> entries;
    // Depths 0 to 8 are read, so at most nine levels come out; an entry at the last level simply
    // gets no items.
    if (depth > 8)
        return entries;
    for (const QString& caption : SplitList(list)) {
        TMenuEntry entry;
        entry.caption = caption;
        entry.section = SectionName(parentKey, caption);
        // A separator is a line and nothing more: none of its keys is ever applied.
        if (entry.IsSeparator()) {
            entries.push_back(std::move(entry));
            continue;
        }
        entry.keys = ReadKeys(ini, entry.section);
        // The children get this entry's own key as parent, not its whole section name. With C
        // under B under A, the sections read are "A", "A.B" and "B.C", so submenus with the same
        // caption below the top level share their children's sections.
        entry.items = ReadMenu(ini, ini.readString(entry.section, u"Items"), KeyName(caption), depth + 1);
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

QString ShortcutSection(bool dldvOrSupport)
{
    return dldvOrSupport ? QStringLiteral("ShortcutBar_DLDV") : QStringLiteral("ShortcutBar");
}

TParentMenu ReadParentMenu(const kyx::IniFile& file, bool dldvOrSupport)
{
    // Some thirteen keys for every entry, page and button: all of them from one reading of the file.
    const kyx::IniSnapshot ini = file.snapshot();
    TParentMenu result;
    result.menu = ReadMenu(ini, ini.readString(u"MainMenu", u"Items"), QString(), 0);
    for (const QString& caption : SplitList(ini.readString(ShortcutSection(dldvOrSupport), u"Sheets"))) {
        TNavPageEntry page;
        page.caption = caption;
        // A page's section is named like that of a top-level menu entry, so a page and a menu with
        // the same caption read the same keys and the same Items.
        page.section = KeyName(caption);
        page.keys = ReadKeys(ini, page.section);
        for (const QString& buttonCaption : SplitList(ini.readString(page.section, u"Items"))) {
            TNavButtonEntry button;
            button.caption = buttonCaption;
            button.section = SectionName(KeyName(caption), buttonCaption);
            button.keys = ReadKeys(ini, button.section);
            page.buttons.push_back(std::move(button));
        }
        result.pages.push_back(std::move(page));
    }
    return result;
}

bool TCallList::AddCall(const QString& actionName, QObject* caller)
{
    if (actionName.isEmpty())
        return false;
    // The list does not own the caller. When the object is destroyed its pointer turns null, but
    // the pair stays in place.
    m_calls.emplace_back(actionName, caller);
    return true;
}

std::optional<QString> TCallList::NameFor(const QObject* caller) const
{
    // The null test matters because pairs whose object is gone hold null too, and a null caller
    // would match the first of them.
    for (const auto& [name, object] : m_calls)
        if (object == caller && caller != nullptr)
            return name;
    return std::nullopt;
}

QObject* TCallList::ObjectFor(const QString& actionName) const
{
    for (const auto& [name, object] : m_calls)
        if (name == actionName)
            return object.data();
    return nullptr;
}

QList<QObject*> TCallList::ObjectsFor(const QString& actionName) const
{
    QList<QObject*> objects;
    for (const auto& [name, object] : m_calls)
        if (name == actionName && object)
            objects.append(object.data());
    return objects;
}

bool TCallList::Contains(const QString& actionName) const
{
    // Only the name is compared, so this stays true after the object is destroyed, when ObjectFor
    // may return nullptr.
    for (const auto& call : m_calls)
        if (call.first == actionName)
            return true;
    return false;
}

QString ChatUserName(const QString& userName)
{
    QString result;
    bool inWord = false;
    bool gap = false;
    for (const QChar c : userName.trimmed()) {
        if (c.isLetter()) {
            // The "+" is written when the next word starts, not when the gap is met, so gaps at
            // either end leave none. Digits count as gaps: "front-desk TWO 7" gives
            // "Front+Desk+Two".
            if (gap && !result.isEmpty())
                result += QLatin1Char('+');
            gap = false;
            result += inWord ? c.toLower() : c.toUpper();
            inWord = true;
        } else {
            inWord = false;
            gap = true;
        }
    }
    return result;
}

namespace
{

QString TwoDigits(const QString& field)
{
    QString digits = field;
    const qsizetype zero = digits.indexOf(QChar(0));
    // The field ends at a null character; what follows would make toInt fail and turn the number
    // into 0.
    if (zero >= 0)
        digits.truncate(zero);
    bool ok = false;
    const int n = digits.trimmed().toInt(&ok);
    // Two is the least width, not a limit: 7 gives "07" and 123 stays "123". A field that is empty
    // or no number gives "00".
    return QStringLiteral("%1").arg(ok ? n : 0, 2, 10, QLatin1Char('0'));
}

} // namespace

QString ReleaseNotesPath(const QString& stateCode, const QString& versionText)
{
    // Skipping empty parts keeps repeated blanks from shifting the fields. State "TX" with "KYX
    // 7.3.12" gives "HELP/TXKYX0703_CL.PDF"; a text with a single field has no version parts and
    // gives "0000".
    const QStringList fields = versionText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList parts = fields.size() > 1 ? fields.at(1).split(QLatin1Char('.')) : QStringList();
    return QStringLiteral("HELP/") + stateCode + QStringLiteral("KYX") + TwoDigits(parts.value(0)) +
           TwoDigits(parts.value(1)) + QStringLiteral("_CL.PDF");
}

QString LiveChatUrl(const QString& server, const QString& stateCode, const QString& userName, const QString& companyCode)
{
    if (server.trimmed().isEmpty())
        return {};
    // Encoding keeps a value inside its own parameter: a company code "A&B" goes out as "A%26B"
    // instead of starting a new one.
    const auto enc = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    // The user name's "+" are the chat service's word separators and stay as they are.
    return server.trimmed() +
           QStringLiteral("/ChatNoSC/servlet/AppMain?__lFILE=LaunchNoSC.jsp&OriginalQueue=NA+DIV-XOQ+SPT-") +
           enc(stateCode.trimmed()) + QStringLiteral("+1+EN+CH&custName=") +
           QString::fromLatin1(QUrl::toPercentEncoding(ChatUserName(userName), "+")) +
           QStringLiteral("&ChatNotAvailableURI=InternalChatNotAvailable.html&CRM=Desk&customerCMF=") +
           enc(companyCode.trimmed());
}

QString WebAddressUnsetText(const TWebCommand& command, const QString& productIniPath)
{
    // One arg call with three values fills the markers in a single pass, so a "%1" within a
    // setting or path is left as it is.
    return QStringLiteral("No web address is set for %1: fill %2 in section [Project] of %3.")
        .arg(command.what, command.setting, productIniPath);
}

QString WebPageNotShownText(const TWebCommand& command, const QString& address)
{
    return PageNotShownText(command.what, address);
}

} // namespace kyx::parentmenu
