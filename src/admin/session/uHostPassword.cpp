/*
 * Guards a password change and turns its result into one sentence for the clerk. The company is
 * checked before the clerk is asked, and the host is called only once both passwords are there;
 * each way out returns text, never a status.
 */
#include "admin/session/uHostPassword.h"

QString UpdatePasswordMessage(kyx::TVantrelReturn result)
{
    switch (result) {
    case kyx::vtSuccess:
        return QStringLiteral("Password update successful.");
    case kyx::vtUserAbort:
        return QStringLiteral("Password update aborted by user.");
    case kyx::vtFailure:
        return QStringLiteral("Password update returned a failure.");
    default:
        return QStringLiteral("Password update returned an unrecognized error.");
    }
}

QString UpdateHostPassword(const THostPasswordRequest& request,
                           const std::function<std::optional<TPasswordChange>()>& askClerk,
                           const std::function<kyx::TVantrelReturn(const THostPasswordRequest&, const TPasswordChange&)>&
                               call)
{
    if (request.CompanyId < 1)
        return QStringLiteral("Must set active company first.");
    const std::optional<TPasswordChange> change = askClerk ? askClerk() : std::nullopt;
    // A cancelled dialog, or no dialog function at all, reads as an abort by the user.
    if (!change)
        return UpdatePasswordMessage(kyx::vtUserAbort);
    return UpdatePasswordMessage(call ? call(request, *change) : kyx::vtFailure);
}
