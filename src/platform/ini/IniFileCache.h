#pragma once
// The INI files this process has read, each parsed once and kept while it is unchanged on disk.
//
// Every read still looks at the disk: one `stat` of the file tells whether it is the file parsed last time
// (same device, inode, size, modification and status-change times to the nanosecond). Only a changed file is
// read and parsed again, so a change made by another program shows at the next read as before, while a read of
// an unchanged file costs a `stat` and a lookup instead of a read and a parse of the whole file.
//
// A file rewritten in place within one tick of the file system's clock can keep all of those times and its
// size. A file whose status-change time is that recent (kSettleMilliseconds, ten times the tick of the kernel
// clock local file systems stamp with) is therefore not trusted on its stamp: its bytes are read again and
// compared with the ones parsed (cheap next to a parse) until it is older. What remains: a file system with a
// coarser clock (FAT's two seconds), a network share whose clock is behind this machine's, or a clock set back
// can let a writer rewrite the file with the same size, inode and times unseen until the file changes again.
//
// The cache is shared by every thread (the host exchanges read settings on worker threads): one mutex guards
// the map; the parsed files themselves are immutable and shared.
#include "platform/ini/IniDocument.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <memory>

namespace kyx
{

// One parse of an INI file: the document, and its readable values by section and key with the document's
// rules (the first section of a name, the first key of a name in it, names without regard to case).
class ParsedIni
{
public:
    struct Entry {
        bool hasValue = false; // false for a key line without "="
        QString value;
    };

    ParsedIni() = default;
    explicit ParsedIni(IniDocument doc);

    const IniDocument& document() const { return m_doc; }
    // nullptr when the section or key is missing.
    const Entry* find(QStringView section, QStringView key) const;

private:
    IniDocument m_doc;
    QHash<QString, Entry> m_entries; // folded section + "\n" + folded key
};

using ParsedIniPtr = std::shared_ptr<const ParsedIni>;

// How recent a status change must be for the file's stamp not to be trusted.
constexpr int kSettleMilliseconds = 100;

// The file as it is on disk now, found whatever the case of its name; an empty document when it is missing or
// cannot be read.
ParsedIniPtr LoadParsedIni(const QString& fileName);

// After a write through the program: the next read of that path reads the file afresh.
void ForgetParsedIni(const QString& path);

} // namespace kyx
