#include "integration/ImportBuffer.h"

#include "integration/KyxImpConst.h"
#include "platform/text/CaseInsensitivePath.h"
#include "platform/text/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

const QString TImportBufferFile::kFileName = QStringLiteral("FBuffer.txt");
const QString TImportBufferFile::kLockName = QStringLiteral("FBuffer.lck");

bool SplitBufferItems(const QString& line, QStringList& items)
{
    items.clear();
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i <= n) {
        while (i < n && line[i] == u' ')
            ++i;
        QString item;
        if (i < n && line[i] == u'"') {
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
        } else {
            const qsizetype comma = line.indexOf(u',', i);
            const qsizetype end = comma < 0 ? n : comma;
            item = line.mid(i, end - i).trimmed();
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
        const QString key = item.left(eq).trimmed().toUpper();
        if (!deal.m_values.contains(key))
            deal.m_values.insert(key, item.mid(eq + 1));
    }
    return deal;
}

QString TBufferDeal::Control() const
{
    return Value(cFieldNames[0]).trimmed();
}

TBufferDeal TBufferDeal::UpperCased() const
{
    TBufferDeal upper;
    upper.m_values.reserve(m_values.size());
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        upper.m_values.insert(it.key(), it.value().toUpper());
    return upper;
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
        if (const auto deal = TBufferDeal::Parse(text, &problem)) {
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
            lines << kyx::fromCp1252(line);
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

bool takeLock(QLockFile& lock, int waitMs, const QString& what, QString* error)
{
    lock.setStaleLockTime(60000);
    if (lock.tryLock(waitMs))
        return true;
    if (error)
        *error = QStringLiteral("%1 is being written by another workstation or program; try again later.").arg(what);
    return false;
}

} // namespace

bool TImportBufferFile::Load(QList<TBufferLine>& lines, QString* error) const
{
    QLockFile lock(m_folder + kLockName);
    if (!takeLock(lock, m_lockWaitMs, FileName(), error))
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
    if (!takeLock(lock, m_lockWaitMs, FileName(), error))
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
    out.write(kyx::toCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    if (!out.commit()) {
        if (error)
            *error = QStringLiteral("%1 cannot be written: %2").arg(name, out.errorString());
        return false;
    }
    return true;
}
