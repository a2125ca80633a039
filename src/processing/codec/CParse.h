#pragma once
// The host record codec. Every exchange with the state host carries one record text; TParse turns the values of
// a dataset row or a name=value list into that text and turns the answer text back into the same kind of
// target. Four constant layout tables, one per record type, decide what a record holds, in which order and how
// each value is written; the codec knows nothing of transactions.
//
// Record text: a run of sections, a section a run of fields, in table order. Each field's text is followed by
// "$". Before the next section every trailing "$" is removed and one "^" is written per section step. At the end
// trailing "$" then trailing "^" are removed and "%" closes the record. Values are not escaped, so a value that
// holds "$", "^" or "%" would shift or cut every field after it: such a record is refused (see BuildOutgoing).
#include "platform/text/Currency.h"
#include "processing/codec/RecordFields.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace kyx
{

// Chooses the layout of an exchange.
enum TRecordType : quint8 { rtTitle = 0, rtInquiry = 1, rtRecovery = 2, rtINVA = 3 };

// How one layout entry's value is written.
enum TConvertType : quint8 {
    ctNone = 0,
    ctBoolean = 1,
    ctDate = 2,
    ctInt = 3,
    ctCWT = 4,     // amount written in whole cents
    ctCNT = 5,     // amount written in whole units
    ctENC = 6,     // enciphered field, written as its clear text
    ctMsg = 7,     // host message text
    ctMemo = 8,    // whole value, never split or trimmed
    ctEncDate = 9, // a date kept in an enciphered text field
    ctConcat = 10, // one long value spread over several entries of FLen characters
};

// One layout entry.
struct TRec {
    quint8 SNum;       // section number, from 1
    quint8 FNum;       // field number within the section, from 1
    quint8 FLen;       // piece length of a ctConcat entry
    const char* FName; // field or list name; a comma-separated list of names is allowed
    TConvertType FType;
};

constexpr int TitleRecCount = 241;
constexpr int InquiryRecCount = 124;
constexpr int RecoveryRecCount = 33;
constexpr int INVARecCount = 34;
extern const TRec TitleRec[TitleRecCount];
extern const TRec InquiryRec[InquiryRecCount];
extern const TRec RecoveryRec[RecoveryRecCount];
extern const TRec INVARec[INVARecCount];

class TParse
{
public:
    // Receives the codec's messages for the clerk ("Field <x> is not found", "FieldName:...").
    using TNotifier = std::function<void(const QString&)>;

    TParse();

    void SetNotifier(TNotifier notifier) { m_notifier = std::move(notifier); }
    // The workstation's short date format (Qt notation, default "MM/dd/yyyy") and decimal separator (default
    // "."), used where a name=value list carries dates and amounts as display text.
    void SetShortDateFormat(const QString& format) { m_shortDateFormat = format; }
    void SetDecimalSeparator(QChar separator) { m_decimalSeparator = separator; }

    // The layout table of a record type (empty for an unknown type).
    static std::span<const TRec> Layout(TRecordType recType);

    // Builds the record text of source with the layout of recType. False, with the text empty and
    // RefusedField()/LastError() naming the field, when a value holds a record delimiter: "$", "^" or "%"
    // ("$" is allowed inside a memo section's value, but not at its end, where the build would strip it).
    bool VantrelBuildOutgoing(const IRecordFields& source, QString& text, TRecordType recType);
    bool BuildOutgoing(const IRecordFields& source, QString& text, std::span<const TRec> table);

    // Parses an answer text into target with the layout of recType. A dataset target must already be in edit
    // or insert state; the codec neither posts nor cancels. An error raised by the target passes to the caller.
    void VantrelParseIncoming(IRecordFields& target, const QString& text, TRecordType recType);
    void ParseIncoming(IRecordFields& target, const QString& text, std::span<const TRec> table);

    // One entry's value out of a source or into a target.
    QString ConvertOutgoing(const IRecordFields& source, const QString& entryName, TConvertType conversion,
                            int pieceLength);
    void ConvertIncoming(IRecordFields& target, const QString& entryName, const QString& fieldText,
                         TConvertType conversion);

    const QString& RefusedField() const { return m_refusedField; }
    const QString& LastError() const { return m_lastError; }
    // Messages shown to the clerk during the last build or parse.
    const QStringList& Messages() const { return m_messages; }

    // Value formatters of the host's text forms.
    static QString FormatOutDate(const QDate& date);  // "yyyymmdd"; the zero date (no date) gives ""
    static QDate FormatInDate(const QString& text);   // "yymmdd" or "yyyymmdd"; anything else: no date
    static QString FormatOutInt(qint64 value);        // positive: digits; else ""
    static qint64 FormatInInt(const QString& text);   // 0 when not an integer
    static QString FormatOutCWT(Currency amount);     // positive: whole cents, ties to even; else ""
    static Currency FormatInCWT(const QString& text); // cents / 100; 0 when not an integer
    static QString FormatOutCNT(Currency amount);     // positive: whole units, ties to even; else ""
    static Currency FormatInCNT(const QString& text); // whole units; 0 when not an integer
    static QString FormatOutBool(bool value);         // "Y" / "N"
    static std::optional<QString> FormatOutEncryptedDate(const QString& text); // nullopt: no date
    static QString FormatInEncryptedDate(const QString& text);
    static QString ConvertSpecialChars(const QString& text);

private:
    struct Piece {
        QString text;
        bool failed = false;
        QString failure;
        static Piece Ok(const QString& text) { return Piece{text, false, {}}; }
        static Piece Bad(const QString& failure) { return Piece{{}, true, failure}; }
    };

    QString ConvertOutgoingAt(const IRecordFields& source, const QString& entryName, int slot, TConvertType conversion,
                              int pieceLength);
    void ConvertIncomingAt(IRecordFields& target, const QString& entryName, int slot, const QString& fieldText,
                           TConvertType conversion);
    // The slots of a layout's entries in one set of fields, kept between records (Unresolved: not asked yet).
    static constexpr int Unresolved = -2;
    struct SlotCache {
        quint64 owner = 0;
        const TRec* table = nullptr;
        std::vector<int> entrySlots;
    };
    int* SlotCacheFor(const IRecordFields& fields, std::span<const TRec> table);
    static int SlotOfEntry(const IRecordFields& fields, const TRec& entry, const QString& name);
    static int CachedSlot(int* cache, size_t i, const IRecordFields& fields, const TRec& entry, const QString& name);
    QString ConvertSingleOutgoing(const IRecordFields& source, const QString& entryName, int slot,
                                  TConvertType conversion, int pieceLength);
    QString GatherOutgoing(const IRecordFields& source, const QString& entryName, TConvertType conversion,
                           int pieceLength);
    Piece ConvertOne(const IRecordFields& source, const QString& name, int slot, TConvertType conversion,
                     int pieceLength);
    Piece OutgoingDate(const QString& value, TFieldKind kind) const;
    static Piece OutgoingInt(const QString& value);
    Piece OutgoingAmount(const QString& value, TFieldKind kind, TConvertType conversion) const;
    static Piece OutgoingEncDate(const QString& value);
    QString ConcatPiece(const IRecordFields& source, const QString& name, int pieceLength);
    std::optional<QDate> ReadDisplayDate(const QString& text) const;
    bool DisplayDateOrder(int (&order)[3]) const;
    static bool ReadDigitRuns(const QString& text, int (&values)[3], int (&widths)[3]);
    static QDate ReadStoredDate(QStringView text); // as QDate::fromString(text, Qt::ISODate)
    std::optional<Currency> ReadAmount(const QString& text) const;
    QString AmountText(Currency amount) const;
    void StoreTyped(IRecordFields& target, const QString& name, int slot, const QString& value,
                    TConvertType conversion);
    void StoreListValue(IRecordFields& target, const QString& name, int slot, QString value, TConvertType conversion);
    QString ListDisplayText(const QString& value, TConvertType conversion) const;
    void GatherConcat(const QString& name, const QString& piece);
    static bool IsTyped(TFieldKind kind);
    void StoreCanonical(IRecordFields& target, const QString& name, int slot, const QString& value,
                        TConvertType conversion, TFieldKind kind);
    bool CheckDelimiters(const QString& name, const QString& value, bool memoSection);
    static bool IsMemoEntry(const IRecordFields& fields, const QString& name);
    static std::vector<bool> MemoSections(const IRecordFields& fields, std::span<const TRec> table);
    void WriteBackConcat(IRecordFields& target);
    void Notify(const QString& message);
    qsizetype ConcatIndex(const QString& name) const;

    TNotifier m_notifier;
    QString m_shortDateFormat = QStringLiteral("MM/dd/yyyy");
    QChar m_decimalSeparator = QLatin1Char('.');
    QList<QPair<QString, QString>> FConcatList; // name -> remainder (ctConcat)
    QString m_refusedField;
    QString m_lastError;
    QStringList m_messages;
    SlotCache m_slotCaches[2]; // a build's source and a parse's target
    size_t m_nextSlotCache = 0;
};

} // namespace kyx
