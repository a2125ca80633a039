#pragma once
// The rows a query has read, by id. Only the most recently used ones stay in memory; the others are written once
// to a scratch file and read back when asked for, so a result of any size costs memory only for the rows in use.
// Rows put by the program (inserted or changed in a cache) always stay in memory.
#include "platform/db/RowBlob.h"

#include <QTemporaryFile>
#include <deque>
#include <memory>
#include <vector>

namespace kyx::db
{

class RowStore
{
public:
    // How many rows read from a result stay in memory.
    static constexpr std::size_t kHeldRows = 2048;

    void Clear();
    qint64 Size() const { return qint64(m_rows.size()); }
    // Adds a row and returns its id (0, 1, ...). A row read from the result may leave memory later.
    qint64 Add(RowBlob row, bool fromResult);
    // An empty record for an id out of range. Throws DbError when a row kept on disk cannot be read back.
    RowBlob Get(qint64 id);
    // Replaces a row; it stays in memory from then on.
    void Set(qint64 id, RowBlob row);
    bool FromResult(qint64 id) const { return m_fromResult[std::size_t(id)]; }

private:
    void Hold(qint64 id);
    void Spill(qint64 id);

    std::vector<RowBlob> m_rows;   // empty while on disk
    std::vector<qint64> m_spillAt; // where on disk, or -1
    std::vector<bool> m_pinned;    // never leaves memory
    std::vector<bool> m_fromResult;
    std::deque<qint64> m_held; // ids of rows in memory that may leave, oldest first
    std::unique_ptr<QTemporaryFile> m_file;
    qint64 m_fileEnd = 0;
    bool m_fileFailed = false;
};

} // namespace kyx::db
