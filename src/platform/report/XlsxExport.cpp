#include "platform/report/XlsxExport.h"

#include <QMap>
#include <algorithm>
#include <set>
#include <xlsxwriter.h>

namespace kyx::report
{
namespace
{

// Positions closer than this (mm) count as the same row or column.
constexpr double kSnapMm = 1.5;

int Snap(double mm)
{
    return int(mm / kSnapMm);
}

// Column index per snapped left edge, in left-to-right order.
QMap<int, int> ColumnsOf(const PreparedReport& report)
{
    std::set<int> lefts;
    for (const PreparedPage& page : report.pages)
        for (const PageItem& item : page.items)
            if (item.kind == PageItem::Text && !item.text.trimmed().isEmpty())
                lefts.insert(Snap(item.rect.left()));
    QMap<int, int> columns;
    int index = 0;
    for (int left : lefts)
        columns.insert(left, index++);
    return columns;
}

// The texts of one page, row by row (by snapped top edge).
QMap<int, QList<const PageItem*>> RowsOf(const PreparedPage& page)
{
    QMap<int, QList<const PageItem*>> rows;
    for (const PageItem& item : page.items)
        if (item.kind == PageItem::Text && !item.text.trimmed().isEmpty())
            rows[Snap(item.rect.top())].append(&item);
    return rows;
}

} // namespace

bool WriteXlsx(const PreparedReport& report, const QString& fileName, QString* error)
{
    const QByteArray path = fileName.toLocal8Bit();
    lxw_workbook* workbook = workbook_new(path.constData());
    if (workbook == nullptr) {
        if (error)
            *error = QStringLiteral("%1 could not be created.").arg(fileName);
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    const QMap<int, int> columns = ColumnsOf(report);
    lxw_row_t row = 0;
    for (const PreparedPage& page : report.pages) {
        const auto rows = RowsOf(page);
        for (const auto& line : rows) {
            for (const PageItem* item : line) {
                const QByteArray text = item->text.toUtf8();
                worksheet_write_string(sheet, row, lxw_col_t(columns.value(Snap(item->rect.left()))),
                                       text.constData(), nullptr);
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
