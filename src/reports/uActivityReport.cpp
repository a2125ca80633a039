/*
 * Builds the SQL, the page header and the shared cells that the dealer activity reports are made
 * of. The union builders assemble their branches from DateFilter(), which reads either the key
 * list or the last processed date. UseQuery() then hands the finished statement and the module's
 * query to the base class, whose Process() opens it, and binds the layout to the same rows. Bad
 * dates, missing keys and bad column names throw, while a missing or null cell only yields an
 * empty value. The functions in the activity namespace work on one row or one text and keep no
 * report state.
 */
#include "reports/uActivityReport.h"

#include "platform/db/Query.h"
#include "platform/db/SqlTranslator.h"
#include "platform/text/Clock.h"
#include "reports/ReportContext.h"
#include "reports/uReportFormat.h"
#include "reports/udmReports.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <stdexcept>

using namespace kyx::report;

namespace
{

// Raised while the base class's Process() runs, the exception is caught there, reported under
// ClassName() and turned into rsFailed.
[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

QString DateLiteral(const QDate& date)
{
    return kyx::db::QuoteLiteral(date.toString(Qt::ISODate));
}

QDate KeyDate(const QString& text)
{
    // The text must be a real calendar date in this one format, whatever the locale: 02/30/2025 is
    // refused, not moved into March.
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("MM/dd/yyyy"));
    if (!date.isValid())
        Fail(QStringLiteral("'%1' is not a date (mm/dd/yyyy).").arg(text));
    return date;
}

} // namespace

QDate TActivityReport::LastProcessed() const
{
    if (FLastDateProcessed)
        return *FLastDateProcessed;
    return Reports().Context().LastDateProcessed();
}

// The bundle run compares dates as dates: the date part of the last processed date, not its display text.
QString TActivityReport::DateFilter(const QString& field) const
{
    const QString column = CheckedField(field);
    if (!HasKeys()) {
        // With no valid last processed date the filter starts at 1900-01-01, so in practice
        // nothing is held back. This form has no upper bound.
        const QDate last = LastProcessed();
        return QStringLiteral("(%1 >= %2)").arg(column, DateLiteral(last.isValid() ? last : QDate(1900, 1, 1)));
    }
    if (FKeyList.size() < 2)
        Fail(QStringLiteral("The report needs a from-date and a to-date."));
    // Both ends are inclusive, and keys after the second are ignored. Keys 01/05/2025 and
    // 01/31/2025 select from 2025-01-05 up to and including 2025-01-31.
    return QStringLiteral("(%1 >= %2) and (%1 <= %3)")
        .arg(column, DateLiteral(KeyDate(FKeyList.at(0))), DateLiteral(KeyDate(FKeyList.at(1))));
}

QString TActivityReport::CompletedDeals(const QString& columns, const QString& dateField) const
{
    const QString status = QStringLiteral("(TransactionStatus = 'T' or TransactionStatus = 'X')");
    const QString filter = DateFilter(dateField);
    QString sql = QStringLiteral("select 'RG' as Source, %1 from %2 where %3 and %4")
                      .arg(columns, Table(rscCurrent), status, filter);
    // Only a run with a date range reads the archive as well. Both branches take the same column
    // list, so they line up for the union, and Source tells a row's origin. UNION ALL removes no
    // duplicates: a deal found in both tables gives two rows.
    if (HasKeys())
        sql += QStringLiteral("\nunion all select 'RP' as Source, %1 from %2 where %3 and %4")
                   .arg(columns, Table(rscArchive), status, filter);
    return sql;
}

QString TActivityReport::CompletedDealsAndPaidInquiries(const QString& rgColumns, const QString& regField,
                                                       const QString& iqColumns, const QString& inqField) const
{
    // iqColumns must name as many columns as rgColumns, in the same order, because SQL matches the
    // branches of a union by position. The inquiry branch is filtered on its own date column but
    // over the same period.
    return CompletedDeals(rgColumns, regField) +
           QStringLiteral("\nunion all select 'IQ' as Source, %1 from %2 "
                          "where (ReasonCode = 'Y') and (Status = '0') and %3")
               .arg(iqColumns, InquiryTable(), DateFilter(inqField));
}

QString TActivityReport::CheckedField(const QString& name)
{
    // A plain name such as Own1LastName passes; a dot, a blank, a quote or a leading digit is
    // refused, so neither a qualified name nor an expression can be given here.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(name).hasMatch())
        Fail(QStringLiteral("'%1' is not a column of the report.").arg(name));
    return kyx::db::QuoteIdent(name);
}

QString TActivityReport::InquiryTable() const
{
    // Inquiries are read from the archive entry with or without keys, unlike the deals, whose
    // tables depend on HasKeys().
    return InquiryReportSourceName[rscArchive];
}

void TActivityReport::UseQuery(const QString& sql)
{
    FDataSet = &Reports().Query();
    FSQL = QStringList{sql};
    FReportSourceName = RegistrationReportSourceName;
    // The layout gets a bare pointer, so FSource has to stay alive for as long as the layout may
    // read rows. A second call replaces the source and rebinds the layout at once.
    FSource = std::make_unique<TDatasetSource>(*FDataSet);
    Layout().source = FSource.get();
}

void TActivityReport::AddCompanyHeader(Band& header, const QString& title, bool stateLine)
{
    TextStyle bold;
    bold.bold = true;
    double y = 0;
    // The optional state line pushes the rest down by 5 mm: the title sits at 5 instead of 0, and
    // the dealer line at 15 instead of 10.
    if (stateLine) {
        header.AddLabel(QStringLiteral("PENNSYLVANIA KYX SYSTEM"), {0, y, 120, 5}, bold);
        y += 5;
    }
    header.AddLabel(title, {0, y, 120, 5}, bold);
    // The clock is read once, so the run date and run time cannot fall on different sides of
    // midnight.
    const QDateTime now = kyx::Now();
    header.AddLabel(QStringLiteral("RUN DATE: ") + now.toString(QStringLiteral("MM/dd/yyyy")), {150, y, 60, 5});
    y += 5;
    const TDealerInfo dealer = Reports().dealerInfo();
    header.AddLabel(QStringLiteral("COMPANY: %1 (%2)").arg(Context().CompanyName(), Context().CompanyXoqCode()),
                    {0, y, 120, 5});
    header.AddLabel(QStringLiteral("RUN TIME: ") + now.toString(QStringLiteral("hh:mm:ss")), {150, y, 60, 5});
    y += 5;
    header.AddLabel(QStringLiteral("DEALER ID: ") + dealer.DMVCode, {0, y, 120, 5});
    Control& page = header.Add(ControlKind::Expression, QStringLiteral("PageNo"), {150, y, 60, 5});
    // Evaluated when the header is printed, since the page number is not known while the band is
    // being built. It captures this, so the report must outlive the layout run.
    page.expression = [this] { return QStringLiteral("PAGE: %1").arg(Layout().PageNumber()); };
}

QString TActivityReport::Str(const QString& field) const
{
    // A misspelled column looks the same as a null one here: the cell stays blank and no error is
    // raised.
    const kyx::db::Field* f = FDataSet ? FDataSet->FindField(field) : nullptr;
    return f && !f->IsNull() ? f->DisplayText() : QString();
}

// A cell that cannot be read counts as nothing.
kyx::Currency TActivityReport::Money(const QString& field) const
{
    const kyx::db::Field* f = FDataSet ? FDataSet->FindField(field) : nullptr;
    if (!f || f->IsNull())
        return {};
    try {
        return f->AsCurrency();
    } catch (const std::exception&) {
        return {};
    }
}

namespace activity
{

QString NewPlate(const TReportRow& row)
{
    const QString plate = row.Str(QStringLiteral("Plate"));
    return plate.isEmpty() ? row.Str(QStringLiteral("RepPlate")) : plate;
}

QString LeaseOwnerName(const TReportRow& row)
{
    QString name;
    if (!row.IsNull(QStringLiteral("LeaseName")))
        name = row.Str(QStringLiteral("LeaseName"));
    if (!row.IsNull(QStringLiteral("LeaseFirstName")))
        name += QStringLiteral(", ") + row.Str(QStringLiteral("LeaseFirstName"));
    if (!row.IsNull(QStringLiteral("LeaseMiddleName")))
        name += QLatin1Char(' ') + row.Str(QStringLiteral("LeaseMiddleName"));
    // A first name that is present but blank leaves only a comma, which also counts as no name and
    // brings in the address.
    if (name.trimmed().isEmpty() || name.trimmed() == QLatin1String(","))
        name = row.Str(QStringLiteral("OwnLocAddress1")) + row.Str(QStringLiteral("OwnLocAddress2"));
    return name.left(20);
}

QString CompleteOwnerName(const TReportRow& row)
{
    QString first = row.Str(QStringLiteral("Own1FirstName"));
    QString middle = row.Str(QStringLiteral("OwnA1MiddleName"));
    QString last = row.Str(QStringLiteral("Own1LastName"));
    const QString joined = last + first;
    // Last and first name are joined so that the bars are found whichever column holds them. The
    // piece before the first bar is dropped and missing pieces become empty: "|JOHN|Q|SMITH" gives
    // "SMITH, JOHN Q".
    if (joined.contains(QLatin1Char('|'))) {
        const QStringList parts = joined.split(QLatin1Char('|'));
        const auto part = [&](int i) { return i < parts.size() ? parts.at(i).trimmed() : QString(); };
        first = part(1);
        middle = part(2);
        last = part(3);
    }
    QString name = last;
    if (!first.isEmpty())
        name += QStringLiteral(", ") + first;
    if (!middle.isEmpty())
        name += QLatin1Char(' ') + middle;
    return name.left(40);
}

QString Money(kyx::Currency amount)
{
    return rptfmt::FormatMoney(amount.toString(2));
}

bool FitsOneLine(const QString& text, const TextStyle& style, double widthMm)
{
    // Dots per millimetre at 600 dpi, about 23.62, so a 50 mm cell is about 1181 dots wide. QImage
    // takes its resolution per metre, hence the factor of 1000 below.
    constexpr double kDotsPerMm = 600 / 25.4;
    static const QImage device = [] {
        QImage image(8, 8, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(kDotsPerMm * 1000));
        image.setDotsPerMeterY(qRound(kDotsPerMm * 1000));
        return image;
    }();
    // The substitutes have to be registered before FontOf() is called, or the width could be
    // measured in another font.
    RegisterFontSubstitutes();
    const QFontMetricsF metrics(FontOf(style), &device);
    // The cell is practically unlimited in height, and no word-wrap flag is passed, so the width
    // alone decides.
    const QRectF cell(0, 0, widthMm * kDotsPerMm, 1e6);
    return metrics.boundingRect(cell, int(Qt::AlignLeft | Qt::AlignTop), text).width() <= cell.width();
}

} // namespace activity

void TActivityReport::AddOverflowLine(Band& detail, Control& cell, const QString& caption, double widthMm)
{
    // Expression, style and width are copied now, so the cell must be fully set up before this
    // call; later changes to it do not reach the overflow test.
    const std::function<QString()> value = cell.expression;
    const TextStyle style = cell.style;
    const double cellWidth = cell.rect.width();
    cell.expression = [value, style, cellWidth] {
        const QString text = value();
        return activity::FitsOneLine(text, style, cellWidth) ? text : QString();
    };
    Band& line = detail.AddChild(cell.name + QStringLiteral("Whole"), cell.rect.height());
    // This is the exact opposite of the test in the cell's own expression, so for each row the
    // value appears either in the cell or on the extra line, never in both.
    line.beforePrint = [value, style, cellWidth](Band&, bool& print) {
        print = !activity::FitsOneLine(value(), style, cellWidth);
    };
    Control& whole = line.Add(ControlKind::Expression, cell.name + QStringLiteral("Whole"), {0, 0, widthMm, cell.rect.height()});
    whole.style = style;
    whole.expression = [value, caption] { return caption + QStringLiteral(": ") + value(); };
}
