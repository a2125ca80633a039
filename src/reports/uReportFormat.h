#pragma once
// The text formatters of the report bands, the print text of a plate/tag code, the title-brand codes and the
// agent's name and address lines that the host returns on a WID transaction. Pure functions of their inputs.
#include "reports/ReportRow.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace rptfmt
{

QString Format2(const QString& one, const QString& two);
QString FormatCSZ(const QString& city, const QString& state, const QString& zip);
QString FormatYN(const QString& yn);
QString FormatVetTag(const QString& code);
QString FormatXOQDateMMDDYYYY(const QString& yyyymmdd);
// Whole cents to "1234.56" (no "$", no ","); an empty text stays empty; a text that is not a number is 0.
QString FormatXOQCurrency(const QString& cents);
QString FormatIBT(const QString& ibt);
QString FormatLicenseNo(const QString& licenseNo);
QString FormatZIP9(const QString& zip);
// Money as the reports print it: "$#,##0.00" (a negative amount "-$1,234.56").
QString FormatMoney(const QString& amount);

// The print text of a plate/tag code; lookup gives the description of any other code.
QString PlateTagCodePrintDesc(const QString& code, int maxLength, const std::function<QString(const QString&)>& lookup);

// The title-brand codes packed in a brand text (layout by its first character), in order, duplicates kept.
QStringList BrandCodes(const QString& brandText);

// Name, Addr1, Addr2 and CSZ from the message lines "Msg1".."Msg10" ("0001D".."0004D" + one character +
// the text); lines not found leave their output as it was.
void Parse08NameAddress(const TReportRow& row, QString& name, QString& addr1, QString& addr2, QString& csz);

} // namespace rptfmt
