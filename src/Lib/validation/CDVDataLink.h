#pragma once
// What the validation engine and its rule records need of a dataset and its fields.
// The dataset layer (platform/db) is bound through a thin adapter implementing these two
// interfaces; tests use in-memory fakes. Keeping the rules on this small surface is what
// lets the engine run without a database or a window.
#include <QString>
#include <QVariant>

class TCDV;

// The field types the rules distinguish (range checks and the memo/blob value rule).
enum class CDVFieldType { String, SmallInt, Integer, Word, Float, Currency, Date, DateTime, Time, Boolean, Memo, Blob, Other };

class ICDVDataField {
public:
    virtual ~ICDVDataField() = default;

    virtual QString FieldName() const = 0;
    virtual CDVFieldType DataType() const = 0;
    virtual bool IsNull() const = 0;
    // The typed value: QString, an integer, double, QDate, QDateTime, QTime or bool; money may be
    // given as its decimal text. Null when IsNull().
    virtual QVariant Value() const = 0;
    // The field's edit text as its get-text hook gives it (plain text of an enciphered field).
    virtual QString Text() const = 0;
    // Stores a text through the field's set-text hook; the empty text clears the field.
    virtual void SetText(const QString& text) = 0;
    // Stores a typed value; a null variant clears the field.
    virtual void SetValue(const QVariant& value) = 0;
    virtual void Clear() = 0;
    // Edit mask in the profiles' (original) syntax; empty for none.
    virtual QString EditMask() const = 0;
    virtual void SetEditMask(const QString& mask) = 0;
};

enum class CDVDataSetState { Inactive, Browse, Edit, Insert, Other };

class ICDVDataSet {
public:
    virtual ~ICDVDataSet() = default;

    virtual int FieldCount() const = 0;
    virtual ICDVDataField* Field(int index) const = 0;
    // Field by name, letter case ignored; nullptr when absent.
    virtual ICDVDataField* FindField(const QString& name) const = 0;

    virtual bool Active() const = 0;
    virtual void Open() = 0;
    virtual CDVDataSetState State() const = 0;
    // Puts the current record into edit mode.
    virtual void Edit() = 0;
    virtual bool HasCurrentRecord() const = 0;

    // A validation engine took this dataset as its table, or let it go. A dataset that drives its
    // engines (record passes after moves, field passes on changes) keeps its list here.
    virtual void CDVEngineAttached(TCDV* engine) { Q_UNUSED(engine) }
    virtual void CDVEngineDetached(TCDV* engine) { Q_UNUSED(engine) }
};

inline bool CDVIsMemoOrBlob(CDVFieldType type)
{
    return type == CDVFieldType::Memo || type == CDVFieldType::Blob;
}
