#include "Lib/validation/CDVProfile.h"

#include "Lib/validation/CDVCommaText.h"
#include "Lib/validation/CDVErrorLog.h"
#include "Lib/validation/CDVFiles.h"

namespace {

QString folded(const QString& name)
{
    return name.toCaseFolded();
}

bool isStripped(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// Strips characters 1 to 32 from both ends.
QString stripLine(const QString& line)
{
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && isStripped(line.at(first)))
        ++first;
    while (last > first && isStripped(line.at(last - 1)))
        --last;
    return line.mid(first, last - first);
}

// The text between "[" and the first "]"; empty when the line has no "]".
QString headerText(const QString& line)
{
    const qsizetype close = line.indexOf(u']');
    return close < 0 ? QString() : line.mid(1, close - 1);
}

bool isComment(const QString& line)
{
    const QChar c = line.at(0);
    return c == u'*' || c == u'/' || c == u'#';
}

void logProfileLine(const QString& fileName, int lineNo, const QString& what, const QString& line)
{
    LogCDVError(QStringLiteral("LoadProfile"),
                QStringLiteral("%1 (%2 line %3: %4)").arg(what, fileName).arg(lineNo).arg(line));
}

// Rule lines before the first header, logged in one entry that names the first of them.
void logStrayLines(const QString& fileName, int count, int firstNo, const QString& first)
{
    const QString what = count == 1 ? QStringLiteral("rule line outside any section ignored")
                                    : QStringLiteral("%1 rule lines outside any section ignored, the first").arg(count);
    logProfileLine(fileName, firstNo, what, first);
}

} // namespace

CDVCommand CDVParseCommand(const QString& line)
{
    CDVCommand command;
    command.Line = line;
    QString params;
    if (CDVSplitNameValue(line, &command.Name, &params))
        command.Params = CDVSplitCommaText(params);
    return command;
}

CDVRuleSet::CDVRuleSet(QStringList lines)
{
    for (const QString& line : lines)
        Append(line);
}

void CDVRuleSet::Append(const QString& line)
{
    m_lines.append(line);
    m_commands.append(CDVParseCommand(line));
    m_valuesBuilt = false;
}

QString CDVRuleSet::ValueOf(const QString& name) const
{
    if (!m_valuesBuilt) {
        m_values.clear();
        for (const CDVCommand& c : m_commands) {
            const QString key = folded(c.Name);
            if (!m_values.contains(key))
                m_values.insert(key, c.Line.mid(c.Name.size() + 1));
        }
        m_valuesBuilt = true;
    }
    return m_values.value(folded(name));
}

const CDVMapKey* CDVProfileEntry::FindKey(const QString& key) const
{
    for (const CDVMapKey& k : Keys) {
        if (k.Key.compare(key, Qt::CaseInsensitive) == 0)
            return &k;
    }
    return nullptr;
}

void TCDVProfile::Clear()
{
    m_byName.clear();
    m_entries.clear();
}

const CDVProfileEntry* TCDVProfile::Locate(const QString& profileName) const
{
    return m_byName.value(folded(profileName), nullptr);
}

CDVRuleSetPtr TCDVProfile::LocateSection(const QString& profileName) const
{
    const CDVProfileEntry* entry = Locate(profileName);
    if (!entry || entry->IsMap)
        return nullptr;
    return entry->Rules;
}

void TCDVProfile::StoreSection(CDVProfileEntry* section)
{
    if (!section->IsMap) {
        auto entry = std::make_unique<CDVProfileEntry>(*section);
        if (!m_byName.contains(folded(entry->Name))) // the first entry of a name is the one found
            m_byName.insert(folded(entry->Name), entry.get());
        m_entries.push_back(std::move(entry));
        return;
    }
    CDVProfileEntry* map = m_byName.value(folded(section->Name), nullptr);
    if (!map || !map->IsMap) {
        if (map) {
            // A plain section of the same name comes first and hides the map.
            LogCDVError(QStringLiteral("LoadProfile"),
                        QStringLiteral("map %1 is hidden by a section of the same name").arg(section->Name));
        }
        auto entry = std::make_unique<CDVProfileEntry>();
        entry->Name = section->Name;
        entry->IsMap = true;
        map = entry.get();
        if (!m_byName.contains(folded(entry->Name)))
            m_byName.insert(folded(entry->Name), map);
        m_entries.push_back(std::move(entry));
    }
    map->Keys.append(section->Keys.first());
}

namespace
{

// The rule lines before the first header, counted and logged once after the file is read: a file that lost its
// headers would otherwise log (and rewrite the log) once per line.
struct TStrayProfileLines {
    int count = 0;
    int firstNo = 0;
    QString first;
    void note(int lineNo, const QString& line)
    {
        if (count++ == 0) {
            firstNo = lineNo;
            first = line;
        }
    }
};

// The section a header line opens ("[Name=Key]": key Key of map Name); target receives its rule lines.
std::unique_ptr<CDVProfileEntry> OpenProfileSection(const QString& line, std::shared_ptr<CDVRuleSet>& target)
{
    const QString text = headerText(line);
    auto section = std::make_unique<CDVProfileEntry>();
    target = std::make_shared<CDVRuleSet>();
    const qsizetype eq = text.indexOf(u'=');
    if (eq >= 0) {
        section->IsMap = true;
        section->Name = text.left(eq);
        section->Keys.append(CDVMapKey{text.mid(eq + 1), target});
    } else {
        section->Name = text;
        section->Rules = target;
    }
    return section;
}

} // namespace

// Grammar, line by line after stripping characters 1 to 32 from both ends:
//  - empty lines are skipped;
//  - "[" starts a header: "[END]" closes the current section, "[Name=Key]" opens key Key of map
//    Name, anything else opens the plain section named by the text up to the first "]";
//  - other lines starting with "*", "/" or "#" are comments;
//  - every other line is a rule line of the current section.
// A section is stored when the next header is read, so a last section with no header after
// it is lost. Rule lines after "[END]" still go to the section it closed.
bool TCDVProfile::LoadProfile(const QString& fileName, QString* error)
{
    QStringList lines;
    if (!CDVReadLines(fileName, &lines, error))
        return false;
    std::unique_ptr<CDVProfileEntry> current; // the section being collected, not yet stored
    std::shared_ptr<CDVRuleSet> target;       // where rule lines go
    int lineNo = 0;
    TStrayProfileLines stray;
    for (const QString& raw : std::as_const(lines)) {
        ++lineNo;
        const QString line = stripLine(raw);
        if (line.isEmpty())
            continue;
        if (line.at(0) == u'[') {
            if (current)
                StoreSection(current.get());
            current.reset();
            if (line != QLatin1String("[END]")) // after it, target stays: later rule lines join the closed section
                current = OpenProfileSection(line, target);
        } else if (!isComment(line)) {
            if (target)
                target->Append(line);
            else
                stray.note(lineNo, line);
        }
    }
    if (stray.count > 0)
        logStrayLines(fileName, stray.count, stray.firstNo, stray.first);
    if (current) {
        logProfileLine(fileName, lineNo,
                       QStringLiteral("section [%1] has no [END] after it and is ignored").arg(current->Name),
                       QString());
    }
    return true;
}

CDVMapChoice TCDVProfile::ChooseMapRules(const QString& mapName, const QString& key, CDVRuleSetPtr* rules) const
{
    rules->reset();
    if (mapName.trimmed().isEmpty())
        return CDVMapChoice::NoMapName;
    const CDVProfileEntry* map = Locate(mapName);
    if (!map || !map->IsMap)
        return CDVMapChoice::MapNotFound;
    if (const CDVMapKey* k = map->FindKey(key)) {
        *rules = k->Rules;
        return CDVMapChoice::Rules;
    }
    if (!key.isEmpty()) {
        if (const CDVMapKey* any = map->FindKey(QStringLiteral("!"))) {
            *rules = any->Rules;
            return CDVMapChoice::Rules;
        }
    }
    if (const CDVMapKey* tpl = map->FindKey(QStringLiteral("?"))) {
        QStringList copy = tpl->Rules->Lines();
        for (QString& line : copy)
            line.replace(QLatin1String("[MAPKEY]"), key, Qt::CaseInsensitive);
        *rules = std::make_shared<const CDVRuleSet>(copy);
        return CDVMapChoice::Rules;
    }
    if (const CDVMapKey* fallback = map->FindKey(QStringLiteral("*"))) {
        *rules = fallback->Rules;
        return CDVMapChoice::Rules;
    }
    return CDVMapChoice::NoRules;
}
