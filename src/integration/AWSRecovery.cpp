/*
 * Recovers typed deal numbers over one socket connection and turns each into a scrambled import
 * file. Send opens the connection and passes the valid numbers to RecoverDeal, which asks the
 * groups in turn, then fetches the dealer and customer records and hands over to
 * WriteADPImportFile. Requests travel through Ask and SendXMLDocument, which exchange files with
 * the socket. The replies of one deal gather in m_tags, told apart by name prefixes, so the list
 * must be cleared before a deal reply is read and be complete before the line is built.
 */
#include "integration/AWSRecovery.h"

#include "integration/AccountingDocuments.h"
#include "platform/text/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
const QString kLastRequest = QStringLiteral("XML_Last_Request.xml");
const QString kLastReply = QStringLiteral("XML_Last_Reply.xml");

// The exchange files are working copies for the clerk's support: written plainly, not synced to disk.
bool WritePlain(const QString& path, const QByteArray& bytes, QString* why = nullptr)
{
    // QFile buffers its writes, so a full disk may show up as late as the flush; success therefore
    // needs the open, the full byte count and the flush.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush())
        return true;
    if (why)
        *why = file.errorString();
    return false;
}
} // namespace

// The socket is held by reference and must outlive this object.
TAWSRecovery::TAWSRecovery(TAWSRecoverySetup setup, IDmsSocket& socket) : m_setup(std::move(setup)), m_socket(socket)
{
}

// The log gets one line per failure, so carriage returns become blanks there; the box shows the
// text unchanged.
void TAWSRecovery::Fail(const QString& line, bool show)
{
    if (show && m_setup.Show)
        m_setup.Show(line);
    if (m_setup.Log)
        m_setup.Log(QString(line).replace(QLatin1Char('\r'), QLatin1Char(' ')));
}

// A blank number in the first row ends the run before connecting, whatever later rows hold; blank
// rows further down are skipped. An invalid number gets its status without any request being sent.
bool TAWSRecovery::Send(QList<TAWSDealRow>& rows, const std::function<void(int)>& changed)
{
    if (rows.isEmpty() || rows.first().DealNumber.trimmed().isEmpty())
        return true;
    if (!m_socket.Open(m_setup.Host, m_setup.Port)) {
        Fail(QStringLiteral("Could not connect to Host DMS IP Address ") + m_setup.Host, true);
        return false;
    }
    for (int i = 0; i < rows.size(); ++i) {
        const QString deal = rows.at(i).DealNumber.trimmed();
        if (deal.isEmpty())
            continue;
        // Set and announced before RecoverDeal, which blocks until its replies arrive or time out.
        rows[i].Status = aws::Recovering;
        if (changed)
            changed(i);
        rows[i].Status = IsValidDealNumber(deal) ? RecoverDeal(deal) : aws::BadNumber;
        if (changed)
            changed(i);
    }
    m_socket.Close();
    return true;
}

QByteArray TAWSRecovery::SendXMLDocument(const QByteArray& request)
{
    // Counted before anything can fail, so an attempt whose request file cannot be written counts
    // too.
    ++m_requests;
    const QString requestPath = QDir(m_setup.ExchangeDir).filePath(kLastRequest);
    const QString replyPath = QDir(m_setup.ExchangeDir).filePath(kLastReply);
    // Both files have fixed names; removing them first keeps an earlier reply from being read as
    // the answer to this request.
    QFile::remove(requestPath);
    QFile::remove(replyPath);
    QString why;
    // The relay adds the ETX that ends the request on the wire (it sends no control byte read from a file).
    QByteArray body = request;
    if (body.endsWith(TDmsConversation::Etx))
        body.chop(TDmsConversation::Etx.size());
    if (!WritePlain(requestPath, body, &why)) {
        Fail(QStringLiteral("The request file %1 cannot be written: %2").arg(requestPath, why), true);
        return {};
    }
    // The result is kept for later so that the request file is removed whether or not the send
    // worked.
    const bool sent = m_socket.WriteFromFileDelim(requestPath, TDmsConversation::Etx);
    // The request carries the product server's password: it does not stay on disk.
    QFile::remove(requestPath);
    if (!sent)
        Fail(QStringLiteral("VantrelSocketWriteFromFile failed ") + requestPath, true);
    if (!m_socket.ReadUntilToFileDelim(replyPath, TDmsConversation::Etx, m_setup.TimeOutSeconds)) {
        Fail(QStringLiteral("Timeout while waiting for XML reply.") + QStringLiteral(" (") + m_socket.LastError() +
                 QLatin1Char(')'),
             false);
        return {};
    }
    // A missing or oversized reply file comes back empty, which callers treat like a failed
    // request.
    return AccountingDocument(replyPath);
}

QByteArray TAWSRecovery::Ask(const QByteArray& request, const QString& copyName)
{
    const QByteArray reply = SendXMLDocument(request);
    // Written even when the reply is empty, so a failed request does not leave an earlier deal's
    // copy in place.
    if (!copyName.isEmpty())
        WritePlain(QDir(m_setup.ExchangeDir).filePath(copyName), reply);
    return reply;
}

QString TAWSRecovery::RecoverDeal(const QString& dealNumber)
{
    if (m_setup.Groups.isEmpty())
        return aws::NoGroups;
    QString found;
    bool lastSaidNone = false, readable = false;
    for (const QString& group : m_setup.Groups) {
        const QByteArray reply = Ask(BuildXmlDealRequest(m_setup.Product, group, dealNumber),
                                     QStringLiteral("XML_Deal_Reply.xml"));
        // Cleared for each group, so that fields from a group without the deal do not mix with
        // those of the next.
        m_tags.Clear();
        readable = !reply.isEmpty() && ReadAWSReply(reply, QStringLiteral("Deal_"), false, m_tags);
        if (!reply.isEmpty() && !readable)
            Fail(QStringLiteral("XML Scanner could not initialized "), true);
        const QString code = m_tags.Value(QStringLiteral("Deal_ErrorCode"));
        const QString message = m_tags.Value(QStringLiteral("Deal_ErrorMessage"));
        // Describes the last group asked. If A times out and B answers code "0" without a message
        // and is not taken as holding the deal, the result is NotFound; in the reverse order it is
        // Problem.
        lastSaidNone = readable && code == QLatin1String("0") && message.isEmpty();
        if (!reply.isEmpty() && GroupHasDeal(reply.size(), readable, code, message)) {
            found = group;
            break;
        }
    }
    if (found.isEmpty())
        return lastSaidNone ? aws::NotFound : aws::Problem;
    const QByteArray dealer = Ask(BuildXmlDealerRequest(m_setup.Product, found), QStringLiteral("XML_Dealer_Reply.xml"));
    // Adds to the deal's tags without clearing them, since the import line draws on both.
    ReadAWSReply(dealer, QString(), true, m_tags);
    // The loop stopped at the group that held the deal, so this flag speaks of that group's reply;
    // an unreadable one gives no customer codes to ask for.
    if (readable)
        ReadCustomers(found);
    if (m_setup.ImportDir.isEmpty())
        return aws::Recovered;
    return WriteADPImportFile(dealNumber);
}

void TAWSRecovery::ReadCustomers(const QString& group)
{
    // Read the four codes first: each reply adds names to the same list.
    const QString owner = m_tags.Value(QStringLiteral("Deal_CustNo"));
    const QString coOwner = m_tags.Value(QStringLiteral("Deal_CoCustNo"));
    const QString finance = m_tags.Value(QStringLiteral("Deal_FinanceSource"));
    const QString lessor = m_tags.Value(QStringLiteral("Deal_FinInstituteCode"));
    // Kept so that a lessor equal to the finance source can be read again under "Lessor_" without
    // a second request.
    QByteArray lienHolderReply;
    // Asks for one record and files it under its prefix: owner code 1234 is requested as "4*1234"
    // and its fields become "Owner_" tags.
    const auto customer = [&](const QString& item, const QString& prefix, const QString& copy) {
        const QByteArray reply = Ask(BuildXmlCustomerRequest(m_setup.Product, group, item), copy);
        ReadAWSReply(reply, prefix, false, m_tags);
        return reply;
    };
    if (!owner.isEmpty())
        customer(QStringLiteral("4*") + owner, QStringLiteral("Owner_"), QStringLiteral("XML_Owner_Reply.xml"));
    if (!coOwner.isEmpty())
        customer(QStringLiteral("4*") + coOwner, QStringLiteral("CoOwner_"), QStringLiteral("XML_CoOwner_Reply.xml"));
    if (!finance.isEmpty())
        lienHolderReply = customer(QStringLiteral("3*") + finance, QStringLiteral("LienHolder_"),
                                   QStringLiteral("XML_LienHolder_Reply.xml"));
    if (lessor.isEmpty())
        return;
    // The lessor is not empty here, so equality means the finance branch ran and lienHolderReply
    // holds its answer.
    if (lessor == finance) {
        WritePlain(QDir(m_setup.ExchangeDir).filePath(QStringLiteral("XML_Lessor_Reply.txt")), lienHolderReply);
        ReadAWSReply(lienHolderReply, QStringLiteral("Lessor_"), false, m_tags);
    } else {
        customer(QStringLiteral("3*") + lessor, QStringLiteral("Lessor_"), QStringLiteral("XML_Lessor_Reply.txt"));
    }
}

// The number can serve as a file name because Send admits no number that fails IsValidDealNumber.
// Each failure is reported and ends as NotWritten.
QString TAWSRecovery::WriteADPImportFile(const QString& dealNumber)
{
    QByteArray csv;
    QString why;
    if (!kyx::ReadTextFileBytes(m_setup.TemplatePath, &csv, &why)) {
        Fail(QStringLiteral("The column template %1 cannot be read: %2").arg(m_setup.TemplatePath, why), true);
        return aws::NotWritten;
    }
    // Must come before BuildAdpLine: it puts the split names and the computed date into the list
    // from which the line is filled.
    UpdateAdpMetaData(m_tags, m_setup.Today, m_setup.ShortDateFormat);
    const QByteArray line = BuildAdpLine(csv, m_tags, why);
    if (line.isEmpty()) {
        Fail(QStringLiteral("Unable to write to import table - %1 (deal %2)").arg(why, dealNumber), true);
        return aws::NotWritten;
    }
    // Written whole under a temporary name and renamed when complete: the import road never sees half a file.
    const QString path = QDir(m_setup.ImportDir).filePath(FileNameOf(dealNumber));
    if (!kyx::WriteFileSafely(path, ScrambleAdp(line, m_setup.Key), &why)) {
        Fail(QStringLiteral("Unable to write to import table - %1").arg(why), true);
        return aws::NotWritten;
    }
    return aws::Recovered;
}
