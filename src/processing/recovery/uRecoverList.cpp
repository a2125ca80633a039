// The host's list of the company's control numbers ("RLST"), read page by page.
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cCustomKyxApplHelpers.h"
#include "platform/ui/DialogService.h"
#include "processing/codec/RecordFields.h"
#include "processing/host/ProcessContext.h"
#include "processing/host/uDMHost.h"
#include "processing/recovery/uRecover.h"

using namespace kyx;

namespace
{

// Where the list's problems go: a warning box for the clerk, else the unattended recovery's log.
struct TRecoverListTeller {
    bool interactive;
    const TRecoveryLog& log;

    void operator()(const QString& message) const
    {
        if (interactive)
            MessageDlg(message, mtWarning, TMsgDlgButtons{mbOK});
        else
            LogRecoveryProblem(log, message);
    }
};

QStringList request(const TdmHost* host, const QDate& from, const QDate& to, const QString& type,
                    const QString& continuation)
{
    TCustomKYXApplication* app = host != nullptr ? host->Application() : nullptr;
    TCompany* company = processing::company(app);
    QStringList lines;
    TNameValueFields r(lines);
    r.setText(QStringLiteral("StateCode"), processing::stateCode(app) + QStringLiteral("04"));
    r.setText(QStringLiteral("CompanyCode"), processing::hostCode(app, host));
    // The list request carries the whole product version, not a record's five characters.
    const QString version = processing::appValue(app, [](TCustomKYXApplication& a) { return a.GetProdVer(); });
    r.setText(QStringLiteral("UserID"), processing::userId(app));
    r.setText(QStringLiteral("TransType"), QStringLiteral("RLST"));
    r.setText(QStringLiteral("Dealer"), company != nullptr ? company->DMVCode() : QString());
    r.setText(QStringLiteral("Version"), version);
    r.setText(QStringLiteral("RegCertFee"), continuation);
    r.setText(QStringLiteral("XOQLevel"), QStringLiteral("3"));
    r.setText(QStringLiteral("ReqTransType"), type);
    if (from.isValid())
        r.setText(QStringLiteral("FromDate"), DateTimeToXOQDate(from));
    if (to.isValid())
        r.setText(QStringLiteral("ToDate"), DateTimeToXOQDate(to));
    return lines;
}

// One page; false when the paging must stop with a failure.
bool sendPage(TdmHost* host, QStringList& lines, QString& continuation, QStringList& list,
              const TRecoverListTeller& tell)
{
    QString errMsg;
    QStringList answer = lines;
    const TVantrelReturn rc =
        host != nullptr ? host->SendRecord(errMsg, lines, answer, rtRecovery, rtRecovery) : vtFailure;
    if (rc != vtGoodPacket) {
        if (tell.interactive)
            tell(errMsg.isEmpty() ? QStringLiteral("Errors establishing connection to XOQ Host") : errMsg);
        else
            tell(QStringLiteral("SendRecoverListRec: SendRecord failed. TVantrelReturn status: %1")
                     .arg(static_cast<int>(rc)));
        return false;
    }
    TNameValueFields a(answer);
    const QString status = a.text(QStringLiteral("TransStat")).left(1);
    bool result = true;
    QString blob, message;
    continuation.clear();
    if (status == u"0") {
        blob = a.text(QStringLiteral("ControlBlob"));
    } else if (status == u"4") {
        blob = a.text(QStringLiteral("ControlBlob"));
        continuation = a.text(QStringLiteral("RegCertFee"));
    } else if (status == u"3") {
        message = QStringLiteral("No records available");
    } else {
        result = false;
        message = status == u"1"   ? QStringLiteral("Fatal Edit Error")
                  : status == u"2" ? QStringLiteral("Data Base not available")
                                   : QString();
    }
    if (!blob.isEmpty())
        ConvertRecoverListMemo(blob, list);
    else if (!message.isEmpty())
        tell(message);
    return result;
}

} // namespace

void ConvertRecoverListMemo(const QString& RecoverListStr, QStringList& StringList)
{
    int taken = 0;
    for (qsizetype pos = 0; pos < RecoverListStr.size() && RecoverListStr.at(pos) != u'*' && taken < kRecoverListPageMax;
         pos += 8, ++taken)
        StringList << RecoverListStr.mid(pos, 8);
}

// The list is the host's whole list or none: a page that fails, a position the host repeats and a list cut at the
// page limit all answer false, with the pages read so far left in the list.
bool SendRecoverList(TdmHost* host, const QDate& FromDate, const QDate& ToDate, const QString& TType,
                     QStringList& RecoverListList, bool Interactive, const TRecoveryLog& unattendedLog)
{
    const TRecoverListTeller tell{Interactive, unattendedLog};
    RecoverListList.clear();
    QString continuation;
    int previous = 0;
    for (int page = 0; page < kRecoverListMaxPages; ++page) {
        QStringList lines = request(host, FromDate, ToDate, TType, continuation);
        try {
            if (!sendPage(host, lines, continuation, RecoverListList, tell))
                return false;
        } catch (const std::exception& e) {
            tell(QStringLiteral("SendRecoverListRec: %1").arg(QString::fromUtf8(e.what())));
            return false;
        }
        bool ok = false;
        const int next = continuation.trimmed().toInt(&ok);
        if (!ok || next <= 0)
            return true;
        // A host that repeats a continuation would be asked for the same page for ever.
        if (next <= previous) {
            tell(QStringLiteral("The host repeated the recover list position %1: the list ends there.").arg(next));
            return false;
        }
        previous = next;
    }
    tell(QStringLiteral("The recover list was cut after %1 pages.").arg(kRecoverListMaxPages));
    return false;
}
