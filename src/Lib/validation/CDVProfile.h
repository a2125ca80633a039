#pragma once
// The profile store: the named sections and maps of the profile file "CDV_Profile.txt".
// A plain section is a list of rule lines (or of "component=text" lines when it serves as a
// hint or caption set); a map is an ordered list of keys, each with its own rule lines.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One rule line taken apart: the action name before the first "=" (exactly, blanks
// included) and the parameter text after it split as comma text.
struct CDVCommand {
    QString Name;
    QStringList Params;
    QString Line; // the line as written, for logs
};

CDVCommand CDVParseCommand(const QString& line);

// The lines of one section or map key, parsed once.
class CDVRuleSet {
public:
    CDVRuleSet() = default;
    explicit CDVRuleSet(QStringList lines);

    void Append(const QString& line);
    const QStringList& Lines() const { return m_lines; }
    const QList<CDVCommand>& Commands() const { return m_commands; }
    // Hint and caption sets: the text of the first line whose name part equals `name`
    // (letter case ignored); empty when there is none.
    QString ValueOf(const QString& name) const;

private:
    QStringList m_lines;
    QList<CDVCommand> m_commands;
    mutable QHash<QString, QString> m_values; // built on first ValueOf
    mutable bool m_valuesBuilt = false;
};

using CDVRuleSetPtr = std::shared_ptr<const CDVRuleSet>;

struct CDVMapKey {
    QString Key;
    std::shared_ptr<CDVRuleSet> Rules;
};

// An entry of the store: a plain section (Rules) or a map (Keys).
struct CDVProfileEntry {
    QString Name;
    bool IsMap = false;
    std::shared_ptr<CDVRuleSet> Rules;
    QList<CDVMapKey> Keys;

    // The first key equal to `key`, letter case ignored; nullptr when none.
    const CDVMapKey* FindKey(const QString& key) const;
};

// What a map trigger finds for a key.
enum class CDVMapChoice {
    NoMapName,   // empty or blank map name: nothing to do, nothing to report
    MapNotFound, // the store has no map of that name: "Map <name> was not found."
    NoRules,     // the map has no section for the key: nothing runs
    Rules        // run the rule set given
};

class TCDVProfile {
public:
    // Reads the file into the store (see the file grammar in the .cpp). Returns false with a
    // message when the file cannot be read; the store then keeps what it held before.
    bool LoadProfile(const QString& fileName, QString* error = nullptr);

    // The first entry of that name, letter case ignored; nullptr when absent.
    const CDVProfileEntry* Locate(const QString& profileName) const;
    // The rule lines of a plain section; nullptr when absent or when the name is a map's.
    CDVRuleSetPtr LocateSection(const QString& profileName) const;

    // Key choice of a map trigger: the key's own section, else "!" for any other non-empty
    // key, else the "?" template with every "[MAPKEY]" (any case) replaced by the key, else "*".
    CDVMapChoice ChooseMapRules(const QString& mapName, const QString& key, CDVRuleSetPtr* rules) const;

    int Count() const { return int(m_entries.size()); }
    const CDVProfileEntry& Entry(int index) const { return *m_entries.at(size_t(index)); }
    void Clear();

private:
    void StoreSection(CDVProfileEntry* section);

    std::vector<std::unique_ptr<CDVProfileEntry>> m_entries;
    QHash<QString, CDVProfileEntry*> m_byName; // folded name -> first entry of that name
};
