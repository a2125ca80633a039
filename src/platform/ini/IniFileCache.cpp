#include "platform/ini/IniFileCache.h"

#include "platform/text/CaseInsensitivePath.h"
#include "platform/text/Cp1252.h"
#include "platform/text/SafeFile.h"

#include <QFile>
#include <ctime>
#include <mutex>
#include <sys/stat.h>

namespace kyx
{
namespace
{

// The names a case-insensitive comparison (QStringView::compare) holds equal fold to the same text: each code
// point case-folded on its own. Names are nearly always plain ASCII, whose folding is A-Z to a-z: that part is
// written straight into the text (every settings read folds its names); the rest goes code point by code point.
void appendFolded(QString& out, QStringView name)
{
    const qsizetype base = out.size();
    const qsizetype size = name.size();
    out.resize(base + size);
    char16_t* folded = reinterpret_cast<char16_t*>(out.data()) + base;
    qsizetype i = 0;
    for (; i < size; ++i) {
        const char16_t c = name[i].unicode();
        if (c >= 0x80)
            break;
        folded[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }
    out.truncate(base + i);
    for (; i < size; ++i) {
        const QChar c = name[i];
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            const char32_t foldedPoint = QChar::toCaseFolded(QChar::surrogateToUcs4(c, name[i + 1]));
            out += QChar::fromUcs4(foldedPoint);
            ++i;
        } else {
            out += QChar(QChar::toCaseFolded(c.unicode()));
        }
    }
}

// A read line holds no line break, so "\n" cannot occur in a stored section or key name: the joined text is
// unique, and a name asked for with a line break in it finds nothing, as in the document.
QString entryKey(QStringView section, QStringView key)
{
    QString joined;
    joined.reserve(section.size() + key.size() + 1);
    appendFolded(joined, section);
    joined += QLatin1Char('\n');
    appendFolded(joined, key);
    return joined;
}

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

// False when there is nothing at that path; `regular` tells whether it is a plain file.
bool statFile(const QByteArray& nativePath, FileStamp& stamp, bool* regular = nullptr)
{
    struct stat st {};
    if (::stat(nativePath.constData(), &st) != 0)
        return false;
    stamp = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    if (regular)
        *regular = S_ISREG(st.st_mode);
    return true;
}

timespec wallClock()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// Whether the file's last status change lies kSettleMilliseconds or more before `readStarted`: any later write
// then gets another status-change time, and the stamp alone tells whether the file changed.
bool settledBefore(const FileStamp& stamp, const timespec& readStarted)
{
    const auto nanoseconds = [](const timespec& t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return nanoseconds(stamp.changed) < nanoseconds(readStarted) - qint64(kSettleMilliseconds) * 1'000'000;
}

struct CachedFile {
    FileStamp stamp;
    bool settled = false; // the stamp alone tells whether the file changed
    QByteArray bytes;     // as parsed, to spare the parse of a file rewritten with the same content
    ParsedIniPtr parsed;
};

// Bounded so that a program reading many different files (one per company) does not grow it without end.
constexpr qsizetype kMaxCachedFiles = 64;

struct Cache {
    std::mutex mutex;
    QHash<QString, CachedFile> files;
};

Cache& cache()
{
    static Cache c;
    return c;
}

ParsedIniPtr emptyIni()
{
    static const ParsedIniPtr empty = std::make_shared<const ParsedIni>();
    return empty;
}

// The path the file is read from, and its stamp; empty when no plain file is there.
QString locate(const QString& fileName, QByteArray& nativePath, FileStamp& stamp)
{
    bool regular = false;
    nativePath = QFile::encodeName(fileName);
    if (statFile(nativePath, stamp, &regular))
        return regular ? fileName : QString();
    const QString found = findPathIgnoringCase(fileName);
    if (found.isEmpty())
        return {};
    nativePath = QFile::encodeName(found);
    return statFile(nativePath, stamp, &regular) && regular ? found : QString();
}

// The entry when it may be used as it is; otherwise fills `previous` with what was kept for that path.
ParsedIniPtr lookUp(const QString& path, const FileStamp& stamp, CachedFile& previous)
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    const auto it = c.files.constFind(path);
    if (it == c.files.cend())
        return nullptr;
    if (it->settled && it->stamp == stamp)
        return it->parsed;
    previous = *it;
    return nullptr;
}

void store(const QString& path, CachedFile file)
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    if (c.files.size() >= kMaxCachedFiles && !c.files.contains(path))
        c.files.clear();
    c.files.insert(path, std::move(file));
}

} // namespace

ParsedIni::ParsedIni(IniDocument doc) : m_doc(std::move(doc))
{
    m_doc.visitReadableEntries([this](const QString& section, const QString& key, bool hasValue, const QString& value) {
        // The first key of a name wins.
        const QString name = entryKey(section, key);
        if (!m_entries.contains(name))
            m_entries.insert(name, Entry{hasValue, value});
    });
}

const ParsedIni::Entry* ParsedIni::find(QStringView section, QStringView key) const
{
    const auto it = m_entries.constFind(entryKey(section, key));
    return it == m_entries.cend() ? nullptr : &it.value();
}

ParsedIniPtr LoadParsedIni(const QString& fileName)
{
    QByteArray nativePath;
    FileStamp stamp;
    const QString path = locate(fileName, nativePath, stamp);
    if (path.isEmpty())
        return emptyIni();
    CachedFile file;
    if (ParsedIniPtr kept = lookUp(path, stamp, file))
        return kept;
    // Before the bytes are read: a write after this moment gets a later status-change time.
    const timespec started = wallClock();
    QByteArray bytes;
    if (!ReadTextFileBytes(path, &bytes, nullptr, kMaxTextFileBytes, false)) {
        ForgetParsedIni(path);
        return emptyIni();
    }
    if (!file.parsed || file.bytes != bytes)
        file.parsed = std::make_shared<const ParsedIni>(IniDocument::parse(fromCp1252(bytes)));
    // A file that changed while it was read is read again next time, whatever its stamp says then.
    FileStamp after;
    file.settled = statFile(nativePath, after) && after == stamp && settledBefore(stamp, started);
    file.stamp = after;
    file.bytes = std::move(bytes);
    ParsedIniPtr parsed = file.parsed;
    store(path, std::move(file));
    return parsed;
}

void ForgetParsedIni(const QString& path)
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.files.remove(path);
}

} // namespace kyx
