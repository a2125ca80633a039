#pragma once
// The errors of the dataset layer. Every failure names what it concerns (the table, and the field where there
// is one) so that a message shown to the clerk or written to a log says where it happened.
#include <QString>
#include <stdexcept>

namespace kyx::db
{

class DbError : public std::runtime_error
{
public:
    enum class Kind {
        General,
        Locked,        // another workstation holds a lock and the bounded wait ran out
        KeyViolation,  // a unique or primary key, or a NOT NULL column, refused the row
        MissingTable,  // the table (or view) does not exist
        MissingField,  // no field or column of that name
        Corrupt,       // the file is not a database or is damaged
        RecordDeleted, // the record is gone (deleted by another cursor or workstation)
        RecordChanged, // another cursor or workstation changed the fields being posted
        NotEditing,    // a field was set while the dataset was not in edit or insert state
        InvalidValue,  // a value that does not fit the field's type or range
        RequiredField, // a required field is empty at post
        InvalidOperation,
        FilterSyntax,
        UpdateFailed, // an update statement of cached updates did not touch exactly one row
    };

    DbError(Kind kind, const QString& message, const QString& table = {}, const QString& field = {});

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    QString table() const { return m_table; }
    QString field() const { return m_field; }

private:
    Kind m_kind;
    QString m_message;
    QString m_table;
    QString m_field;
};

// Typed errors for the cases callers handle on their own.
#define KYX_DB_ERROR_TYPE(Name, KindValue)                                                                             \
    class Name : public DbError                                                                                        \
    {                                                                                                                  \
    public:                                                                                                            \
        Name(const QString& message, const QString& table = {}, const QString& field = {})                             \
            : DbError(Kind::KindValue, message, table, field)                                                          \
        {                                                                                                              \
        }                                                                                                              \
    };
KYX_DB_ERROR_TYPE(LockError, Locked)
KYX_DB_ERROR_TYPE(KeyViolationError, KeyViolation)
KYX_DB_ERROR_TYPE(MissingTableError, MissingTable)
KYX_DB_ERROR_TYPE(MissingFieldError, MissingField)
KYX_DB_ERROR_TYPE(CorruptDatabaseError, Corrupt)
KYX_DB_ERROR_TYPE(RecordDeletedError, RecordDeleted)
KYX_DB_ERROR_TYPE(RecordChangedError, RecordChanged)
KYX_DB_ERROR_TYPE(NotEditingError, NotEditing)
KYX_DB_ERROR_TYPE(InvalidValueError, InvalidValue)
KYX_DB_ERROR_TYPE(RequiredFieldError, RequiredField)
KYX_DB_ERROR_TYPE(FilterSyntaxError, FilterSyntax)
KYX_DB_ERROR_TYPE(UpdateFailedError, UpdateFailed)
#undef KYX_DB_ERROR_TYPE

// Throws the DbError of kind InvalidOperation with the message.
[[noreturn]] void ThrowInvalidOperation(const QString& message, const QString& table = {});

} // namespace kyx::db
