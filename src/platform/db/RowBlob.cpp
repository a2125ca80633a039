#include "platform/db/RowBlob.h"

#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace kyx::db
{
namespace
{

enum Tag : char { kNull = 0, kInteger = 1, kReal = 2, kText = 3, kBytes = 4, kAbsent = 5 };

template <typename T> void Put(QByteArray& data, const T& value)
{
    data.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T> T Get(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void PutBytes(QByteArray& data, Tag tag, const char* bytes, quint32 length)
{
    data.append(char(tag));
    Put(data, length);
    data.append(bytes, length);
}

void SetOffset(QByteArray& data, int column, quint32 offset)
{
    std::memcpy(data.data() + sizeof(quint32) * (1 + column), &offset, sizeof offset);
}

QByteArray Header(int count, qsizetype reserve)
{
    QByteArray data;
    data.reserve(reserve);
    data.resize(qsizetype(sizeof(quint32)) * (1 + count));
    const quint32 n = quint32(count);
    std::memcpy(data.data(), &n, sizeof n);
    return data;
}

} // namespace

RowBlob RowBlob::FromStatement(sqlite3_stmt* statement, const std::vector<int>& columnOf)
{
    const int count = int(columnOf.size());
    // One call per column into the statement (the value API needs no lock and copies nothing), then the size
    // of the whole record, so that it is copied with a single allocation.
    thread_local std::vector<sqlite3_value*> values;
    values.resize(std::size_t(count));
    qsizetype size = qsizetype(sizeof(quint32)) * (1 + count);
    for (int i = 0; i < count; ++i) {
        if (columnOf[std::size_t(i)] < 0) {
            values[std::size_t(i)] = nullptr;
            size += 1;
            continue;
        }
        sqlite3_value* v = sqlite3_column_value(statement, columnOf[std::size_t(i)]);
        values[std::size_t(i)] = v;
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            size += 1 + 8;
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            sqlite3_value_blob(v); // the bytes as stored, without a terminator copy
            size += 1 + qsizetype(sizeof(quint32)) + sqlite3_value_bytes(v);
            break;
        default:
            size += 1;
        }
    }
    RowBlob row;
    row.m_data.resize(size);
    char* const base = row.m_data.data();
    const quint32 n = quint32(count);
    std::memcpy(base, &n, sizeof n);
    char* at = base + sizeof(quint32) * (1 + count);
    for (int i = 0; i < count; ++i) {
        sqlite3_value* v = values[std::size_t(i)];
        const quint32 offset = quint32(at - base);
        std::memcpy(base + sizeof(quint32) * (1 + i), &offset, sizeof offset);
        const int type = v ? sqlite3_value_type(v) : -1;
        if (type == -1) {
            *at++ = kAbsent;
        } else if (type == SQLITE_INTEGER) {
            *at++ = kInteger;
            const qint64 x = sqlite3_value_int64(v);
            std::memcpy(at, &x, sizeof x);
            at += sizeof x;
        } else if (type == SQLITE_FLOAT) {
            *at++ = kReal;
            const double x = sqlite3_value_double(v);
            std::memcpy(at, &x, sizeof x);
            at += sizeof x;
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            *at++ = type == SQLITE_TEXT ? kText : kBytes;
            const void* bytes = sqlite3_value_blob(v);
            const quint32 length = quint32(sqlite3_value_bytes(v));
            std::memcpy(at, &length, sizeof length);
            at += sizeof length;
            if (length > 0)
                std::memcpy(at, bytes, length);
            at += length;
        } else {
            *at++ = kNull;
        }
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

RowBlob RowBlob::FromValues(const QList<QVariant>& values)
{
    RowBlob row;
    const int count = int(values.size());
    row.m_data = Header(count, 16 * count + 64);
    QByteArray& data = row.m_data;
    for (int i = 0; i < count; ++i) {
        SetOffset(data, i, quint32(data.size()));
        const QVariant& v = values[i];
        if (v.isNull() || !v.isValid()) {
            data.append(char(kNull));
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            data.append(char(kInteger));
            Put(data, qint64(v.toLongLong()));
            break;
        case QMetaType::Double:
            data.append(char(kReal));
            Put(data, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            PutBytes(data, kBytes, bytes.constData(), quint32(bytes.size()));
            break;
        }
        default: {
            const QByteArray text = v.toString().toUtf8();
            PutBytes(data, kText, text.constData(), quint32(text.size()));
        }
        }
    }
    return row;
}

int RowBlob::Count() const
{
    return m_data.isEmpty() ? 0 : int(Get<quint32>(m_data.constData()));
}

QVariant RowBlob::Value(int column) const
{
    if (column < 0 || column >= Count())
        return {};
    const char* base = m_data.constData();
    const char* at = base + Get<quint32>(base + sizeof(quint32) * (1 + column));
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
    const char* base = m_data.constData();
    const char tag = *(base + Get<quint32>(base + sizeof(quint32) * (1 + column)));
    return tag == kNull || tag == kAbsent;
}

bool RowBlob::IsAbsent(int column) const
{
    if (column < 0 || column >= Count())
        return false;
    const char* base = m_data.constData();
    return *(base + Get<quint32>(base + sizeof(quint32) * (1 + column))) == kAbsent;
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
