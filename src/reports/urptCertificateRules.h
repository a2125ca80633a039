#pragma once
// The rules of the registration certificate that decide what prints: the style of a record, the values of
// both pages, the name forms and the codes. Pure functions over a row, so that every rule is tested without
// printing.
#include "framework/cKyxTypes.h"
#include "reports/ReportRow.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <functional>
#include <initializer_list>

enum TRegCertStyle { rcTitleReg, rcDuplicate, rcTitleOnly };

// Tag bits of the certificate's controls, and the mask each style prints.
inline constexpr int kTagPage1 = 1;
inline constexpr int kTagPage2 = 2;
inline constexpr int kTagInitialCode = 16;
int StyleMask(TRegCertStyle style);

// Style of a record: the duplicate card always rcDuplicate, a WID certificate rcTitleOnly, otherwise by the
// plate tag code (the lien codes and "MA" past its expiry print the summary only).
TRegCertStyle ChooseStyle(bool duplicateCard, bool isWID, const QString& ptc, const QDate& plateExpDate,
                          const QDate& today);

namespace certrule
{

// Whether value is exactly one of the codes.
bool In(const QString& value, std::initializer_list<const char*> list);
// Whether the row gives a value: not blank and not the "/" that stands for none.
bool Given(const QString& value);
QString FormatWordDate(const QDate& date); // "Jan 5, 2024"; empty for an invalid date
QString FormatCurrency(const QString& amount);
QString FormatZip(const QString& zip);
QString CheckBox(const QString& caption, bool marked); // "[X] caption" / "[ ] caption"
bool IsNotRegOnlyOrReissueMaterial(const QString& ptc);
QString GetWeightValue(const QString& caption, const QString& weight);
QString GroupWID(const QString& wid);         // 5, 4, 6 and 3 characters separated by blanks
QString WIDHumanReadable(const QString& wid); // "*  A  B  ...  *"; empty without a number
QString BrandCode(const TReportRow& row);
bool BrandCaptionShown(const TReportRow& row);
QString TagInitialCode(const TReportRow& row, const QString& ptc);
QString PageCounter(TReportSource source, int idxPageNo, int maxPageNo);

// IsLessee; hostLines tells whether the lessee comes from the host's lines.
bool IsLessee(const TReportRow& row, const QString& ptc, bool* hostLines);
QString LesseeNamesForm1(const TReportRow& row);
QString LesseeNamesForm2(const TReportRow& row);
QString HostLines(const TReportRow& row);
QString LesseeAddressLines(const TReportRow& row);
QString OwnerNames(const TReportRow& row);
QString RegistrantBlock(const TReportRow& row, const QString& ptc);
QString LesseeBox(const TReportRow& row, const QString& ptc);
// The four owner address lines of page 1 and the mail-code text.
QStringList OwnerAddressLines(const TReportRow& row);
QString MailCode(const TReportRow& row);
QString EmissionLine(const TReportRow& row);

} // namespace certrule

// What the page values need beyond the row.
struct TCertificateEnv {
    QString processorName; // the company's name, or the agent's name of a WID certificate
    TReportSource source = rscCurrent;
    int idxPageNo = 1;
    int maxPageNo = 1;
    std::function<QString(int lookupType, const QString& code)> lookup; // TLookupType as int
    std::function<bool(const QString& lienCode)> lienIsElt;
    QString weightClass;
};

// Caption (or place name) to printed value, page 1 and page 2.
QMap<QString, QString> Page1Values(const TReportRow& row, const QString& ptc, const TCertificateEnv& env);
QMap<QString, QString> Page2Values(const TReportRow& row, const QString& ptc, const TCertificateEnv& env);
