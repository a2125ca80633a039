#pragma once
// The rows a query has read, by id. Only the most recently used ones stay in memory, so a result of any size costs
// memory only for the rows in use. A row that can be read again by its key (the rowid of the table row it shows)
// just leaves memory and is read again through the reader when asked for; any other is written once to a scratch
// file and read back from there. Rows put by the program (inserted or changed in a cache) always stay in memory.
#include "platform/db/RowBlob.h"

#include <QTemporaryFile>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kyx::db
{

class RowStore
{
public:
    // How many rows read from a result stay in memory.
    static constexpr std::size_t kHeldRows = 2048;

    // Reads the row of a key again (an empty record when it is gone). Kept by Clear.
    using Reader = std::function<RowBlob(qint64 key)>;
    void SetReader(Reader reader) { m_reader = std::move(reader); }

    void Clear();
    qint64 Size() const { return qint64(m_rows.size()); }
    // Adds a row and returns its id (0, 1, ...). A row read from the result may leave memory later.
    qint64 Add(RowBlob row, bool fromResult);
    // Adds a row read from the result that the reader gives again for key.
    qint64 AddKeyed(RowBlob row, qint64 key);
    // Adds a row of the result not read yet: the reader gives it for key when it is asked for.
    qint64 AddUnread(qint64 key);
    // Gives a row read without its key the key the reader gives it again for (a row in memory only).
    void SetKey(qint64 id, qint64 key);
    // An empty record for an id out of range. Throws DbError when a row kept on disk cannot be read back.
    RowBlob Get(qint64 id);
    // Replaces a row; it stays in memory from then on.
    void Set(qint64 id, RowBlob row);
    // The key a row read from the result is read again by, if it has one.
    std::optional<qint64> KeyOf(qint64 id) const;
    // Replaces a row read from the result with the same row read again more fully; it may leave memory as before.
    void Refill(qint64 id, RowBlob row);
    bool FromResult(qint64 id) const { return m_fromResult[std::size_t(id)]; }
    // The bytes written to the scratch file so far.
    qint64 ScratchBytes() const { return m_fileEnd; }

private:
    void Hold(qint64 id);
    void Spill(qint64 id);

    std::vector<RowBlob> m_rows;   // empty while on disk
    std::vector<qint64> m_spillAt; // where on disk, or -1; the key of a keyed row
    std::vector<bool> m_keyed;     // read again by its key rather than from disk
    std::vector<bool> m_pinned;    // never leaves memory
    std::vector<bool> m_fromResult;
    std::deque<qint64> m_held; // ids of rows in memory that may leave, oldest first
    std::unique_ptr<QTemporaryFile> m_file;
    qint64 m_fileEnd = 0;
    bool m_fileFailed = false;
    Reader m_reader;
};

} // namespace kyx::db
