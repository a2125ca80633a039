/*
 * Keeps rows by id in parallel vectors, one index across them describing one row, and moves rows
 * read from a result out of memory when too many are held. Hold queues such rows and evicts from
 * the front, dropping a keyed row outright and handing another to Spill. Get brings an evicted row
 * back through the reader or from the scratch file and queues it again. An entry of m_spillAt is a
 * key or a file offset depending on m_keyed, so the two must change together.
 */
#include "platform/db/RowStore.h"

#include "platform/db/DbError.h"

namespace kyx::db
{

void RowStore::Clear()
{
    m_rows.clear();
    m_spillAt.clear();
    m_keyed.clear();
    m_pinned.clear();
    m_fromResult.clear();
    m_held.clear();
    m_file.reset();
    m_fileEnd = 0;
    m_fileFailed = false;
}

qint64 RowStore::Add(RowBlob row, bool fromResult)
{
    const qint64 id = Size();
    m_rows.push_back(std::move(row));
    m_spillAt.push_back(-1);
    m_keyed.push_back(false);
    m_pinned.push_back(!fromResult);
    m_fromResult.push_back(fromResult);
    if (fromResult)
        Hold(id);
    return id;
}

qint64 RowStore::AddKeyed(RowBlob row, qint64 key)
{
    // Add queues the row while it still counts as unkeyed, which works because the new id is at
    // the back of the queue and that call cannot evict it. Without a reader the key is dropped and
    // the row can go to the scratch file.
    const qint64 id = Add(std::move(row), true);
    m_keyed.back() = m_reader != nullptr;
    m_spillAt.back() = m_reader ? key : -1;
    return id;
}

qint64 RowStore::AddUnread(qint64 key)
{
    const qint64 id = Size();
    m_rows.emplace_back();
    m_spillAt.push_back(key);
    m_keyed.push_back(true);
    m_pinned.push_back(false);
    m_fromResult.push_back(true);
    return id;
}

void RowStore::SetKey(qint64 id, qint64 key)
{
    const auto i = std::size_t(id);
    // A row already on disk has its offset in m_spillAt; a key written over it would lose the
    // place the row is read from.
    if (m_reader && m_fromResult[i] && !m_rows[i].IsEmpty() && m_spillAt[i] < 0) {
        m_keyed[i] = true;
        m_spillAt[i] = key;
    }
}

RowBlob RowStore::Get(qint64 id)
{
    if (id < 0 || id >= Size())
        return {};
    const auto i = std::size_t(id);
    if (m_rows[i].IsEmpty() && m_keyed[i] && !m_pinned[i]) {
        RowBlob row = m_reader(m_spillAt[i]);
        if (row.IsEmpty())
            return {}; // gone from the table since it was read
        m_rows[i] = std::move(row);
        Hold(id);
    } else if (m_rows[i].IsEmpty() && m_spillAt[i] >= 0) {
        quint32 length = 0;
        QByteArray bytes;
        const bool read = m_file && m_file->seek(m_spillAt[i]) &&
                          m_file->read(reinterpret_cast<char*>(&length), sizeof length) == sizeof length &&
                          (bytes = m_file->read(length)).size() == qsizetype(length);
        if (!read)
            throw DbError(
                DbError::Kind::General,
                QStringLiteral("could not read back rows kept in %1").arg(m_file ? m_file->fileName() : QString()));
        m_rows[i] = RowBlob::FromBytes(bytes);
        Hold(id);
    }
    return m_rows[i];
}

void RowStore::Set(qint64 id, RowBlob row)
{
    const auto i = std::size_t(id);
    m_rows[i] = std::move(row);
    m_pinned[i] = true;
}

std::optional<qint64> RowStore::KeyOf(qint64 id) const
{
    if (id < 0 || id >= Size() || !m_keyed[std::size_t(id)])
        return std::nullopt;
    return m_spillAt[std::size_t(id)];
}

void RowStore::Refill(qint64 id, RowBlob row)
{
    const auto i = std::size_t(id);
    if (id < 0 || id >= Size() || m_pinned[i])
        return;
    const bool held = !m_rows[i].IsEmpty();
    m_rows[i] = std::move(row);
    if (!held)
        Hold(id);
}

// Notes a row as in memory and moves the oldest such rows out when there are too many (a row that cannot be
// written to the scratch file stays).
void RowStore::Hold(qint64 id)
{
    m_held.push_back(id);
    while (m_held.size() > kHeldRows) {
        const qint64 oldest = m_held.front();
        m_held.pop_front();
        const auto i = std::size_t(oldest);
        // Set pins a row without taking its id out of the queue, so a pinned id can still come up
        // here.
        if (m_pinned[i])
            continue;
        if (m_keyed[i])
            m_rows[i] = RowBlob();
        else if (!m_fileFailed)
            Spill(oldest);
    }
}

// Writes a row to the scratch file (once) and drops it from memory; a row stays when the file cannot be written.
void RowStore::Spill(qint64 id)
{
    const auto i = std::size_t(id);
    if (m_spillAt[i] < 0) {
        if (!m_file) {
            m_file = std::make_unique<QTemporaryFile>();
            if (!m_file->open()) {
                m_fileFailed = true;
                return;
            }
        }
        const QByteArray& bytes = m_rows[i].Bytes();
        const quint32 length = quint32(bytes.size());
        const qint64 at = m_fileEnd;
        // A read in Get moves the file position, so writing first returns to the end. A row is
        // stored as a 4-byte length and its bytes: a record of 100 bytes at offset 0 puts the next
        // one at 104.
        if ((m_file->pos() != at && !m_file->seek(at)) ||
            m_file->write(reinterpret_cast<const char*>(&length), sizeof length) != sizeof length ||
            m_file->write(bytes) != bytes.size()) {
            m_fileFailed = true;
            return;
        }
        m_spillAt[i] = at;
        m_fileEnd = at + qint64(sizeof length) + bytes.size();
    }
    m_rows[i] = RowBlob();
}

} // namespace kyx::db
