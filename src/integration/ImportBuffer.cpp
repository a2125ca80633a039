#include "integration/ImportBuffer.h"

#include "integration/BufferLineFormat.h"
#include "integration/KyxImpConst.h"
#include "platform/text/CaseInsensitivePath.h"
#include "platform/text/Cp1252.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringDecoder>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The one trimming rule of the buffer (BufferLineFormat.h): blanks and tabs only.
QString trimmedBlanks(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && kyx::import::IsBufferBlank(text[b].unicode()))
        ++b;
    while (e > b && kyx::import::IsBufferBlank(text[e - 1].unicode()))
        --e;
    return text.mid(b, e - b).toString();
}

// The buffer is UTF-8; a line that is not (written by an older plug-in) is read as Windows-1252, so every
// byte still means what it meant.
QString decodeLine(const QByteArray& line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(line);
    return utf8.hasError() ? kyx::fromCp1252(line) : text;
}

// The quoted item that starts at i (its doubled quotes made single); i moves to the comma after it. False when
// the quote is never closed.
bool readQuotedBufferItem(const QString& line, qsizetype& i, QString& item)
{
    const qsizetype n = line.size();
    ++i;
    bool closed = false;
    while (i < n) {
        if (line[i] == u'"') {
            if (i + 1 < n && line[i + 1] == u'"') {
                item += u'"';
                i += 2;
                continue;
            }
            ++i;
            closed = true;
            break;
        }
        item += line[i++];
    }
    if (!closed)
        return false;
    // Text after the closing quote up to the comma belongs to nothing; it is skipped.
    while (i < n && line[i] != u',')
        ++i;
    return true;
}

} // namespace

const QString TImportBufferFile::kFileName = QStringLiteral("FBuffer.txt");
const QString TImportBufferFile::kLockName = QStringLiteral("FBuffer.lck");

bool SplitBufferItems(const QString& line, QStringList& items)
{
    items.clear();
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i <= n) {
        while (i < n && kyx::import::IsBufferBlank(line[i].unicode()))
            ++i;
        QString item;
        if (i < n && line[i] == u'"') {
            if (!readQuotedBufferItem(line, i, item))
                return false;
        } else {
            const qsizetype comma = line.indexOf(u',', i);
            const qsizetype end = comma < 0 ? n : comma;
            item = trimmedBlanks(QStringView(line).mid(i, end - i));
            i = end;
        }
        items << item;
        if (i >= n)
            break;
        ++i; // the comma
        if (i == n) {
            items << QString();
            break;
        }
    }
    return true;
}

std::optional<TBufferDeal> TBufferDeal::Parse(const QString& line, QString* error)
{
    QStringList items;
    if (!SplitBufferItems(line, items)) {
        if (error)
            *error = QStringLiteral("a double quote does not close");
        return std::nullopt;
    }
    TBufferDeal deal;
    for (const QString& item : items) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = trimmedBlanks(QStringView(item).left(eq)).toUpper();
        if (!deal.m_values.contains(key))
            deal.m_values.insert(key, item.mid(eq + 1));
    }
    return deal;
}

QString TBufferDeal::Control() const
{
    return trimmedBlanks(Value(cFieldNames[0]));
}

TBufferDeal TBufferDeal::UpperCased() const
{
    TBufferDeal upper;
    upper.m_values.reserve(m_values.size());
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        upper.m_values.insert(it.key(), it.value().toUpper());
    return upper;
}

bool BufferLineTooLong(const QString& line)
{
    const auto cap = qsizetype(kyx::import::kMaxBufferLineBytes);
    // A UTF-16 unit stands for one to three UTF-8 bytes: count the bytes only when it matters.
    return line.size() > cap || (line.size() * 3 > cap && line.toUtf8().size() > cap);
}

QList<TBufferLine> MakeBufferLines(const QStringList& texts)
{
    QList<TBufferLine> lines;
    lines.reserve(texts.size());
    for (const QString& text : texts) {
        TBufferLine line;
        line.Id = int(lines.size());
        line.Text = text;
        QString problem;
        if (BufferLineTooLong(text))
            problem = QStringLiteral("the line is longer than %1 bytes").arg(kyx::import::kMaxBufferLineBytes);
        else if (const auto deal = TBufferDeal::Parse(text, &problem)) {
            line.Control = deal->Control();
            if (line.Control.isEmpty())
                problem = QStringLiteral("the line has no control number (imp_Control)");
        }
        line.Readable = problem.isEmpty();
        line.Problem = problem;
        lines << line;
    }
    return lines;
}

// ---- the file ----

TImportBufferFile::TImportBufferFile(const QString& companyFolder, int lockWaitMs)
    : m_folder(companyFolder), m_lockWaitMs(lockWaitMs)
{
    if (!m_folder.isEmpty() && !m_folder.endsWith(u'/'))
        m_folder += u'/';
}

QString TImportBufferFile::FileName() const
{
    const QString found = kyx::findPathIgnoringCase(m_folder + kFileName);
    return found.isEmpty() ? kyx::resolvePathIgnoringCase(m_folder + kFileName) : found;
}

bool TImportBufferFile::Exists() const
{
    return !m_folder.isEmpty() && QFileInfo(FileName()).isFile();
}

QStringList TImportBufferFile::SplitText(const QByteArray& bytes)
{
    QStringList lines;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines << decodeLine(line);
    }
    return lines;
}

bool TImportBufferFile::ReadLines(QStringList& lines, QString* error) const
{
    lines.clear();
    QFile file(FileName());
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1 cannot be read: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    lines = SplitText(file.readAll());
    return true;
}

namespace
{

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the lock file at path when it is empty, old enough and held by no process. Qt's lock writes its
// maker into the file and holds a kernel lock on it while it lives; Qt's own stale test needs the maker's
// name, so an empty file would only count as stale after the whole stale time, refusing every import
// meanwhile. The guard file is the one Qt's stale removal takes, so the two never remove a fresh lock.
void clearAbandonedLock(const QString& path)
{
    const QFileInfo seen(path);
    if (!seen.exists() || seen.size() != 0 ||
        seen.lastModified().msecsTo(QDateTime::currentDateTime()) < kAbandonedBufferLockMs)
        return;
    QLockFile removing(path + QStringLiteral(".rmlock"));
    if (!removing.tryLock(0))
        return;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held {}, named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && held.st_size == 0 &&
        ::stat(name.constData(), &named) == 0 && sameFile(held, named))
        ::unlink(name.constData());
    ::close(fd);
}

// Below this the folder's disk counts as full: not even a lock file's few bytes and its page fit.
constexpr qint64 kFullDiskBytes = 64 * 1024;

} // namespace

bool TakeBufferLock(QLockFile& lock, int waitMs, const QString& buffer, QString* error)
{
    // Waited on in slices, so that a lock file found fresh and empty is looked at again once it is old enough.
    constexpr int kSliceMs = 250;
    lock.setStaleLockTime(60000);
    QDeadlineTimer deadline(qMax(waitMs, 0));
    for (;;) {
        clearAbandonedLock(lock.fileName());
        if (lock.tryLock(int(qMin<qint64>(kSliceMs, deadline.remainingTime()))))
            return true;
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            break;
    }
    if (error)
        *error = BufferLockRefusal(lock.error(), lock.fileName(), buffer);
    return false;
}

QString BufferLockRefusal(int lockError, const QString& lockPath, const QString& buffer)
{
    switch (lockError) {
    case QLockFile::LockFailedError:
        return QStringLiteral("%1 is being written by another workstation or program; try again later.").arg(buffer);
    case QLockFile::PermissionError:
        return QStringLiteral("%1 cannot be locked: there is no right to create the lock file %2.")
            .arg(buffer, lockPath);
    default:
        break;
    }
    const QStorageInfo disk(QFileInfo(lockPath).absolutePath());
    if (disk.isValid() && disk.bytesAvailable() < kFullDiskBytes)
        return QStringLiteral("%1 cannot be locked: the disk is full (the lock file %2 cannot be created). Make room "
                              "on the disk, then try again.")
            .arg(buffer, lockPath);
    return QStringLiteral("%1 cannot be locked: the lock file %2 cannot be created.").arg(buffer, lockPath);
}

bool TImportBufferFile::Load(QList<TBufferLine>& lines, QString* error) const
{
    QLockFile lock(m_folder + kLockName);
    if (!TakeBufferLock(lock, m_lockWaitMs, FileName(), error))
        return false;
    QStringList texts;
    if (!ReadLines(texts, error))
        return false;
    lines = MakeBufferLines(texts);
    return true;
}

bool TImportBufferFile::RemoveLines(const QStringList& consumed, QString* error) const
{
    if (consumed.isEmpty() && !Exists())
        return true;
    QLockFile lock(m_folder + kLockName);
    if (!TakeBufferLock(lock, m_lockWaitMs, FileName(), error))
        return false;
    QStringList lines;
    if (!ReadLines(lines, error))
        return false;
    for (const QString& gone : consumed)
        lines.removeOne(gone);
    const QString name = FileName();
    if (consumed.isEmpty() && !lines.isEmpty())
        return true; // nothing to take out
    if (lines.isEmpty()) {
        if (QFile::exists(name) && !QFile::remove(name)) {
            if (error)
                *error = QStringLiteral("%1 cannot be deleted.").arg(name);
            return false;
        }
        return true;
    }
    QSaveFile out(name);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("%1 cannot be written: %2").arg(name, out.errorString());
        return false;
    }
    const QByteArray bytes = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    if (out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = QStringLiteral("%1 cannot be written: %2").arg(name, out.errorString());
        return false;
    }
    return true;
}
