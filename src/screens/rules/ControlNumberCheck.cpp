/*
 * Compares control numbers and confirms a typed one through TControlNumberStore, whose functions
 * tie the same steps to registrations or to inquiries. ConfirmControlNumber looks for the number,
 * writes it into the row and only then moves the counter. The stores hold references to the
 * process and session and a pointer to the company, so these must outlive them.
 */
#include "screens/rules/ControlNumberCheck.h"

#include "framework/cCompany.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "processing/records/udmdXoqProcess.h"

int CompareControlNumbers(const QString& a, const QString& b)
{
    // Length decides before any character does: "99" comes before "100", although a plain text
    // comparison would put it after.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return QString::compare(a.toUpper(), b.toUpper(), Qt::CaseSensitive);
}

QString CounterAfterConfirm(const QString& stored, const QString& confirmed)
{
    // With 105 stored, confirming 103 returns 105. An empty stored counter sets no lower bound, so
    // the successor of the confirmed number is used.
    if (!stored.isEmpty() && CompareControlNumbers(confirmed, stored) < 0)
        return stored;
    QString next = confirmed.toUpper();
    TCompany::DetermineNewControlNumber(next);
    return next;
}

bool ConfirmControlNumber(const TControlNumberStore& store, const QString& number)
{
    if (number.trimmed().isEmpty())
        return false;
    const QString wanted = number.toUpper();
    // A store without this check skips it, whereas one without changeKey refuses the number, since
    // no row could take it.
    if (store.used && store.used(wanted))
        return false;
    if (!store.changeKey || !store.changeKey(wanted))
        return false;
    // Reached only once the row holds the number, so a refused number does not move the counter.
    if (store.automatic && store.automatic() && store.moveCounter)
        store.moveCounter([&wanted](const QString& stored) { return CounterAfterConfirm(stored, wanted); });
    return true;
}

namespace
{
using Next = std::function<QString(const QString&)>;

std::function<bool(const QString&)> UsedIn(kyx::db::Session& session, const char* table, const char* archive,
                                           const char* column)
{
    // Both halves use ?1, so one bound number is searched in the current and the archive table
    // together.
    const QString sql = QStringLiteral("select count(*) from (select %3 from %1 where upper(%3) = upper(?1) "
                                       "union all select %3 from %2 where upper(%3) = upper(?1))")
                            .arg(QString::fromLatin1(table), QString::fromLatin1(archive), QString::fromLatin1(column));
    return [&session, sql](const QString& number) {
        return session.SelectValue(sql, {number}, kyx::db::Session::dbCompany).toLongLong() > 0;
    };
}

// Takes the stored counter (storing its successor) and puts the one `next` gives, under one write lock.
void MoveCounter(kyx::db::Session& session, const Next& next, const std::function<QString()>& take,
                 const std::function<bool(const QString&)>& put)
{
    kyx::db::Transaction tx(session, QStringLiteral("Company"));
    // Taking already stores the successor, so put must always follow to set the final value. With
    // 105 stored and 103 confirmed, take returns 105 and steps the counter, then put writes 105
    // back.
    const QString stored = take();
    if (stored.isEmpty())
        return; // the company row is gone (already told); nothing moves
    put(next(stored));
    tx.Commit();
}
} // namespace

TControlNumberStore RegistrationNumberStore(TdmdXoqProcess& process, TCompany* company, kyx::db::Session& session)
{
    TControlNumberStore s;
    s.used = UsedIn(session, "Regt", "RegtPg", "Control");
    s.changeKey = [&process](const QString& n) { return process.ChangeRegtCtrlNumber(n); };
    s.automatic = [company] { return company != nullptr && company->UseAutoControl(); };
    s.moveCounter = [company, &session](const Next& next) {
        MoveCounter(
            session, next, [company] { return company->IncControlNumber(); },
            [company](const QString& n) { return company->SetControlNumber(n); });
    };
    return s;
}

TControlNumberStore InquiryNumberStore(TdmdXoqProcess& process, TCompany* company, kyx::db::Session& session)
{
    TControlNumberStore s;
    s.used = UsedIn(session, "Inquiry", "InquiryArch", "Reference");
    s.changeKey = [&process](const QString& n) { return process.ChangeInqCtrlNumber(n); };
    s.automatic = [company] { return company != nullptr && company->UseInqAutoControl(); };
    s.moveCounter = [company, &session](const Next& next) {
        MoveCounter(
            session, next, [company] { return company->IncInqControlNumber(); },
            [company](const QString& n) { return company->SetInqControlNumber(n); });
    };
    return s;
}
