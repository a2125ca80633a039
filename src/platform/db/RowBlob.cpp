#include "platform/db/RowBlob.h"

#include "platform/db/Statement.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace kyx::db
{
namespace
{

enum Tag : char { kNull = 0, kInteger = 1, kReal = 2, kText = 3, kBytes = 4, kAbsent = 5 };
const char kAbsentTag = kAbsent;
// Set in the column count of a record that lists its present columns (see FromStatement).
constexpr quint32 kSparseBit = 0x80000000u;

template <typename T> T Get(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The bytes a value of the embedded files takes in a record: its tag, then 8 bytes, or its length and its bytes.
qsizetype SqliteStoredSize(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return 1 + 8;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        sqlite3_value_blob(v); // the bytes as stored, without a terminator copy
        return 1 + qsizetype(sizeof(quint32)) + sqlite3_value_bytes(v);
    default:
        return 1;
    }
}

// Writes a value of the embedded files at `at`, its tag first; gives where the next value goes.
char* WriteSqliteValue(char* at, sqlite3_value* v)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER) {
        *at++ = kInteger;
        const qint64 x = sqlite3_value_int64(v);
        std::memcpy(at, &x, sizeof x);
        return at + sizeof x;
    }
    if (type == SQLITE_FLOAT) {
        *at++ = kReal;
        const double x = sqlite3_value_double(v);
        std::memcpy(at, &x, sizeof x);
        return at + sizeof x;
    }
    if (type != SQLITE_TEXT && type != SQLITE_BLOB) {
        *at++ = kNull;
        return at;
    }
    *at++ = type == SQLITE_TEXT ? kText : kBytes;
    const void* bytes = sqlite3_value_blob(v);
    const quint32 length = quint32(sqlite3_value_bytes(v));
    std::memcpy(at, &length, sizeof length);
    at += sizeof length;
    if (length > 0)
        std::memcpy(at, bytes, length);
    return at + length;
}

// Writes a record's header before its values (which start at `values`): the column count, and either the present
// columns (sparse) or every column's offset, the absent ones pointing at the shared tag byte just before the values.
// Gives where the present columns' offsets go.
char* WriteRecordHeader(char* base, char* values, int count, const std::vector<quint32>& present, bool sparse)
{
    const quint32 n = quint32(count) | (sparse ? kSparseBit : 0);
    std::memcpy(base, &n, sizeof n);
    if (!sparse) {
        const quint32 absent = quint32(values - 1 - base);
        *(values - 1) = kAbsent;
        for (int i = 0; i < count; ++i)
            std::memcpy(base + sizeof(quint32) * (1 + i), &absent, sizeof absent);
        return base + sizeof(quint32) * (1 + count);
    }
    const quint32 m = quint32(present.size());
    std::memcpy(base + sizeof(quint32), &m, sizeof m);
    if (m != 0) // an empty list has no storage to copy from
        std::memcpy(base + 2 * sizeof(quint32), present.data(), sizeof(quint32) * m);
    return base + sizeof(quint32) * (2 + m);
}

} // namespace

RowBlob::Layout::Layout(const std::vector<int>& columnOf) : m_count(int(columnOf.size()))
{
    for (std::size_t i = 0; i < columnOf.size(); ++i) {
        if (columnOf[i] >= 0) {
            m_present.push_back(quint32(i));
            m_source.push_back(columnOf[i]);
        }
    }
}

RowBlob RowBlob::FromStatement(sqlite3_stmt* statement, const std::vector<int>& columnOf)
{
    return FromStatement(statement, Layout(columnOf));
}

RowBlob RowBlob::FromStatement(sqlite3_stmt* statement, const Layout& layout)
{
    const int count = layout.m_count;
    const std::vector<quint32>& present = layout.m_present;
    // One call per column into the statement (the value API needs no lock and copies nothing), then the size
    // of the whole record, so that it is copied with a single allocation.
    thread_local std::vector<sqlite3_value*> values;
    values.resize(present.size());
    qsizetype dataSize = 0;
    for (std::size_t k = 0; k < present.size(); ++k) {
        values[k] = sqlite3_column_value(statement, layout.m_source[k]);
        dataSize += SqliteStoredSize(values[k]);
    }
    // A record with few of its columns keeps only theirs (a walk over a wide table reads a handful); the others
    // are absent. Otherwise every column has its offset, the absent ones pointing at one shared tag byte.
    const bool sparse = present.size() * 2 < std::size_t(count);
    const qsizetype headerSize = sparse ? qsizetype(sizeof(quint32)) * (2 + 2 * qsizetype(present.size()))
                                        : qsizetype(sizeof(quint32)) * (1 + count) + 1;
    RowBlob row;
    row.m_data.resize(headerSize + dataSize);
    char* const base = row.m_data.data();
    char* at = base + headerSize;
    char* const offsets = WriteRecordHeader(base, at, count, present, sparse);
    for (std::size_t k = 0; k < values.size(); ++k) {
        const quint32 offset = quint32(at - base);
        std::memcpy(sparse ? offsets + sizeof(quint32) * k : base + sizeof(quint32) * (1 + present[k]), &offset,
                    sizeof offset);
        at = WriteSqliteValue(at, values[k]);
    }
    return row;
}

RowBlob RowBlob::FromStatement(sqlite3_stmt* statement, int firstColumn, int count)
{
    std::vector<int> columnOf(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        columnOf[std::size_t(i)] = firstColumn + i;
    return FromStatement(statement, columnOf);
}

RowBlob RowBlob::FromStatement(const Statement& statement, int firstColumn, int count)
{
    if (sqlite3_stmt* handle = statement.Handle())
        return FromStatement(handle, firstColumn, count);
    std::vector<int> columnOf(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        columnOf[std::size_t(i)] = firstColumn + i;
    return FromStatement(statement, Layout(columnOf));
}

RowBlob RowBlob::FromStatement(const Statement& statement, const std::vector<int>& columnOf)
{
    return FromStatement(statement, Layout(columnOf));
}

RowBlob RowBlob::FromStatement(const Statement& statement, const Layout& layout)
{
    if (sqlite3_stmt* handle = statement.Handle())
        return FromStatement(handle, layout);
    if (const auto* direct = dynamic_cast<const DirectSource*>(&statement.Engine()))
        return direct->Row(layout);
    // Another engine: every column has its offset, the absent ones a tag of their own.
    // Room for the columns read (a batch of a wide table reads a handful), each absent one a tag byte.
    Writer writer(layout.m_count, layout.m_count + 24 * qsizetype(layout.m_present.size()));
    std::size_t k = 0;
    for (int i = 0; i < layout.m_count; ++i) {
        if (k < layout.m_present.size() && layout.m_present[k] == quint32(i))
            writer.Value(statement.Column(layout.m_source[k++]));
        else
            writer.Absent();
    }
    return writer.Finish();
}

RowBlob RowBlob::FromValues(const QList<QVariant>& values)
{
    const int count = int(values.size());
    Writer writer(count, 12 * qsizetype(count) + 64);
    for (const QVariant& value : values)
        writer.Value(value);
    return writer.Finish();
}

RowBlob::Writer::Writer(int count, qsizetype reserve)
{
    const qsizetype header = qsizetype(sizeof(quint32)) * (1 + count);
    m_data.resize(header + std::max<qsizetype>(reserve, 0));
    m_base = m_data.data();
    m_at = m_base + header;
    m_end = m_base + m_data.size();
    const quint32 n = quint32(count);
    std::memcpy(m_base, &n, sizeof n);
}

char* RowBlob::Writer::Room(qsizetype bytes)
{
    // The record's offsets and the next column's place are kept over a move of its bytes.
    if (m_end - m_at < bytes) {
        const qsizetype used = m_at - m_base;
        m_data.resize(std::max(used + bytes, 2 * m_data.size()));
        m_base = m_data.data();
        m_at = m_base + used;
        m_end = m_base + m_data.size();
    }
    char* const at = m_at;
    m_at += bytes;
    return at;
}

char* RowBlob::Writer::Next(char tag, qsizetype bytes)
{
    char* const at = Room(1 + bytes);
    const quint32 offset = quint32(at - m_base);
    std::memcpy(m_base + sizeof(quint32) * (1 + m_column++), &offset, sizeof offset);
    *at = tag;
    return at + 1;
}

void RowBlob::Writer::Absent()
{
    Next(kAbsent, 0);
}

void RowBlob::Writer::Null()
{
    Next(kNull, 0);
}

void RowBlob::Writer::Integer(qint64 value)
{
    std::memcpy(Next(kInteger, sizeof value), &value, sizeof value);
}

void RowBlob::Writer::Real(double value)
{
    std::memcpy(Next(kReal, sizeof value), &value, sizeof value);
}

char* RowBlob::Writer::Sized(char tag, quint32 length)
{
    char* const at = Next(tag, qsizetype(sizeof length) + length);
    std::memcpy(at, &length, sizeof length);
    return at + sizeof length;
}

void RowBlob::Writer::Text(const char* utf8, quint32 length)
{
    char* const at = Sized(kText, length);
    if (length > 0)
        std::memcpy(at, utf8, length);
}

char* RowBlob::Writer::Text(quint32 length)
{
    return Sized(kText, length);
}

void RowBlob::Writer::Bytes(const char* bytes, quint32 length)
{
    char* const at = Sized(kBytes, length);
    if (length > 0)
        std::memcpy(at, bytes, length);
}

void RowBlob::Writer::Value(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) {
        Null();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        Integer(value.toLongLong());
        return;
    case QMetaType::Double:
        Real(value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        Bytes(bytes.constData(), quint32(bytes.size()));
        return;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        Text(text.constData(), quint32(text.size()));
    }
    }
}

RowBlob RowBlob::Writer::Finish()
{
    m_data.resize(m_at - m_base);
    RowBlob row;
    row.m_data = std::move(m_data);
    m_data.clear();
    m_base = m_at = m_end = nullptr;
    m_column = 0;
    return row;
}

int RowBlob::Count() const
{
    return m_data.isEmpty() ? 0 : int(Get<quint32>(m_data.constData()) & ~kSparseBit);
}

// The tag byte of a column, followed by its value.
const char* RowBlob::At(int column) const
{
    const char* base = m_data.constData();
    const quint32 n = Get<quint32>(base);
    if (!(n & kSparseBit))
        return base + Get<quint32>(base + sizeof(quint32) * (1 + column));
    const quint32 m = Get<quint32>(base + sizeof(quint32));
    const char* columns = base + 2 * sizeof(quint32);
    quint32 low = 0;
    quint32 high = m;
    while (low < high) {
        const quint32 mid = (low + high) / 2;
        const quint32 c = Get<quint32>(columns + sizeof(quint32) * mid);
        if (c == quint32(column))
            return base + Get<quint32>(columns + sizeof(quint32) * (m + mid));
        if (c < quint32(column))
            low = mid + 1;
        else
            high = mid;
    }
    return &kAbsentTag;
}

QVariant RowBlob::Value(int column) const
{
    if (column < 0 || column >= Count())
        return {};
    const char* at = At(column);
    switch (*at) {
    case kInteger:
        return QVariant(qlonglong(Get<qint64>(at + 1)));
    case kReal:
        return QVariant(Get<double>(at + 1));
    case kText:
        return QVariant(QString::fromUtf8(at + 1 + sizeof(quint32), Get<quint32>(at + 1)));
    case kBytes:
        return QVariant(QByteArray(at + 1 + sizeof(quint32), Get<quint32>(at + 1)));
    default:
        return {};
    }
}

bool RowBlob::IsNull(int column) const
{
    if (column < 0 || column >= Count())
        return true;
    const char tag = *At(column);
    return tag == kNull || tag == kAbsent;
}

bool RowBlob::IsAbsent(int column) const
{
    if (column < 0 || column >= Count())
        return false;
    return *At(column) == kAbsent;
}

QList<QVariant> RowBlob::Values() const
{
    QList<QVariant> values;
    const int n = Count();
    values.reserve(n);
    for (int i = 0; i < n; ++i)
        values << Value(i);
    return values;
}

} // namespace kyx::db
