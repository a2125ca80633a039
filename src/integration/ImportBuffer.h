#pragma once
// The import buffer "FBuffer.txt" of the company folder: one deal per line, written by the dealer-system
// plug-ins and read, pruned and rewritten by the import.
//
// The file is UTF-8 (a line that is not valid UTF-8 is read as Windows-1252, as older plug-ins wrote it) and
// is rewritten as UTF-8. A line is comma text of name=value items (BufferLineFormat.h). Items are separated by
// commas only; an item that starts with a double quote runs to its closing quote (two quotes inside stand for
// one), and a line whose quote never closes is unreadable. Keys match without regard to case; when a key occurs
// twice the first value counts. Names and unquoted items lose leading and trailing blanks and tabs, nothing
// else. A line longer than kMaxBufferLineBytes is not parsed and cannot be imported. A deal is known by the
// value of imp_Control, compared exactly.
//
// Several workstations share the company folder: the file is read and rewritten only while holding the lock
// file "FBuffer.lck" beside it (QLockFile, the same lock the shipped plug-in takes while it appends), and it is
// replaced atomically. Rewriting removes only the lines this run consumed, from the file as it is then, so lines
// a plug-in appended in the meantime stay.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One deal line split into its items.
class TBufferDeal
{
public:
    // nullopt (and the reason in error) when a quote does not close.
    static std::optional<TBufferDeal> Parse(const QString& line, QString* error = nullptr);

    // The value of a key (letter case ignored); empty when absent.
    QString Value(QStringView key) const { return m_values.value(key.toString().toUpper()); }
    bool Has(QStringView key) const { return m_values.contains(key.toString().toUpper()); }
    QString Control() const;
    // The same deal with every value upper-cased.
    TBufferDeal UpperCased() const;
    // Replaces (or adds) the value of a key.
    void SetValue(QStringView key, const QString& value) { m_values.insert(key.toString().toUpper(), value); }

private:
    QHash<QString, QString> m_values; // upper-cased key -> value
};

// Splits comma text at commas (quoted items kept whole); false on a quote that does not close.
bool SplitBufferItems(const QString& line, QStringList& items);

// One line of the buffer as loaded: Id is its position in the file when it was read (its identity for the
// rest of the run), Control the exact value of imp_Control (empty when the line has none or is unreadable).
struct TBufferLine {
    int Id = -1;
    QString Text;
    QString Control;
    bool Readable = false;
    QString Problem; // why the line cannot be imported (no control, unclosed quote, too long)
};

class TImportBufferFile
{
public:
    static const QString kFileName; // "FBuffer.txt"
    static const QString kLockName; // "FBuffer.lck"

    explicit TImportBufferFile(const QString& companyFolder, int lockWaitMs = 5000);

    // The buffer file as found (letter case ignored), or the name it is created under.
    QString FileName() const;
    bool Exists() const;

    // Reads every non-empty line. False, with the reason, when the lock is not got in time or the file
    // cannot be read.
    bool Load(QList<TBufferLine>& lines, QString* error) const;
    // Removes each consumed line (one occurrence per entry, by its text) from the file as it is now; deletes
    // the file when no line remains (also when nothing was consumed: an empty buffer is no work to do). False, with the
    // reason, when it could not (the file is then unchanged).
    bool RemoveLines(const QStringList& consumed, QString* error) const;

    // The lines of a text as the buffer holds them (UTF-8, else Windows-1252 line by line; CR LF or LF).
    static QStringList SplitText(const QByteArray& bytes);

private:
    bool ReadLines(QStringList& lines, QString* error) const;

    QString m_folder;
    int m_lockWaitMs;
};

class QLockFile;

// Takes the buffer's lock (lock names "FBuffer.lck" of the company folder) within waitMs; false with
// BufferLockRefusal's text in error. A lock file its maker never finished (an empty one, older than
// kAbandonedBufferLockMs, that no process holds: the maker was ended between making the file and writing
// itself into it) is removed first, as Qt removes a lock whose process has ended.
bool TakeBufferLock(QLockFile& lock, int waitMs, const QString& buffer, QString* error);
constexpr qint64 kAbandonedBufferLockMs = 5000;

// Why the buffer's lock file could not be taken, for the clerk: held by another workstation or program (try
// again later), or not made at all (no right to write the folder, the disk full). lockError is the
// QLockFile::LockError of the attempt; lockPath the lock file; buffer the buffer's name.
QString BufferLockRefusal(int lockError, const QString& lockPath, const QString& buffer);

// True when a line is longer than the buffer allows.
bool BufferLineTooLong(const QString& line);

// Loads lines into TBufferLine records (Id = position), parsing each for its control.
QList<TBufferLine> MakeBufferLines(const QStringList& texts);
