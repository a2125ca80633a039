// Any bytes as the validation profile file beside the program: the file is refused with a reason or loads
// without harm into sections and maps that are found by their names, whose keys the map choice finds, and whose
// rule lines split into an action name and parameters that read the same when joined and split again.
#include "Lib/validation/CDVCommaText.h"
#include "Lib/validation/CDVProfile.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace
{

void check(bool sound)
{
    if (!sound)
        std::abort();
}

int g_logged = 0;

// The file the bytes are written to, one per fuzzing process, in memory where the system has such a folder.
const QString& scratch()
{
    static const QDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath());
    static const QString name = dir.filePath(QStringLiteral("CDVProfile_fuzz-%1.txt").arg(getpid()));
    static const int cleanup = std::atexit([] { QFile::remove(name); });
    (void)cleanup;
    return name;
}

void checkRules(const CDVRuleSet& rules)
{
    check(rules.Lines().size() == rules.Commands().size());
    for (const CDVCommand& command : rules.Commands()) {
        const qsizetype eq = command.Line.indexOf(QLatin1Char('='));
        check(eq < 0 ? command.Name.isEmpty() && command.Params.isEmpty() : command.Name == command.Line.left(eq));
        check(CDVSplitCommaText(CDVJoinCommaText(command.Params)) == command.Params);
        if (!command.Name.isEmpty())
            (void)rules.ValueOf(command.Name);
    }
}

void checkEntry(const TCDVProfile& profile, const CDVProfileEntry& entry)
{
    const CDVProfileEntry* found = profile.Locate(entry.Name);
    check(found != nullptr && found->Name.toCaseFolded() == entry.Name.toCaseFolded());
    if (!entry.IsMap) {
        check(entry.Rules != nullptr);
        checkRules(*entry.Rules);
        return;
    }
    for (const CDVMapKey& key : entry.Keys) {
        check(key.Rules != nullptr);
        checkRules(*key.Rules);
        CDVRuleSetPtr rules;
        const CDVMapChoice choice = profile.ChooseMapRules(entry.Name, key.Key, &rules);
        // A plain section of the same name hides the map; a blank name is no map name.
        if (found == &entry)
            check(choice == CDVMapChoice::NoMapName ||
                  (choice == CDVMapChoice::Rules && rules == entry.FindKey(key.Key)->Rules));
    }
    CDVRuleSetPtr rules;
    (void)profile.ChooseMapRules(entry.Name, QStringLiteral("no such key"), &rules);
    (void)profile.ChooseMapRules(entry.Name, QString(), &rules);
}

} // namespace

// The profile reader logs what it ignores; here the entries are only counted.
void LogCDVError(const QString& action, const QString& message)
{
    check(!action.isEmpty() && !message.isEmpty());
    ++g_logged;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile file(scratch());
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    g_logged = 0;
    TCDVProfile profile;
    QString error;
    if (!profile.LoadProfile(scratch(), &error)) {
        check(!error.isEmpty() && profile.Count() == 0);
        return 0;
    }
    // One entry per line at most, and one message per line at most (and one for the last section).
    check(profile.Count() <= qsizetype(size) && g_logged <= qsizetype(size) + 1);
    for (int i = 0; i < profile.Count(); ++i)
        checkEntry(profile, profile.Entry(i));
    return 0;
}
