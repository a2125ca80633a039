#pragma once
// One record's stored values packed into a single byte array: a table of offsets, then for each column a type
// byte and its bytes. Copying a record out of a statement costs one allocation however many columns it has, and
// a value is decoded only when it is read, so walking a wide table stays cheap.
#include <QByteArray>
#include <QList>
#include <QVariant>
#include <vector>

struct sqlite3_stmt;

namespace kyx::db
{

class Statement;

class RowBlob
{
public:
    RowBlob() = default;

    // The columns firstColumn .. firstColumn+count-1 of the statement's current row.
    static RowBlob FromStatement(sqlite3_stmt* statement, int firstColumn, int count);
    // A record of columnOf.size() columns: column i is the statement's column columnOf[i], or absent when that
    // is -1 (a column the reader did not ask for; see IsAbsent).
    static RowBlob FromStatement(sqlite3_stmt* statement, const std::vector<int>& columnOf);
    // The same, with the columns worked out once for the many rows of one statement.
    class Layout
    {
    public:
        explicit Layout(const std::vector<int>& columnOf);
        int Count() const { return m_count; }
        const std::vector<quint32>& Present() const { return m_present; }
        const std::vector<int>& Sources() const { return m_source; }

    private:
        friend class RowBlob;
        int m_count = 0;
        std::vector<quint32> m_present; // record columns that are read, in order
        std::vector<int> m_source;      // the statement column of each
    };
    static RowBlob FromStatement(sqlite3_stmt* statement, const Layout& layout);
    // The same from a statement of any engine (the SQLite ones copy straight out of SQLite).
    static RowBlob FromStatement(const Statement& statement, int firstColumn, int count);
    static RowBlob FromStatement(const Statement& statement, const std::vector<int>& columnOf);
    static RowBlob FromStatement(const Statement& statement, const Layout& layout);
    // Stored values (null, integers, doubles, text, bytes); other types are kept as their text.
    static RowBlob FromValues(const QList<QVariant>& values);

    // Builds a record column by column, in order: each call is the next column.
    class Writer
    {
    public:
        // reserve: room for the values' bytes, so that a record whose size is known is made in one allocation.
        Writer(int count, qsizetype reserve);
        void Absent();
        void Null();
        void Integer(qint64 value);
        void Real(double value);
        void Text(const char* utf8, quint32 length);
        // Room for text of length bytes, which the caller fills.
        char* Text(quint32 length);
        void Bytes(const char* bytes, quint32 length);
        // A stored value of any type, as FromValues keeps it.
        void Value(const QVariant& value);
        RowBlob Finish();

    private:
        char* Room(qsizetype bytes);
        char* Next(char tag, qsizetype bytes);
        char* Sized(char tag, quint32 length);

        QByteArray m_data;
        char* m_base = nullptr;
        char* m_at = nullptr;
        char* m_end = nullptr;
        int m_column = 0;
    };
    // A statement of an engine that copies its current row into a record without making a QVariant of each value
    // (a list's first page of a wide table is some sixty thousand values).
    class DirectSource
    {
    public:
        virtual ~DirectSource() = default;
        // The record the layout asks for, with the values Column would give.
        virtual RowBlob Row(const Layout& layout) const = 0;
    };

    bool IsEmpty() const { return m_data.isEmpty(); }
    int Count() const;
    // The stored value of a column: null, qlonglong, double, QString or QByteArray. Null past the last column.
    QVariant Value(int column) const;
    bool IsNull(int column) const; // also true for an absent column
    bool IsAbsent(int column) const;
    QList<QVariant> Values() const;
    bool operator==(const RowBlob& other) const { return m_data == other.m_data; }
    // The record as bytes, and back (to keep it outside memory).
    const QByteArray& Bytes() const { return m_data; }
    static RowBlob FromBytes(const QByteArray& bytes)
    {
        RowBlob row;
        row.m_data = bytes;
        return row;
    }

private:
    const char* At(int column) const;

    QByteArray m_data;
};

} // namespace kyx::db
