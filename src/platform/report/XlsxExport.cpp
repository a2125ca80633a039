#include "platform/report/XlsxExport.h"

#include "platform/report/XlsxWriterLibrary.h"
#include "platform/text/SafeFile.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <unistd.h>
#include <xlsxwriter.h>

namespace kyx::report
{
namespace
{

// Positions closer than this (mm) count as the same row or column.
constexpr double kSnapMm = 1.5;

bool IsCellText(const PageItem& item)
{
    return item.kind == PageItem::Text && !item.text.trimmed().isEmpty();
}

// The left edges of the columns: every text's left edge, those within kSnapMm of a column's first edge joined.
QList<double> ColumnsOf(const PreparedReport& report)
{
    QList<double> lefts;
    for (const PreparedPage& page : report.pages)
        for (const PageItem& item : page.items)
            if (IsCellText(item))
                lefts.append(item.rect.left());
    std::sort(lefts.begin(), lefts.end());
    QList<double> columns;
    for (double left : lefts)
        if (columns.isEmpty() || left - columns.last() > kSnapMm)
            columns.append(left);
    return columns;
}

int ColumnOf(const QList<double>& columns, double left)
{
    int column = 0;
    while (column + 1 < columns.size() && left - columns[column + 1] >= -kSnapMm)
        ++column;
    return column;
}

// The texts of one page, row by row: top to bottom, a new row where a top lies more than kSnapMm below the
// row's first top.
QList<QList<const PageItem*>> RowsOf(const PreparedPage& page)
{
    QList<const PageItem*> items;
    for (const PageItem& item : page.items)
        if (IsCellText(item))
            items.append(&item);
    std::stable_sort(items.begin(), items.end(),
                     [](const PageItem* a, const PageItem* b) { return a->rect.top() < b->rect.top(); });
    QList<QList<const PageItem*>> rows;
    double rowTop = 0;
    for (const PageItem* item : items) {
        if (rows.isEmpty() || item->rect.top() - rowTop > kSnapMm) {
            rows.append(QList<const PageItem*>());
            rowTop = item->rect.top();
        }
        rows.last().append(item);
    }
    return rows;
}

// The cell's name as the spreadsheet shows it ("B7").
QString CellName(lxw_row_t row, lxw_col_t col)
{
    QString letters;
    for (unsigned n = col + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(row + 1);
}

// A spreadsheet cell holds at most this many characters.
constexpr qsizetype kMaxCellText = 32767;

// The first character of text that the workbook's XML cannot carry at all, as "U+FFFE": U+FFFE, U+FFFF and half
// of a surrogate pair (which would reach the file as another character). Control characters are no such: the
// library writes them escaped. Empty when there is none.
QString UnstorableCharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair) {
            ++i;
            continue;
        }
        if (c == 0xFFFE || c == 0xFFFF || QChar::isSurrogate(c))
            return QStringLiteral("U+") + QString::number(unsigned(c), 16).toUpper().rightJustified(4, u'0');
    }
    return {};
}

// Writes one text into its cell; empty, or why the text cannot be stored there. A text is never cut or changed: one
// too long for a cell, or holding a NUL (which the file's XML cannot carry, and which would end the text there) or
// another character the XML cannot carry, is refused.
QString WriteTextCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const QString& text)
{
    const QString cell = CellName(row, col);
    if (text.size() > kMaxCellText)
        return QStringLiteral("the text for cell %1 holds %2 characters, and a spreadsheet cell holds at most %3")
            .arg(cell, QLocale(QLocale::English).toString(text.size()),
                 QLocale(QLocale::English).toString(kMaxCellText));
    if (text.contains(QChar(0)))
        return QStringLiteral("the text for cell %1 holds a NUL character, which a spreadsheet cannot store").arg(cell);
    if (const QString unstorable = UnstorableCharacter(text); !unstorable.isEmpty())
        return QStringLiteral("the text for cell %1 holds the character %2, which a spreadsheet cannot store")
            .arg(cell, unstorable);
    const QByteArray bytes = text.toUtf8();
    const lxw_error result = worksheet_write_string(sheet, row, col, bytes.constData(), nullptr);
    return result == LXW_NO_ERROR ? QString()
                                  : QStringLiteral("cell %1: %2").arg(cell, QString::fromLatin1(lxw_strerror(result)));
}

// Writes the workbook's file (the library writes it only now) and frees the workbook.
bool CloseWorkbook(lxw_workbook* workbook, const QString& fileName, QString* error)
{
    errno = 0; // the library says which step failed; the system's error says why
    const lxw_error result = workbook_close(workbook);
    const int systemError = errno;
    if (result == LXW_NO_ERROR)
        return true;
    if (error) {
        QString why = QString::fromLatin1(lxw_strerror(result));
        if (systemError == ENOSPC || systemError == EDQUOT)
            why = QStringLiteral("the disk is full");
        else if (systemError != 0)
            why += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(systemError)));
        *error = QStringLiteral("%1 could not be written: %2").arg(fileName, why);
    }
    return false;
}

// A text printed as an amount ("$1,234.56", "-$5.00", "97.00") or a count ("12", "1,234") and the number format
// that shows the number as printed. Longer digit strings (WIDs, title and control numbers of more than six digits)
// and those with a leading zero stay texts.
struct CellNumber {
    double value = 0;
    QString format;
};

std::optional<CellNumber> NumberOf(const QString& text)
{
    static const QRegularExpression amount(
        QStringLiteral("^(-?)(\\$?)([1-9]\\d{0,2}(?:,\\d{3})+|[1-9]\\d{0,12}|0)\\.(\\d{2})$"));
    static const QRegularExpression count(QStringLiteral("^(?:[1-9]\\d{0,2}(?:,\\d{3})+|[1-9]\\d{0,5}|0)$"));
    if (const QRegularExpressionMatch m = amount.match(text); m.hasMatch()) {
        QString digits = m.captured(3);
        const bool grouped = digits.contains(QLatin1Char(',')) || digits.size() <= 3;
        digits.remove(QLatin1Char(','));
        const double value = (digits + QLatin1Char('.') + m.captured(4)).toDouble();
        return CellNumber{m.captured(1).isEmpty() ? value : -value,
                          m.captured(2) + (grouped ? QStringLiteral("#,##0.00") : QStringLiteral("0.00"))};
    }
    if (count.match(text).hasMatch())
        return CellNumber{QString(text).remove(QLatin1Char(',')).toDouble(),
                          text.contains(QLatin1Char(',')) ? QStringLiteral("#,##0") : QStringLiteral("0")};
    return std::nullopt;
}

// One format per number format text, made once per workbook.
lxw_format* FormatFor(lxw_workbook* workbook, std::map<QString, lxw_format*>& formats, const QString& numberFormat)
{
    lxw_format*& format = formats[numberFormat];
    if (format == nullptr) {
        format = workbook_add_format(workbook);
        format_set_num_format(format, numberFormat.toUtf8().constData());
    }
    return format;
}

// Amounts and counts are numbers the sheet can add up, shown as the page prints them; false for any other text.
bool WriteNumber(lxw_workbook* workbook, std::map<QString, lxw_format*>& formats, lxw_worksheet* sheet, lxw_row_t row,
                 lxw_col_t column, const QString& text)
{
    const std::optional<CellNumber> number = NumberOf(text.trimmed());
    if (!number)
        return false;
    worksheet_write_number(sheet, row, column, number->value, FormatFor(workbook, formats, number->format));
    return true;
}

// Writes the workbook into writeName; messages name the file as fileName.
bool WriteWorkbook(const PreparedReport& report, const QString& writeName, const QString& fileName, QString* error)
{
    const QByteArray path = writeName.toLocal8Bit();
    lxw_workbook* workbook = workbook_new(path.constData());
    if (workbook == nullptr) {
        if (error) {
            *error = QStringLiteral("%1 could not be created.").arg(fileName);
            if (const QString problem = SpreadsheetLibraryProblem(); !problem.isEmpty())
                *error += QLatin1Char(' ') + problem;
        }
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    const QList<double> columns = ColumnsOf(report);
    std::map<QString, lxw_format*> formats;
    lxw_row_t row = 0;
    for (const PreparedPage& page : report.pages) {
        const auto rows = RowsOf(page);
        for (const auto& line : rows) {
            for (const PageItem* item : line) {
                const lxw_col_t column = lxw_col_t(ColumnOf(columns, item->rect.left()));
                if (WriteNumber(workbook, formats, sheet, row, column, item->text))
                    continue;
                const QString why = WriteTextCell(sheet, row, column, item->text);
                if (!why.isEmpty()) {
                    lxw_workbook_free(workbook); // nothing is written: no file short of a text
                    if (error)
                        *error = QStringLiteral("%1 was not written: %2.").arg(fileName, why);
                    return false;
                }
            }
            ++row;
        }
    }
    return CloseWorkbook(workbook, fileName, error);
}

// A name beside fileName that no file has; empty (with the system's reason in why) when none can be had.
QString UnusedNameBeside(const QString& fileName, QString& why)
{
    QTemporaryFile reserve(fileName + QStringLiteral(".part-XXXXXX"));
    if (!reserve.open()) {
        why = reserve.errorString();
        return {};
    }
    return reserve.fileName(); // removed with reserve: the library creates it anew, with the usual permissions
}

} // namespace

bool WriteXlsx(const PreparedReport& report, const QString& fileName, QString* error)
{
    if (kyx::NamesDeviceOrPipe(fileName))
        return WriteWorkbook(report, fileName, fileName, error);
    // Written beside its final name and renamed only once whole: a workbook cut short (a full disk) never stands
    // under the name a spreadsheet program would open, and a file of that name keeps its old content.
    QString why;
    const QString part = UnusedNameBeside(fileName, why);
    if (part.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 could not be created: %2").arg(fileName, why);
        return false;
    }
    if (!WriteWorkbook(report, part, fileName, error)) {
        QFile::remove(part);
        return false;
    }
    // The library does not sync: a full disk may show only now.
    QFile written(part);
    int systemError = 0;
    if (!written.open(QIODevice::ReadOnly))
        systemError = EIO;
    else if (::fsync(written.handle()) != 0)
        systemError = errno;
    written.close();
    if (systemError == 0 && std::rename(QFile::encodeName(part).constData(), QFile::encodeName(fileName).constData()) != 0)
        systemError = errno;
    if (systemError != 0) {
        QFile::remove(part);
        if (error)
            *error = QStringLiteral("%1 could not be written: %2").arg(fileName, kyx::WriteFailure(written, systemError));
        return false;
    }
    return true;
}

} // namespace kyx::report
