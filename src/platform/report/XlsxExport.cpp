#include "platform/report/XlsxExport.h"

#include "platform/report/XlsxWriterLibrary.h"

#include <algorithm>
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

} // namespace

bool WriteXlsx(const PreparedReport& report, const QString& fileName, QString* error)
{
    const QByteArray path = fileName.toLocal8Bit();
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
    lxw_row_t row = 0;
    for (const PreparedPage& page : report.pages) {
        const auto rows = RowsOf(page);
        for (const auto& line : rows) {
            for (const PageItem* item : line) {
                const QByteArray text = item->text.toUtf8();
                worksheet_write_string(sheet, row, lxw_col_t(ColumnOf(columns, item->rect.left())), text.constData(),
                                       nullptr);
            }
            ++row;
        }
    }
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, QString::fromLatin1(lxw_strerror(result)));
        return false;
    }
    return true;
}

} // namespace kyx::report
