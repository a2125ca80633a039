#include "integration/plugins/CsvConvert.h"

#include "integration/BufferLineFormat.h"
#include "platform/text/Cp1252.h"

#include <QStringDecoder>
#include <algorithm>
#include <utility>

namespace kyx::csvimport
{
namespace
{

using Row = std::vector<std::string>;

struct CsvRows {
    std::vector<Row> rows;
    std::vector<int> lineOf; // the file line each row starts on (1-based)
};

bool isControl(unsigned char c)
{
    return (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F;
}

// Splits CSV bytes into rows, refusing what would change a deal on its way to the buffer.
class CsvParser
{
public:
    CsvParser(const QByteArray& bytes, const QString& name) : m_bytes(bytes), m_name(name) {}

    bool Parse(CsvRows& out, QString& why)
    {
        for (qsizetype i = 0; i < m_bytes.size(); ++i) {
            if (!Take(i, why))
                return false;
        }
        if (m_quoted) {
            why = Where(m_quoteLine) + QStringLiteral("a double quote opened here does not close");
            return false;
        }
        EndRow();
        out = std::move(m_out);
        return true;
    }

private:
    QString Where(int line) const { return QStringLiteral("%1, line %2: ").arg(m_name).arg(line); }

    bool Take(qsizetype& i, QString& why)
    {
        const char c = m_bytes[i];
        if (c == '\0') {
            why = Where(m_line) + QStringLiteral("a NUL byte; the file is not imported");
            return false;
        }
        if (m_quoted) {
            if (c == '"' && i + 1 < m_bytes.size() && m_bytes[i + 1] == '"') {
                m_field += '"';
                ++i;
            } else if (c == '"') {
                m_quoted = false;
            } else {
                m_field += (c == '\r' || c == '\n') ? ' ' : c; // a buffer line cannot hold a line break
            }
        } else if (isControl(static_cast<unsigned char>(c))) {
            why =
                Where(m_line) + QStringLiteral("control character 0x%1 outside double quotes; the file is not imported")
                                    .arg(int(static_cast<unsigned char>(c)), 2, 16, QLatin1Char('0'));
            return false;
        } else if (c == '"') {
            m_quoted = true;
            m_quoteLine = m_line;
        } else if (c == ',') {
            EndField();
        } else if (c == '\n') {
            EndRow();
        } else if (c != '\r') {
            m_field += c;
        }
        if (c == '\n')
            ++m_line;
        if (m_field.size() > import::kMaxBufferLineBytes) {
            why = Where(m_line) + QStringLiteral("a value is longer than %1 bytes").arg(import::kMaxBufferLineBytes);
            return false;
        }
        return true;
    }

    void EndField()
    {
        m_row.push_back(std::move(m_field));
        m_field.clear();
    }

    void EndRow()
    {
        if (!m_row.empty() || !m_field.empty())
            EndField();
        bool blank = true;
        for (const std::string& f : m_row)
            blank = blank && import::TrimBufferBlanks(f).empty();
        if (!blank) {
            m_out.rows.push_back(std::move(m_row));
            m_out.lineOf.push_back(m_rowLine);
        }
        m_row.clear();
        m_rowLine = m_line + 1; // the next row starts after this line end
    }

    const QByteArray& m_bytes;
    const QString& m_name;
    CsvRows m_out;
    Row m_row;
    std::string m_field;
    bool m_quoted = false;
    int m_line = 1, m_quoteLine = 1, m_rowLine = 1;
};

// Compared byte for byte (ASCII case aside): decoding the name first would drop a byte-order mark at its start,
// and the import, which reads the mark as part of the name, would then find no control number in the line.
bool sameKey(const std::string& a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(x) == lower(y);
           });
}

// Trims the header's names in place; the column of imp_Control, or -1 when none names it.
int trimHeaderFindControl(Row& header)
{
    int control = -1;
    for (size_t i = 0; i < header.size(); ++i) {
        header[i] = std::string(import::TrimBufferBlanks(header[i]));
        if (control < 0 && sameKey(header[i], "imp_Control"))
            control = int(i);
    }
    return control;
}

// The row as one buffer line appended to out; false with why when it has no control or the line is too long.
bool appendCsvDealLine(const Row& header, const Row& row, size_t control, const QString& where,
                       std::vector<std::string>& out, QString& why)
{
    if (control >= row.size() || import::TrimBufferBlanks(row[control]).empty()) {
        why = where + QStringLiteral("the row has no control number");
        return false;
    }
    std::vector<std::pair<std::string, std::string>> items;
    for (size_t i = 0; i < header.size(); ++i) {
        if (!header[i].empty())
            items.emplace_back(header[i],
                               i < row.size() ? std::string(import::TrimBufferBlanks(row[i])) : std::string());
    }
    out.push_back(import::JoinBufferItems(items));
    if (out.back().size() > import::kMaxBufferLineBytes) {
        why = where + QStringLiteral("the deal line would be longer than %1 bytes").arg(import::kMaxBufferLineBytes);
        return false;
    }
    return true;
}

} // namespace

QByteArray AsUtf8(const QByteArray& bytes)
{
    // A UTF-8 mark is no promise: what follows it is checked all the same.
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray body = marked ? bytes.mid(3) : bytes;
    if (!marked && (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))) {
        const auto encoding = bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE;
        QStringDecoder utf16(encoding, QStringDecoder::Flag::Stateless);
        return QString(utf16(bytes.mid(2))).toUtf8();
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(body);
    return utf8.hasError() ? fromCp1252(body).toUtf8() : body;
}

bool ConvertCsv(const QByteArray& bytes, const QString& name, std::vector<std::string>& lines, QString& why)
{
    lines.clear();
    CsvRows csv;
    if (!CsvParser(AsUtf8(bytes), name).Parse(csv, why))
        return false;
    if (csv.rows.empty())
        return true;
    Row header = csv.rows.front();
    const int control = trimHeaderFindControl(header);
    if (control < 0) {
        why = QStringLiteral("%1: the header line names no imp_Control column").arg(name);
        return false;
    }
    std::vector<std::string> out;
    for (size_t r = 1; r < csv.rows.size(); ++r) {
        const QString where = QStringLiteral("%1, line %2: ").arg(name).arg(csv.lineOf[r]);
        if (!appendCsvDealLine(header, csv.rows[r], size_t(control), where, out, why))
            return false;
    }
    lines = std::move(out);
    return true;
}

} // namespace kyx::csvimport
