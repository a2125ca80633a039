#pragma once
// The spreadsheet destination: the text of every page as rows and columns of one worksheet. Texts that share a
// line of the page share a row; columns follow the left edges of the texts over the whole report, so that a
// column of a tabular report stays one column from page to page.
#include "platform/report/PageModel.h"

namespace kyx::report
{

bool WriteXlsx(const PreparedReport& report, const QString& fileName, QString* error = nullptr);

} // namespace kyx::report
