/*
 * Asks the web service for deals and stages each returned line as one row of the staging table.
 * PerformDUQImport sends the request and passes the result lines to BindDUQDealData; StageLine
 * then parses a line, fills a new row, applies the final corrections and posts it in its own
 * transaction. A value that does not fit costs its column, while a failure in parsing or posting
 * costs that deal, and the remaining lines go on. ImportRun and StagedControls mark which rows
 * belong to this request, so that a repeated deal replaces its own row.
 */
#include "integration/DUQDirectImport.h"

#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "processing/host/PeerMessages.h"
#include "processing/webservice/upmAuthenticationWS.h"

#include <QScopeGuard>

using kyx::db::Dataset;
using kyx::db::Field;
using namespace kyx::import;

namespace
{

// Trims the first text only; b is expected without outer blanks.
bool Is(const QString& a, const char* b)
{
    return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A column the table lacks is passed over silently, whereas SetColumn throws for it.
void ClearColumn(Dataset& row, const QString& column)
{
    if (Field* f = row.FindField(column))
        f->Clear();
}

// There is no early exit, so the last Control pair wins, just as a later pair overwrites an
// earlier one when the row is filled.
QString ControlOf(const TPairs& kv)
{
    QString control;
    for (const auto& [column, value] : kv)
        if (column.compare(QLatin1String("Control"), Qt::CaseInsensitive) == 0)
            control = value.trimmed();
    return control;
}

} // namespace

TDUQDirectImport::TDUQDirectImport(kyx::db::Table& staging, kyx::db::Session& session, TDealImportParams params,
                                   const TDUQImportParser& parser, TDUQCompanyFlags flags, bool odometerStatus)
    : m_staging(staging), m_session(session), m_params(std::move(params)), m_parser(parser),
      m_flags(std::move(flags)), m_odometerStatus(odometerStatus)
{
}

bool TDUQDirectImport::PerformDUQImport()
{
    if (WebServices == nullptr) {
        Failure = QStringLiteral("The web services are not available on this workstation.");
        return false;
    }
    kyx::TDUQParams p = WebServices->NewDUQParams();
    // Emptied so that a "0" found after the call comes from the call itself.
    p.FStatus.clear();
    p.FDMS = m_params.importDms;
    p.FEnterpriseID = m_params.enterpriseId;
    p.FStoreId = m_params.storeId;
    p.FCMFNum = m_params.cmf;
    p.FCustomerType = m_params.customerType;
    p.FIsAsync = QStringLiteral("True");
    p.FdealIdsOrStockNumbers = m_params.dealIds;
    p.FDealIdType = m_params.dealIdType;
    p.FStateCode = m_params.stateCode;
    // The answer comes back in the same structure: status, result lines, messages and refused
    // deals.
    WebServices->DoDUQDealImport(p);
    // Any other status, a blank one included, is a failure. True does not promise that every deal
    // was staged, since StageLine leaves out bad lines with just a log entry.
    const bool ok = p.FStatus == QLatin1String("0");
    if (ok)
        BindDUQDealData(p.FResultList);
    else
        Failure = p.FMessages;
    // Told whatever the status was, because a successful request can still have refused single
    // deals.
    if (!p.FDealExceptionList.isEmpty() && Inform)
        Inform(DealExceptionsText(p.FDealExceptionList));
    return ok;
}

QString DealExceptionsText(const QStringList& lines)
{
    QStringList shown;
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty())
            shown << kyx::PeerMessageLine(kyx::PeerKeyedLine(QStringLiteral("Deal"), line));
    return kyx::PeerMessagesText(QStringLiteral("These deals were not imported:"), shown);
}

void TDUQDirectImport::BindDUQDealData(const QStringList& lines)
{
    const bool wasOpen = m_staging.Active();
    if (!wasOpen)
        m_staging.Open();
    // Runs on every way out, exceptions included, so a table the caller had open stays open and
    // one opened here is closed.
    const auto restore = qScopeGuard([&] {
        if (!wasOpen)
            m_staging.Close();
    });
    // Progress is reported for staged lines alone: of three lines with the second left out, the
    // calls are (1, 3) and (3, 3).
    for (int i = 0; i < lines.size(); ++i)
        if (StageLine(lines.at(i), i + 1, int(lines.size())) && OnUpdateImportProgress)
            OnUpdateImportProgress(i + 1, int(lines.size()));
}

// Each pair into its column of the appended row; a value that does not fit leaves its column empty.
void TDUQDirectImport::SetStagedColumns(const TPairs& kv, int n)
{
    // The order of the pairs matters: some columns in SetQelColumn depend on one set earlier, and
    // a later pair overwrites what an earlier one filled in.
    for (const auto& [column, value] : kv) {
        try {
            if (Is(m_flags.dms, "QEL"))
                SetQelColumn(m_staging, column, value);
            else
                SetColumn(m_staging, column, value);
        } catch (const std::exception& e) {
            ClearColumn(m_staging, column);
            if (Log)
                Log(QStringLiteral("Direct import, deal %1, %2: %3").arg(n).arg(column, QString::fromUtf8(e.what())));
        }
    }
}

// A deal the reply lists again replaces the row this request staged for it; a row of the control that another
// workstation or an earlier request staged is theirs, and stays.
void TDUQDirectImport::DropStagedByThisRequest(const QString& control)
{
    // The set is checked first, which spares the table search for a control not yet staged.
    // StageLine calls this inside its transaction, so the old row's deletion stands or falls with
    // the new row.
    if (!control.isEmpty() && StagedControls.contains(control) &&
        m_staging.Locate(kImportRunColumn + QStringLiteral(";Control"), QVariantList{ImportRun, control}))
        m_staging.Delete();
}

bool TDUQDirectImport::StageLine(const QString& line, int n, int total)
{
    Q_UNUSED(total);
    TPairs kv;
    QString error;
    // Fails before the table is touched, so there is nothing to undo.
    if (!m_parser.BuildKVList(TDealValues::Parse(line), m_flags, kv, error)) {
        if (Log)
            Log(QStringLiteral("Direct import, deal %1 is left out: %2").arg(n).arg(error));
        return false;
    }
    QString control = ControlOf(kv);
    try {
        // The staged row's id is drawn and written under one write lock, and the row replaces its earlier one
        // whole or not at all.
        kyx::db::Transaction tx(m_session, QStringLiteral("Direct import staging"));
        DropStagedByThisRequest(control);
        m_staging.Append();
        SetStagedColumns(kv, n);
        DUQImportBeforePost(m_staging);
        // Read back from the row because the next Locate compares the stored value; a control that
        // did not fit was cleared and is blank here.
        control = m_staging.FieldByName(QStringLiteral("Control"))->AsString().trimmed();
        m_staging.Post();
        tx.Commit();
        // Added after the commit, so a deal whose row was rolled back is not listed as staged.
        StagedControls << control;
        return true;
    } catch (const std::exception& e) {
        // The transaction lives in the try block and has already ended here; this drops the
        // appended row that was not posted.
        m_staging.Cancel();
        if (Log)
            Log(QStringLiteral("Direct import, deal %1 is left out: %2").arg(n).arg(QString::fromUtf8(e.what())));
        return false;
    }
}

// Throws when the column is missing or a date cannot be read; SetStagedColumns catches that,
// clears the column and logs it. An empty value clears the column, but blanks alone are not empty
// and fail in a date column.
void TDUQDirectImport::SetColumn(Dataset& row, const QString& column, const QString& value)
{
    Field* f = row.FindField(column);
    if (f == nullptr)
        throw std::runtime_error("no such column in the staging table");
    if (value.isEmpty()) {
        f->Clear();
        return;
    }
    if (f->DataType() == kyx::db::ftDate || f->DataType() == kyx::db::ftDateTime) {
        // Two forms are accepted: "03/15/2024" and "20240315" both give 15 March 2024, while
        // "2024-03-15" throws.
        QDate d = QDate::fromString(value.trimmed(), QStringLiteral("MM/dd/yyyy"));
        if (!d.isValid())
            d = QDate::fromString(value.trimmed(), QStringLiteral("yyyyMMdd"));
        if (!d.isValid())
            throw std::runtime_error(QStringLiteral("\"%1\" is no date").arg(value).toStdString());
        f->SetAsDate(d);
        return;
    }
    f->SetAsString(value);
}

void TDUQDirectImport::SetQelColumn(Dataset& row, const QString& column, const QString& value)
{
    if (Is(column, "VehAxle")) {
        ClearColumn(row, column);
    } else if (Is(column, "EmisOdom")) {
        // Reads the body from the row being filled, so the VehBody pair must come before EmisOdom.
        // "SW" clears the column, the listed bodies take the value, and any other body leaves the
        // column untouched.
        const QString body = row.FieldByName(QStringLiteral("VehBody"))->AsString().trimmed().toUpper();
        if (body == QLatin1String("SW"))
            ClearColumn(row, column);
        else if (QStringList{QStringLiteral("TK"), QStringLiteral("TRL"), QStringLiteral("RECT"),
                             QStringLiteral("RCCT"), QStringLiteral("UT")}
                     .contains(body))
            SetColumn(row, column, value);
    } else if (Is(column, "Lien1FirstName") && !value.isEmpty()) {
        // The value is used as a lien code, not a name: "12-345" is stored as "12345" and looked
        // up in Lien. Without a match the code alone stays in the row. An empty value takes the
        // last branch, which clears the column.
        const QString code = QString(value).remove(u'-');
        SetColumn(row, column, code);
        const QString where = QStringLiteral("from Lien where LienCode = :c");
        if (m_session.SelectValue(QStringLiteral("select count(*) ") + where, {code}, kyx::db::Session::dbData).toInt() == 0)
            return;
        // Target column and Lien column. The names come from this fixed list because a column name
        // cannot be bound as a parameter; the code is bound. An empty Lien field clears its
        // target.
        const std::pair<const char*, const char*> lien[] = {
            {"Lien1LastName", "Name"}, {"Lien1Address", "Address1"}, {"LienA1MiddleName", "Address2"},
            {"Lien1City", "City"},     {"Lien1State", "State"},      {"Lien1Zip", "Zip"}};
        for (const auto& [target, source] : lien)
            SetColumn(row, QString::fromLatin1(target),
                      m_session.SelectValue(QStringLiteral("select %1 ").arg(QLatin1String(source)) + where, {code},
                                            kyx::db::Session::dbData)
                          .toString());
    } else if (Is(column, "VehOdom")) {
        if (m_odometerStatus)
            SetColumn(row, column, value);
        else
            ClearColumn(row, column);
    } else {
        SetColumn(row, column, value);
    }
}

// Must run after all the pairs are set and before Post, since it corrects columns in the light of
// others.
void TDUQDirectImport::DUQImportBeforePost(Dataset& row)
{
    const auto text = [&row](const char* name) { return row.FieldByName(QString::fromLatin1(name))->AsString().trimmed(); };
    const auto set = [&row](const char* name, const QString& value) {
        row.FieldByName(QString::fromLatin1(name))->SetAsString(value);
    };
    if (Is(text("Own1Type"), "L")) {
        // Read before OwnNames is overwritten with "1" below. For a lease, "3" gives LeaseNames
        // "2"; "2" gives "1" and clears Own2LastName; other counts leave LeaseNames as it was.
        const QString owners = text("OwnNames");
        if (owners == QLatin1String("3")) {
            set("LeaseNames", QStringLiteral("2"));
        } else if (owners == QLatin1String("2")) {
            set("LeaseNames", QStringLiteral("1"));
            ClearColumn(row, QStringLiteral("Own2LastName"));
        }
        set("OwnNames", QStringLiteral("1"));
    } else {
        ClearColumn(row, QStringLiteral("LeaseName"));
    }
    const QString agent = text("InsAgentNo");
    if (!agent.isEmpty())
        set("InsAgentNo", QString(agent).remove(u'-'));
    // Without a number source the Id keeps whatever the appended row holds.
    if (NextReg)
        row.FieldByName(QStringLiteral("Id"))->SetAsInteger(NextReg());
    // DropStagedByThisRequest finds this request's rows by this stamp, so it must be in place
    // before the row is posted.
    row.FieldByName(kImportRunColumn)->SetAsString(ImportRun);
    set("Lease1Sex", QStringLiteral("N"));
    for (int i = 1; i <= 10; ++i)
        ClearColumn(row, QStringLiteral("Msg%1").arg(i));
}
