/*
 * Keeps string tables loaded from INI files in one process-wide store, where a numeric handle
 * picks the table and an id picks the text. Loading parses a file and files its table under a new
 * handle; both readers go through the same lookup and differ only in whether a miss is told to the
 * user. One mutex guards the tables, the handle counter and the record of messages already shown,
 * and message boxes are opened after it is released.
 */
#include "framework/CStrres.h"

#include "framework/CFileUtl.h"
#include "framework/XoqMessageHook.h"
#include "platform/ini/IniDocument.h"
#include "platform/text/CaseInsensitivePath.h"
#include "platform/text/Cp1252.h"
#include "platform/text/SafeFile.h"

#include <QFile>
#include <QHash>
#include <map>
#include <mutex>
#include <set>

namespace
{

const QString kStringsSection = QStringLiteral("Strings");
// Handles the way a module handle looks: never 0 and above the range of error codes.
constexpr XoqStrResHandle kFirstHandle = 0x1000;

struct Store {
    std::mutex mutex;
    std::map<XoqStrResHandle, QHash<int, QString>> tables;
    XoqStrResHandle next = kFirstHandle;
    bool toldNotInitialized = false;
    std::set<int> toldNotFound;
};

Store& store()
{
    static Store s;
    return s;
}

bool readTable(const QString& fileName, QHash<int, QString>& table)
{
    const QString actual = kyx::findPathIgnoringCase(fileName);
    QByteArray bytes;
    if (actual.isEmpty() || !kyx::ReadTextFileBytes(actual, &bytes, nullptr, kyx::kMaxTextFileBytes, false))
        return false;
    const kyx::IniDocument doc = kyx::IniDocument::parse(kyx::fromCp1252(bytes));
    // Keys that are not whole decimal numbers are skipped. Keys such as "7" and "07" give the same
    // id, and the one inserted later replaces the other.
    for (const QString& key : doc.keys(kStringsSection)) {
        bool ok = false;
        const int id = key.toInt(&ok);
        if (ok)
            table.insert(id, doc.value(kStringsSection, key));
    }
    return true;
}

enum class Lookup { Found, NoTable, NoString };

// Clears the buffer first, so a miss never leaves an earlier text in it.
Lookup lookup(XoqStrResHandle handle, int id, QString& buffer, int bufSize)
{
    buffer.clear();
    Store& s = store();
    std::lock_guard lock(s.mutex);
    const auto table = s.tables.find(handle);
    if (table == s.tables.end())
        return Lookup::NoTable;
    const QString text = table->second.value(id);
    if (text.isEmpty())
        return Lookup::NoString;
    // One character is reserved as for a terminator: bufSize 10 gives at most 9 characters. The
    // floor of 0 matters because left() with a negative count returns the whole string.
    buffer = text.left(qMax(bufSize - 1, 0));
    return Lookup::Found;
}

// Whether the message for this outcome has not been shown yet (and marks it shown).
bool firstNotice(Lookup outcome, int id)
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (outcome == Lookup::NoTable)
        return !std::exchange(s.toldNotInitialized, true);
    // Ids are remembered without their handle, so id 12 reported missing in one table stays silent
    // for every other table too.
    return s.toldNotFound.insert(id).second;
}

} // namespace

QString StringResFileName(const QString& stateCode, const QString& productName)
{
    if (stateCode == QLatin1String("NC"))
        return productName + QStringLiteral("SR.ini");
    if (stateCode == QLatin1String("MA"))
        return stateCode + productName + QStringLiteral("str.ini");
    return stateCode + productName + QStringLiteral("SR.ini");
}

XoqStrResHandle XOQStringResInit(const QString& strResPath, const QString& strRes)
{
    const QString fileName = (strResPath.isEmpty() ? QString() : FixPath(strResPath)) + strRes;
    QHash<int, QString> table;
    if (!readTable(fileName, table)) {
        XoqShowMessage(mtError, QStringLiteral("Unable to load ") + strResPath + strRes);
        return 0;
    }
    Store& s = store();
    std::lock_guard lock(s.mutex);
    // Drawn only after a successful read, so a failed load uses up no handle. Loading the same
    // file twice gives two handles, 4096 and then 4097.
    const XoqStrResHandle handle = s.next++;
    s.tables.emplace(handle, std::move(table));
    return handle;
}

int XOQGetStringRes(XoqStrResHandle handle, int id, QString& buffer, int bufSize)
{
    const Lookup outcome = lookup(handle, id, buffer, bufSize);
    if (outcome == Lookup::Found)
        return int(buffer.size());
    if (firstNotice(outcome, id)) {
        XoqShowMessage(mtInformation, outcome == Lookup::NoTable
                                          ? QStringLiteral("String resource table not initialized.")
                                          : QStringLiteral("String resource %1 not found.").arg(id));
    }
    return 0;
}

int XOQGetStringResQuiet(XoqStrResHandle handle, int id, QString& buffer, int bufSize)
{
    return lookup(handle, id, buffer, bufSize) == Lookup::Found ? int(buffer.size()) : 0;
}
