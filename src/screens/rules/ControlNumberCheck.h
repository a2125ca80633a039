#pragma once
// What confirming a control number in the control-number dialogs does: the number is refused while a row
// already holds it (in any case, current or archived), else it becomes the row's number; with automatic
// numbering the company counter then moves past it. The shared counter never moves backwards: a free number
// below the stored one leaves the counter where it is, so numbers handed out later are not handed out twice.
#include <QString>
#include <functional>

// The order the company counter steps numbers in: a longer number comes later; numbers of one length compare
// character by character, without regard to case. Negative, zero or positive as a is before, equal to or after b.
int CompareControlNumbers(const QString& a, const QString& b);

// The counter to store after `confirmed` was taken while `stored` was the counter: the successor of
// `confirmed` when it is not below `stored`; `stored` unchanged otherwise.
QString CounterAfterConfirm(const QString& stored, const QString& confirmed);

inline const QString kControlNumberExists = QStringLiteral("The Control Number you selected already exists.\r\n"
                                                           "Please enter a new Control Number or Cancel.");

struct TControlNumberStore {
    // Whether any row (current or archived) holds the number, compared without regard to case.
    std::function<bool(const QString& number)> used;
    // Writes the number into the current row when no row holds it; true when the row now holds it.
    std::function<bool(const QString& number)> changeKey;
    // The company numbers these rows automatically.
    std::function<bool()> automatic;
    // Runs `next` on the stored counter and stores what it returns, reading and writing under one write lock.
    std::function<void(const std::function<QString(const QString& stored)>& next)> moveCounter;
};

// The close check: true when the number was taken (the counter moved as above when automatic); false when the
// number is in use or empty (nothing changed).
bool ConfirmControlNumber(const TControlNumberStore& store, const QString& number);

class TCompany;
class TdmdXoqProcess;
namespace kyx::db
{
class Session;
}
// The stores of the registration control number (Regt and RegtPg, the company's control counter) and of the
// inquiry number (Inquiry and InquiryArch, the company's inquiry counter). The counter is read and written
// inside one write transaction of `session`, which must be the company's session. company may be nullptr
// (no counter then).
TControlNumberStore RegistrationNumberStore(TdmdXoqProcess& process, TCompany* company, kyx::db::Session& session);
TControlNumberStore InquiryNumberStore(TdmdXoqProcess& process, TCompany* company, kyx::db::Session& session);
