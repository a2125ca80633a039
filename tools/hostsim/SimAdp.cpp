/*
 * Plays the ADP peer by searching the request text with patterns instead of parsing it as XML.
 * answer() finds the document kind, applies the faults set for the test, lets answerKind() choose
 * a handler and then saves the books. StartWIP creates an entry in m_entries and hands out its id;
 * TransWIP, ErrWIP and PostWIP work on that entry and need the id. m_order lists the same ids in
 * opening order, and the books files carry entries and numbering over a restart.
 */
#include "SimAdp.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

namespace hostsim
{
namespace
{
// Takes the first match anywhere in the text and leaves entities undecoded. Nothing anchors the
// front of the name, so "ID" would also match inside TransID="...".
QString Attribute(const QString& text, const QString& name)
{
    const QRegularExpression re(name + QStringLiteral("=\"([^\"]*)\""));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Matches an element without attributes or child elements: "<UserID> KIM </UserID>" gives "KIM".
QString Element(const QString& text, const QString& name)
{
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(name));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}
} // namespace

QByteArray SimAdp::answer(const QByteArray& request)
{
    const QString text = QString::fromUtf8(request);
    const QString transId = Attribute(text, QStringLiteral("TransID"));
    // The first of these elements in the text decides, so the declaration and label ahead of it do
    // no harm. The \b keeps longer names that merely begin alike from matching.
    static const QRegularExpression root(QStringLiteral("<(ValidUser|StartWIP|TransWIP|ErrWIP|PostWIP)\\b"));
    const QString kind = root.match(text).captured(1);
    // Noted before the faults apply, so a test can see in the log that a request arrived even when
    // it gets no answer.
    note(kind.isEmpty() ? QStringLiteral("UNKNOWN") : kind + QLatin1Char(' ') + transId);
    // These two faults return before a handler runs, so neither the entries nor the books change.
    if (faulty("silent"))
        return {};
    if (faulty("garbage"))
        return "THE SIMULATED DMS HAS NO ANSWER";
    const QByteArray answered = answerKind(kind, text, transId);
    // Saved before the answer is returned, so a test that has the answer can already read the
    // change in the file.
    writeBooks();
    // The entry is opened all the same; only its answer is lost on the way back.
    if (kind == QLatin1String("StartWIP") && faulty("loseheader"))
        return {};
    return answered;
}

// Only the sending is put off; the entry is changed by answer(), not here.
int SimAdp::replyDelay(const QByteArray& request) const
{
    if (faulty("latedetail") && request.contains("<TransWIP"))
        return LateAnswerMs;
    return SimEtxPeer::replyDelay(request);
}

QByteArray SimAdp::answerKind(const QString& kind, const QString& text, const QString& transId)
{
    if (kind == QLatin1String("ValidUser"))
        return validUser(text);
    if (kind == QLatin1String("StartWIP"))
        return startWip(text);
    if (kind == QLatin1String("TransWIP"))
        return transWip(text, transId);
    if (kind == QLatin1String("ErrWIP"))
        return errWip(transId);
    if (kind == QLatin1String("PostWIP"))
        return postWip(transId);
    return "<Error><RtnCode>99</RtnCode></Error>";
}

// A user named LOCKED is refused; any other is known.
QByteArray SimAdp::validUser(const QString& text)
{
    // The comparison is exact after trimming, so "locked" is let through. The password is not
    // looked at.
    const QString user = Element(text, QStringLiteral("UserID"));
    const QString error = user == QLatin1String("LOCKED") ? QStringLiteral("USER IS LOCKED") : QString();
    return QStringLiteral("<ValidUser><ErrorText>%1</ErrorText><UserName>%2</UserName></ValidUser>")
        .arg(error, user.toHtmlEscaped())
        .toUtf8();
}

// Opens a journal entry under a new transaction id, for the company and day its header names.
QByteArray SimAdp::startWip(const QString& text)
{
    // Counted up first, so a new peer's first entry is "SIM*1*JE1001". The counter never goes
    // down, which keeps the id of a removed entry from being given out again.
    const int number = ++m_next;
    const QString opened = QStringLiteral("SIM*%1*JE%2").arg(number).arg(1000 + number);
    Entry entry;
    entry.company = Attribute(text, QStringLiteral("Company"));
    entry.date = Attribute(text, QStringLiteral("Date"));
    m_entries.insert(opened, entry);
    m_order << opened;
    // The refusal comes after the entry is stored, and its id is in the answer either way, so a
    // test can still ask for or remove the entry.
    const char* code = faulty("refuseheader") ? "4" : "0";
    return QStringLiteral("<StartWIP RtnCode=\"%1\" ErrorCode=\"0\" TransID=\"%2\"/>")
        .arg(QLatin1String(code), opened)
        .toUtf8();
}

// The detail of an open entry: the entry takes its lines; the answer gives their total, and an error for each
// line without an amount.
QByteArray SimAdp::transWip(const QString& text, const QString& transId)
{
    const auto held = m_entries.find(transId);
    if (held == m_entries.end())
        return "<TransWIP><RtnCode>9</RtnCode></TransWIP>";
    qint64 total = 0;
    int lines = 0;
    QStringList errors;
    // Only a whole number counts as an amount; a Line without one is not matched, and so neither
    // counted nor reported. [^>]* keeps a match within one tag.
    static const QRegularExpression line(QStringLiteral("<Line [^>]*Amount=\"(-?\\d+)\"[^>]*>"));
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        ++lines;
        const qint64 amount = m.captured(1).toLongLong();
        // toLongLong() gives 0 for a number too large for 64 bits, so such a line is reported here
        // as well.
        if (amount == 0)
            errors << QStringLiteral("LINE %1 HAS NO AMOUNT").arg(Attribute(m.captured(0), QStringLiteral("Control")));
        total += amount;
    }
    // Details add up while errors are replaced, and a detail with errors is still taken. The same
    // detail of 1500 sent twice leaves a total of 3000 for errWip(), although each answer here
    // says 1500.
    held->details += 1;
    held->lines += lines;
    held->total += total;
    held->errors = errors;
    return QStringLiteral("<TransWIP><RtnCode>%1</RtnCode><CreditAmt>-%2</CreditAmt><DebitAmt>%2</DebitAmt></TransWIP>")
        .arg(errors.isEmpty() ? 0 : 1)
        .arg(total)
        .toUtf8();
}

// What the peer holds of an entry: whether it took a detail, the detail's amounts and its errors.
QByteArray SimAdp::errWip(const QString& transId) const
{
    const auto held = m_entries.constFind(transId);
    if (held == m_entries.cend())
        return "<ErrWIP><RtnCode>9</RtnCode><ErrCnt>0</ErrCnt></ErrWIP>";
    QString list = QStringLiteral("<ErrWIP><RtnCode>0</RtnCode><Detail>%1</Detail><ErrCnt>%2</ErrCnt>"
                                  "<CreditAmt>-%3</CreditAmt><DebitAmt>%3</DebitAmt>")
                       .arg(held->details > 0 ? QLatin1Char('Y') : QLatin1Char('N'))
                       .arg(held->errors.size())
                       .arg(held->total);
    for (const QString& e : held->errors)
        list += QStringLiteral("<ErrMsg>%1</ErrMsg>").arg(e.toHtmlEscaped());
    return (list + QStringLiteral("</ErrWIP>")).toUtf8();
}

QByteArray SimAdp::postWip(const QString& transId)
{
    // Checked before the removal, so the entry stays in the books and a later ErrWIP still finds
    // it.
    if (faulty("dropremoval"))
        return {};
    if (!m_entries.remove(transId))
        return "<PostWIP><RtnCode>9</RtnCode></PostWIP>";
    // Both containers must lose the id: books() goes by m_order and would print a blank entry for
    // one missing from m_entries.
    m_order.removeAll(transId);
    return "<PostWIP><RtnCode>0</RtnCode></PostWIP>";
}

QStringList SimAdp::books() const
{
    QStringList lines;
    // QHash keeps no order, so the list of ids gives the lines their stable sequence.
    for (const QString& id : m_order) {
        const Entry e = m_entries.value(id);
        QString line = QStringLiteral("%1 %2 %3 details=%4 lines=%5 debit=%6")
                           .arg(id, e.company, e.date)
                           .arg(e.details)
                           .arg(e.lines)
                           .arg(e.total);
        if (!e.errors.isEmpty()) {
            QStringList texts;
            // Encoding removes blanks and commas, so the joined texts stay one word for
            // readBooks(): "LINE A1 HAS NO AMOUNT" becomes "LINE%20A1%20HAS%20NO%20AMOUNT".
            for (const QString& error : e.errors)
                texts << QString::fromLatin1(QUrl::toPercentEncoding(error));
            line += QStringLiteral(" errors=") + texts.join(QLatin1Char(','));
        }
        lines << line;
    }
    return lines;
}

// Call it before the first request: entries opened earlier could bear the same ids as those in the
// file. An empty path turns the books off.
void SimAdp::setBooksFile(const QString& path)
{
    m_booksFile = path;
    readBooks();
}

// Takes up the entries a books file names, as books() wrote them; the next entry opened gets a number after theirs
// and after every entry opened before.
void SimAdp::readBooks()
{
    QFile last(m_booksFile + QStringLiteral(".last"));
    // Read on its own, so the numbering survives a missing books file. Text that is no number
    // gives 0 and changes nothing.
    if (!m_booksFile.isEmpty() && last.open(QIODevice::ReadOnly))
        m_next = qMax(m_next, last.readAll().trimmed().toInt());
    QFile file(m_booksFile);
    if (m_booksFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    // Mirrors the line books() writes, so the two must change together. The second capture is the
    // number within the id.
    static const QRegularExpression line(QStringLiteral(
        "^(SIM\\*(\\d+)\\*\\S*) (\\S*) (\\S*) details=(\\d+) lines=(\\d+) debit=(-?\\d+)(?: errors=(\\S*))?$"));
    for (const QByteArray& bytes : file.readAll().split('\n')) {
        const auto m = line.match(QString::fromUtf8(bytes).trimmed());
        // Also passes over the empty piece after the last line break.
        if (!m.hasMatch())
            continue;
        Entry entry;
        entry.company = m.captured(3);
        entry.date = m.captured(4);
        entry.details = m.captured(5).toInt();
        entry.lines = m.captured(6).toInt();
        entry.total = m.captured(7).toLongLong();
        // Split before decoding, since a decoded text may itself hold a comma.
        for (const QString& text : m.captured(8).split(QLatin1Char(','), Qt::SkipEmptyParts))
            entry.errors << QUrl::fromPercentEncoding(text.toLatin1());
        m_entries.insert(m.captured(1), entry);
        m_order << m.captured(1);
        m_next = qMax(m_next, m.captured(2).toInt());
    }
}

void SimAdp::writeBooks() const
{
    if (m_booksFile.isEmpty())
        return;
    // QSaveFile replaces the old file at commit(), so a failed write leaves the previous books
    // whole.
    QSaveFile file(m_booksFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const QString& line : books())
        file.write(line.toUtf8() + '\n');
    file.commit();
    // The number of the last entry opened, beside the books: an entry posted and gone keeps its number to itself.
    QSaveFile last(m_booksFile + QStringLiteral(".last"));
    if (last.open(QIODevice::WriteOnly)) {
        // With entry 5 opened and removed, the books are empty but this file says 5, so a
        // restarted peer opens 6.
        last.write(QByteArray::number(m_next) + '\n');
        last.commit();
    }
}

} // namespace hostsim
