#include "processing/codec/CParse.h"

#include <algorithm>
#include <cstring>

namespace kyx
{
namespace
{

const QLatin1Char Dollar('$');
const QLatin1Char Caret('^');
const QLatin1Char Percent('%');
constexpr qsizetype VantrelRecordReserve = 4096; // a full registration record fits

// A character that separates fields, sections or records.
inline bool isDelimiter(char16_t c)
{
    return c == u'$' || c == u'%' || c == u'^';
}

// Removes every trailing occurrence of c.
void stripTrailing(QString& text, QChar c)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == c)
        --n;
    text.truncate(n);
}

// The platform's trim: blanks and control characters at both ends.
QString trimControl(const QString& text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && text[first].unicode() <= ' ')
        ++first;
    while (last > first && text[last - 1].unicode() <= ' ')
        --last;
    if (first == 0 && last == text.size())
        return text;
    return text.mid(first, last - first);
}

// Appends value in decimal digits, at least width of them.
void appendNumber(QString& out, int value, int width)
{
    char16_t digits[12];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 12);
    while (n < width && n < 12)
        digits[n++] = u'0';
    std::reverse(digits, digits + n);
    out.append(reinterpret_cast<const QChar*>(digits), n);
}

// A date in a short date format made of M, MM, d, dd, yy, yyyy and separators (Qt notation).
QString formatShortDate(const QDate& date, const QString& format)
{
    QString out;
    out.reserve(format.size());
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype n = 1;
        while (i + n < format.size() && format[i + n] == c)
            ++n;
        if (c == QLatin1Char('M') && n <= 2)
            appendNumber(out, date.month(), int(n));
        else if (c == QLatin1Char('d') && n <= 2)
            appendNumber(out, date.day(), int(n));
        else if (c == QLatin1Char('y') && n == 2)
            appendNumber(out, date.year() % 100, 2);
        else if (c == QLatin1Char('y') && n == 4 && date.year() > 0)
            appendNumber(out, date.year(), 4);
        else if (c.isLetter())
            return date.toString(format); // a format beyond the short forms
        else
            out += QString(n, c);
        i += n;
    }
    return out;
}

// A date as "yyyy-MM-dd" (QDate::toString(Qt::ISODate) for the years 1-9999 of host dates, without its
// general formatting machinery).
QString isoDate(const QDate& date)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day); // one calendar conversion rather than three
    if (!date.isValid() || year < 1 || year > 9999)
        return date.toString(Qt::ISODate);
    QString out;
    out.reserve(10);
    appendNumber(out, year, 4);
    out += QLatin1Char('-');
    appendNumber(out, month, 2);
    out += QLatin1Char('-');
    appendNumber(out, day, 2);
    return out;
}

QList<QString> namesOf(std::span<const TRec> table)
{
    QList<QString> names;
    names.reserve(table.size());
    for (const TRec& e : table)
        names.append(QString::fromLatin1(e.FName));
    return names;
}

// The entry names of the four layouts as texts, made once; nullptr for any other table.
const QString* layoutNames(std::span<const TRec> table)
{
    static const QList<QString> title = namesOf({TitleRec, TitleRecCount});
    static const QList<QString> inquiry = namesOf({InquiryRec, InquiryRecCount});
    static const QList<QString> recovery = namesOf({RecoveryRec, RecoveryRecCount});
    static const QList<QString> inva = namesOf({INVARec, INVARecCount});
    if (table.data() == TitleRec && table.size() == TitleRecCount)
        return title.constData();
    if (table.data() == InquiryRec && table.size() == InquiryRecCount)
        return inquiry.constData();
    if (table.data() == RecoveryRec && table.size() == RecoveryRecCount)
        return recovery.constData();
    if (table.data() == INVARec && table.size() == INVARecCount)
        return inva.constData();
    return nullptr;
}

// The name of entry i, without copying it when the layout's names are made once; spare holds a name made now.
const QString& nameOf(const QString* names, std::span<const TRec> table, size_t i, QString& spare)
{
    if (names)
        return names[i];
    spare = QString::fromLatin1(table[i].FName);
    return spare;
}

QStringList entryNames(const QString& entryName)
{
    if (!entryName.contains(QLatin1Char(',')))
        return {entryName};
    QStringList names = entryName.split(QLatin1Char(','));
    for (QString& n : names)
        n = n.trimmed();
    return names;
}

// A comma-separated value list; double quotes group.
QStringList splitCommaValues(const QString& text)
{
    QStringList values;
    QString current;
    bool quoted = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(',') && !quoted) {
            values.append(current);
            current.clear();
        } else
            current += c;
    }
    values.append(current);
    return values;
}

} // namespace

TParse::TParse() = default;

std::span<const TRec> TParse::Layout(TRecordType recType)
{
    switch (recType) {
    case rtTitle:
        return {TitleRec, TitleRecCount};
    case rtInquiry:
        return {InquiryRec, InquiryRecCount};
    case rtRecovery:
        return {RecoveryRec, RecoveryRecCount};
    case rtINVA:
        return {INVARec, INVARecCount};
    }
    return {};
}

void TParse::Notify(const QString& message)
{
    m_messages.append(message);
    if (m_notifier)
        m_notifier(message);
}

bool TParse::IsMemoEntry(const IRecordFields& fields, const QString& name)
{
    if (fields.isList())
        return name.compare(QLatin1String("Section9"), Qt::CaseInsensitive) == 0;
    return fields.hasField(name) && fields.kind(name) == TFieldKind::Memo;
}

// Whether each section of the table is a memo section (its first entry names a memo), asked once per build or
// parse rather than at every section step; index = section number.
std::vector<bool> TParse::MemoSections(const IRecordFields& fields, std::span<const TRec> table)
{
    const QString* names = layoutNames(table);
    std::vector<bool> memo(2, false), seen(2, false);
    for (size_t i = 0; i < table.size(); ++i) {
        const size_t section = table[i].SNum;
        if (section >= memo.size()) {
            memo.resize(section + 1, false);
            seen.resize(section + 1, false);
        }
        if (seen[section])
            continue; // not the section's first entry
        seen[section] = true;
        QString spare;
        memo[section] = IsMemoEntry(fields, nameOf(names, table, i, spare));
    }
    return memo;
}

// The slot of a single-name entry, used for every question about it. Entries of several names go by the names.
int TParse::SlotOfEntry(const IRecordFields& fields, const TRec& entry, const QString& name)
{
    if (name.isEmpty() || std::strchr(entry.FName, ',') != nullptr)
        return IRecordFields::NoSlot;
    return fields.slotOf(name);
}

// The kept slots of the fields for one of the four layouts (whose tables live as long as the program), so that a
// name is looked up once per set of fields rather than once per record; nullptr for any other table, whose slots
// are looked up as each entry comes up.
int* TParse::SlotCacheFor(const IRecordFields& fields, std::span<const TRec> table)
{
    if (layoutNames(table) == nullptr)
        return nullptr;
    for (SlotCache& c : m_slotCaches) {
        if (c.owner == fields.instanceId() && c.table == table.data())
            return c.entrySlots.data();
    }
    SlotCache& c = m_slotCaches[m_nextSlotCache];
    m_nextSlotCache = (m_nextSlotCache + 1) % std::size(m_slotCaches);
    c.owner = fields.instanceId();
    c.table = table.data();
    c.entrySlots.assign(table.size(), Unresolved);
    return c.entrySlots.data();
}

int TParse::CachedSlot(int* cache, size_t i, const IRecordFields& fields, const TRec& entry, const QString& name)
{
    if (cache == nullptr)
        return SlotOfEntry(fields, entry, name);
    if (cache[i] == Unresolved)
        cache[i] = SlotOfEntry(fields, entry, name);
    return cache[i];
}

// ---- building ----

bool TParse::VantrelBuildOutgoing(const IRecordFields& source, QString& text, TRecordType recType)
{
    const auto table = Layout(recType);
    if (table.empty())
        return true; // not a record type: the text stays as it was
    return BuildOutgoing(source, text, table);
}

bool TParse::CheckDelimiters(const QString& name, const QString& value, bool memoSection)
{
    QChar found;
    const QChar* chars = value.constData();
    const qsizetype size = value.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i].unicode();
        if (c == u'^' || c == u'%' || (c == u'$' && (!memoSection || i == size - 1))) {
            found = QChar(c);
            break;
        }
    }
    if (found.isNull())
        return true;
    m_refusedField = name;
    m_lastError = QStringLiteral("The value of field %1 holds the character \"%2\", which separates the "
                                 "fields of a host record. The record was not sent.")
                      .arg(name, found);
    return false;
}

bool TParse::BuildOutgoing(const IRecordFields& source, QString& text, std::span<const TRec> table)
{
    FConcatList.clear();
    m_messages.clear();
    m_refusedField.clear();
    m_lastError.clear();
    text.clear();
    text.reserve(VantrelRecordReserve);
    int section = 1;
    const std::vector<bool> memoSection = MemoSections(source, table);
    bool memo = memoSection[1];
    const QString* names = layoutNames(table);
    int* const slotCache = SlotCacheFor(source, table);
    QString spare;
    for (size_t i = 0; i < table.size(); ++i) {
        const TRec& e = table[i];
        if (e.SNum != section) {
            stripTrailing(text, Dollar);
            while (section < e.SNum) {
                text += Caret;
                ++section;
            }
            memo = memoSection[size_t(section)];
        }
        const QString& name = nameOf(names, table, i, spare);
        const QString value =
            ConvertOutgoingAt(source, name, CachedSlot(slotCache, i, source, e, name), e.FType, e.FLen);
        if (!CheckDelimiters(name, value, memo)) {
            text.clear();
            return false;
        }
        text += value;
        text += Dollar;
    }
    stripTrailing(text, Dollar);
    stripTrailing(text, Caret);
    text += Percent;
    return true;
}

QString TParse::ConvertOutgoing(const IRecordFields& source, const QString& entryName, TConvertType conversion,
                                int pieceLength)
{
    return ConvertOutgoingAt(source, entryName, IRecordFields::NoSlot, conversion, pieceLength);
}

// ConvertOutgoing() with the slot of a single-name entry (NoSlot: by its name).
QString TParse::ConvertOutgoingAt(const IRecordFields& source, const QString& entryName, int slot,
                                  TConvertType conversion, int pieceLength)
{
    if (entryName.isEmpty())
        return {};
    if (conversion == ctMemo) {
        if (!source.isList() && !source.hasFieldAt(slot, entryName)) {
            Notify(QStringLiteral("Field <%1> is not found").arg(entryName));
            return {};
        }
        return source.textAt(slot, entryName);
    }
    if (slot != IRecordFields::NoSlot || !entryName.contains(QLatin1Char(',')))
        return ConvertSingleOutgoing(source, entryName, slot, conversion, pieceLength);
    return GatherOutgoing(source, entryName, conversion, pieceLength);
}

// One name: its converted value (the blank after it would be trimmed away).
QString TParse::ConvertSingleOutgoing(const IRecordFields& source, const QString& entryName, int slot,
                                      TConvertType conversion, int pieceLength)
{
    if (!source.isList() && !source.hasFieldAt(slot, entryName)) {
        Notify(QStringLiteral("Field <%1> is not found").arg(entryName));
        return {};
    }
    const Piece piece = ConvertOne(source, entryName, slot, conversion, pieceLength);
    if (piece.failed) {
        Notify(QStringLiteral("FieldName:%1; FieldText:\r%2").arg(entryName, piece.failure));
        return {};
    }
    return trimControl(piece.text);
}

// Several names in one entry: their values joined by blanks (a dataset's enciphered values without them); a
// missing name or a value that does not convert is reported and left out, as is an empty value of a list.
QString TParse::GatherOutgoing(const IRecordFields& source, const QString& entryName, TConvertType conversion,
                               int pieceLength)
{
    QString gathered;
    for (const QString& name : entryNames(entryName)) {
        if (!source.isList() && !source.hasField(name)) {
            Notify(QStringLiteral("Field <%1> is not found").arg(name));
            continue;
        }
        const Piece piece = ConvertOne(source, name, IRecordFields::NoSlot, conversion, pieceLength);
        if (piece.failed) {
            Notify(QStringLiteral("FieldName:%1; FieldText:%2\r%3").arg(entryName, gathered, piece.failure));
            continue;
        }
        if (source.isList() && piece.text.isEmpty())
            continue;
        gathered += piece.text;
        if (!(conversion == ctENC && !source.isList()))
            gathered += QLatin1Char(' ');
    }
    return trimControl(gathered);
}

TParse::Piece TParse::ConvertOne(const IRecordFields& source, const QString& name, int slot, TConvertType conversion,
                                 int pieceLength)
{
    // A list copied from a row holds its typed values in their canonical texts, as the row does.
    const TFieldKind kind = source.kindAt(slot, name);
    if (conversion == ctConcat)
        return Piece::Ok(ConcatPiece(source, name, pieceLength));
    const QString value = (conversion == ctENC || conversion == ctEncDate) ? source.editTextAt(slot, name)
                                                                           : source.textAt(slot, name);
    switch (conversion) {
    case ctBoolean:
        if (source.isList())
            return Piece::Ok(value);
        return Piece::Ok(FormatOutBool(value == QLatin1String("1") ||
                                       value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0));
    case ctDate:
        return OutgoingDate(value, kind);
    case ctInt:
        return OutgoingInt(value);
    case ctCWT:
    case ctCNT:
        return OutgoingAmount(value, kind, conversion);
    case ctEncDate:
        return OutgoingEncDate(value);
    default: // text, message, memo and enciphered text go as they are
        return Piece::Ok(value);
    }
}

// A row's date column holds its stored form; a list's value is display text in the workstation's format.
TParse::Piece TParse::OutgoingDate(const QString& value, TFieldKind kind) const
{
    if (value.isEmpty())
        return Piece::Ok({});
    const auto date = kind == TFieldKind::Date ? std::optional<QDate>(ReadStoredDate(QStringView(value).left(10)))
                                               : ReadDisplayDate(value);
    if (!date || !date->isValid())
        return Piece::Bad(QStringLiteral("'%1' is not a valid date").arg(value));
    return Piece::Ok(FormatOutDate(*date));
}

TParse::Piece TParse::OutgoingInt(const QString& value)
{
    if (value.isEmpty())
        return Piece::Ok({});
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok);
    if (!ok)
        return Piece::Bad(QStringLiteral("'%1' is not a valid integer value").arg(value));
    return Piece::Ok(FormatOutInt(n));
}

// A row's money column holds its stored form; a list's value uses the workstation's decimal separator.
TParse::Piece TParse::OutgoingAmount(const QString& value, TFieldKind kind, TConvertType conversion) const
{
    if (value.isEmpty())
        return Piece::Ok({});
    const auto amount = kind == TFieldKind::Money ? Currency::fromString(value.trimmed()) : ReadAmount(value);
    if (!amount)
        return Piece::Bad(QStringLiteral("'%1' is not a valid floating point value").arg(value));
    return Piece::Ok(conversion == ctCWT ? FormatOutCWT(*amount) : FormatOutCNT(*amount));
}

TParse::Piece TParse::OutgoingEncDate(const QString& value)
{
    const auto text = FormatOutEncryptedDate(value);
    if (!text)
        return Piece::Bad(QStringLiteral("'%1' is not a valid date").arg(value));
    return Piece::Ok(*text);
}

qsizetype TParse::ConcatIndex(const QString& name) const
{
    for (qsizetype i = 0; i < FConcatList.size(); ++i) {
        if (FConcatList[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A long value spread over the entries of one name, FLen characters each. In the dataset form a used-up rest is
// marked "*" and later entries write nothing; in the list form it is dropped, so a later entry starts over.
QString TParse::ConcatPiece(const IRecordFields& source, const QString& name, int pieceLength)
{
    const qsizetype i = ConcatIndex(name);
    QString rest;
    if (i < 0) {
        rest = source.text(name);
        rest.replace(QLatin1Char(' '), QLatin1Char('_'));
    } else {
        rest = FConcatList[i].second;
        if (rest == QLatin1String("*"))
            return {};
    }
    const QString piece = rest.left(pieceLength);
    rest = rest.mid(pieceLength);
    const bool usedUp = rest.isEmpty();
    if (usedUp && source.isList()) {
        if (i >= 0)
            FConcatList.removeAt(i);
    } else {
        const QString kept = usedUp ? QStringLiteral("*") : rest;
        if (i >= 0)
            FConcatList[i].second = kept;
        else
            FConcatList.append({name, kept});
    }
    return piece;
}

// ---- parsing ----

void TParse::VantrelParseIncoming(IRecordFields& target, const QString& text, TRecordType recType)
{
    const auto table = Layout(recType);
    if (!table.empty())
        ParseIncoming(target, text, table);
}

namespace
{

// Where the scan of an incoming record stands: the next character, and the section and field it is in.
struct TIncomingScan {
    qsizetype pos = 0;
    int section = 1, field = 1;
    bool memo = false;
};

// Scans on to the end of the next field with a text; false when the record holds no more. The field's text runs
// from start to scan.pos.
bool nextIncomingField(const QChar* chars, qsizetype last, const std::vector<bool>& memoSection, TIncomingScan& scan,
                       qsizetype& start)
{
    start = scan.pos;
    bool pending = false;
    for (; scan.pos < last; ++scan.pos) {
        const QChar c = chars[scan.pos];
        if (c == Percent)
            break;
        if (c == Caret) {
            if (pending)
                break;
            ++scan.section;
            scan.field = 1;
            start = scan.pos + 1;
            scan.memo = size_t(scan.section) < memoSection.size() && memoSection[size_t(scan.section)];
        } else if (c == Dollar && !scan.memo) {
            if (pending)
                break;
            ++scan.field;
            start = scan.pos + 1;
            pending = true;
        } else {
            // The rest of an ordinary run at once: only a delimiter needs a look ("$" even in a memo section,
            // where the step above takes it as text).
            pending = true;
            while (scan.pos + 1 < last && !isDelimiter(chars[scan.pos + 1].unicode()))
                ++scan.pos;
        }
    }
    return pending;
}

// The layout entry of a section and field, or the nearest one before it, searched on from cursor (the fields of a
// record come in the layout's order).
size_t layoutEntryAt(std::span<const TRec> table, size_t cursor, int section, int field)
{
    while (cursor + 1 < table.size() && table[cursor].SNum < section)
        ++cursor;
    while (cursor + 1 < table.size() && table[cursor].SNum == section && table[cursor].FNum < field)
        ++cursor;
    return cursor;
}

} // namespace

void TParse::ParseIncoming(IRecordFields& target, const QString& text, std::span<const TRec> table)
{
    FConcatList.clear();
    m_messages.clear();
    const QString* names = layoutNames(table);
    const std::vector<bool> memoSection = MemoSections(target, table);
    int* const slotCache = SlotCacheFor(target, table);
    const QChar* chars = text.constData();
    const qsizetype last = text.size() - 1; // the last character (normally "%") is never read
    TIncomingScan scan;
    size_t cursor = 0;
    qsizetype start = 0;
    QString fieldText, spare;
    while (nextIncomingField(chars, last, memoSection, scan, start)) {
        cursor = layoutEntryAt(table, cursor, scan.section, scan.field);
        const TRec& e = table[cursor];
        if (e.SNum != scan.section || e.FNum != scan.field)
            continue;
        // One buffer for every field text, reused while no target keeps a copy of the previous one.
        if (fieldText.isDetached()) {
            fieldText.truncate(0);
            fieldText.append(chars + start, scan.pos - start);
        } else {
            fieldText = QString(chars + start, scan.pos - start);
        }
        const QString& name = nameOf(names, table, cursor, spare);
        ConvertIncomingAt(target, name, CachedSlot(slotCache, cursor, target, e, name), fieldText, e.FType);
    }
    WriteBackConcat(target);
}

void TParse::WriteBackConcat(IRecordFields& target)
{
    for (const auto& [name, accumulated] : FConcatList) {
        QString value = accumulated;
        value.replace(QLatin1Char('_'), QLatin1Char(' '));
        if (target.text(name) != value)
            target.setText(name, value);
    }
}

void TParse::ConvertIncoming(IRecordFields& target, const QString& entryName, const QString& fieldText,
                             TConvertType conversion)
{
    ConvertIncomingAt(target, entryName, IRecordFields::NoSlot, fieldText, conversion);
}

// ConvertIncoming() with the slot of a single-name entry (NoSlot: by its name).
void TParse::ConvertIncomingAt(IRecordFields& target, const QString& entryName, int slot, const QString& fieldText,
                               TConvertType conversion)
{
    if (entryName.isEmpty())
        return;
    if (!target.isList()) {
        if (!target.hasFieldAt(slot, entryName))
            return;
        if (fieldText.isEmpty())
            target.setTextAt(slot, entryName, QString());
        else
            StoreTyped(target, entryName, slot, fieldText, conversion);
        return;
    }
    if (conversion == ctMemo) {
        target.setTextAt(slot, entryName, fieldText);
        return;
    }
    if (slot != IRecordFields::NoSlot || !entryName.contains(QLatin1Char(','))) {
        StoreListValue(target, entryName, slot, fieldText, conversion);
        return;
    }
    const QStringList names = entryNames(entryName);
    const QStringList values = splitCommaValues(fieldText);
    for (qsizetype i = 0; i < names.size(); ++i)
        StoreListValue(target, names[i], IRecordFields::NoSlot, values.value(i), conversion);
}

// Dataset form: a non-empty text into a field, in the field's canonical text.
void TParse::StoreTyped(IRecordFields& target, const QString& name, int slot, const QString& value,
                        TConvertType conversion)
{
    const TFieldKind kind = target.kindAt(slot, name);
    switch (conversion) {
    case ctDate: {
        // The host's zero date is stored as no date.
        const QDate date = FormatInDate(value);
        if (!date.isValid())
            target.setTextAt(slot, name, QString());
        else
            target.setTextAt(slot, name, kind == TFieldKind::Date ? isoDate(date)
                                                          : formatShortDate(date, m_shortDateFormat));
        return;
    }
    case ctInt:
        target.setTextAt(slot, name, QString::number(FormatInInt(value)));
        return;
    case ctCWT:
        target.setTextAt(slot, name, FormatInCWT(value).toString());
        return;
    case ctCNT:
        target.setTextAt(slot, name, FormatInCNT(value).toString());
        return;
    case ctENC:
        if (target.editTextAt(slot, name) != value)
            target.setEditTextAt(slot, name, value);
        return;
    case ctEncDate: {
        const QString date = FormatInEncryptedDate(value);
        if (target.editTextAt(slot, name) != date)
            target.setEditTextAt(slot, name, date);
        return;
    }
    default:
        target.setTextAt(slot, name, value);
    }
}

bool TParse::IsTyped(TFieldKind kind)
{
    return kind == TFieldKind::Date || kind == TFieldKind::Money || kind == TFieldKind::Integer;
}

// List form, a name that stands for a typed column of a row: its canonical text, as the dataset form stores it
// (an empty text clears it; a value that makes no date or number is no value).
void TParse::StoreCanonical(IRecordFields& target, const QString& name, int slot, const QString& value,
                            TConvertType conversion, TFieldKind kind)
{
    QString canonical;
    if (!value.isEmpty()) {
        if (conversion == ctDate) {
            if (const QDate date = FormatInDate(value); date.isValid())
                canonical = kind == TFieldKind::Date ? isoDate(date) : formatShortDate(date, m_shortDateFormat);
        } else if (conversion == ctCWT) {
            canonical = FormatInCWT(value).toString();
        } else if (conversion == ctCNT) {
            canonical = FormatInCNT(value).toString();
        } else if (conversion == ctInt) {
            canonical = QString::number(FormatInInt(value));
        } else {
            canonical = value;
        }
    }
    target.setTextAt(slot, name, canonical);
}

// List form: one name's value; an empty result removes the name.
void TParse::StoreListValue(IRecordFields& target, const QString& name, int slot, QString value,
                            TConvertType conversion)
{
    if (conversion == ctMsg)
        value = ConvertSpecialChars(value);
    if (const TFieldKind kind = target.kindAt(slot, name); IsTyped(kind)) {
        StoreCanonical(target, name, slot, value, conversion, kind);
        return;
    }
    if (conversion == ctConcat) {
        GatherConcat(name, value);
        return;
    }
    target.setTextAt(slot, name, ListDisplayText(value, conversion));
}

// The display text of a host value in a list; the host's zero date is stored as no value.
QString TParse::ListDisplayText(const QString& value, TConvertType conversion) const
{
    switch (conversion) {
    case ctDate: {
        const QDate date = FormatInDate(value);
        return date.isValid() ? formatShortDate(date, m_shortDateFormat) : QString();
    }
    case ctInt:
        return QString::number(FormatInInt(value));
    case ctCWT:
        return AmountText(FormatInCWT(value));
    case ctCNT:
        return AmountText(FormatInCNT(value));
    case ctEncDate:
        return FormatInEncryptedDate(value);
    default:
        return value;
    }
}

// A piece of a long value: added to what its name gathered so far, written back once the record is read.
void TParse::GatherConcat(const QString& name, const QString& piece)
{
    if (piece.isEmpty())
        return;
    const qsizetype i = ConcatIndex(name);
    if (i >= 0)
        FConcatList[i].second += piece;
    else
        FConcatList.append({name, piece});
}

} // namespace kyx
