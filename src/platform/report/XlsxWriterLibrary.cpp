// The spreadsheet library (and the zip library it brings) is loaded when the first report is sent to a
// spreadsheet, not by every start: see platform/syslib/SystemLibrary.h. Its functions the program calls are
// defined here.
#include "platform/report/XlsxWriterLibrary.h"

#include "platform/syslib/SystemLibrary.h"

#pragma GCC visibility push(hidden)
#include <xlsxwriter.h>
#pragma GCC visibility pop

namespace
{

const kyx::SystemLibrary& Library()
{
    // Built once, on the first call. The constructor only keeps the file name; the library itself
    // is opened by the first Problem() or Resolve().
    static const kyx::SystemLibrary library("libxlsxwriter.so.4");
    return library;
}

template <typename Function> Function Resolve(const char* name)
{
    return Library().Resolve<Function>(name);
}

} // namespace

QString kyx::report::SpreadsheetLibraryProblem()
{
    return QString::fromStdString(Library().Problem());
}

extern "C" {

// The program's own calls land here. The pointer type is taken from the library header's
// declaration, so the two signatures cannot drift apart, and the static keeps the result of a
// single lookup, a null one included: a function that was not found is not looked for again in
// this process.
lxw_workbook* workbook_new(const char* filename)
{
    static const auto function = Resolve<decltype(&workbook_new)>("workbook_new");
    return function ? function(filename) : nullptr;
}

lxw_worksheet* workbook_add_worksheet(lxw_workbook* workbook, const char* sheetname)
{
    static const auto function = Resolve<decltype(&workbook_add_worksheet)>("workbook_add_worksheet");
    return function ? function(workbook, sheetname) : nullptr;
}

lxw_error worksheet_write_string(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, const char* string,
                                 lxw_format* format)
{
    static const auto function = Resolve<decltype(&worksheet_write_string)>("worksheet_write_string");
    // A missing function must read as a failure, so the fallback is a nonzero code and not
    // LXW_NO_ERROR.
    return function ? function(worksheet, row, col, string, format) : LXW_ERROR_NULL_PARAMETER_IGNORED;
}

lxw_error worksheet_write_number(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, double number,
                                 lxw_format* format)
{
    static const auto function = Resolve<decltype(&worksheet_write_number)>("worksheet_write_number");
    return function ? function(worksheet, row, col, number, format) : LXW_ERROR_NULL_PARAMETER_IGNORED;
}

lxw_format* workbook_add_format(lxw_workbook* workbook)
{
    static const auto function = Resolve<decltype(&workbook_add_format)>("workbook_add_format");
    return function ? function(workbook) : nullptr;
}

void format_set_num_format(lxw_format* format, const char* num_format)
{
    static const auto function = Resolve<decltype(&format_set_num_format)>("format_set_num_format");
    // workbook_add_format yields null without the library; such a format is passed over here, and
    // the cells simply keep their default number format.
    if (function && format)
        function(format, num_format);
}

lxw_error workbook_close(lxw_workbook* workbook)
{
    static const auto function = Resolve<decltype(&workbook_close)>("workbook_close");
    // Closing is the step that writes the file, so without the library the answer is that no file
    // was created.
    return function ? function(workbook) : LXW_ERROR_CREATING_XLSX_FILE;
}

void lxw_workbook_free(lxw_workbook* workbook)
{
    static const auto function = Resolve<decltype(&lxw_workbook_free)>("lxw_workbook_free");
    if (function)
        function(workbook);
}

char* lxw_strerror(lxw_error error_num)
{
    static const auto function = Resolve<decltype(&lxw_strerror)>("lxw_strerror");
    // The function returns a plain char*, to which a string literal does not convert; a static
    // array does, and it outlives the call.
    static char unknown[] = "Unknown error number.";
    return function ? function(error_num) : unknown;
}

} // extern "C"
