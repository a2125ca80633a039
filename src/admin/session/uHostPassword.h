#pragma once
// The clerk's change of the host password.
#include "platform/vantrel/VantrelTypes.h"

#include <QString>
#include <functional>
#include <optional>

struct TPasswordChange {
    QString OldPassword;
    QString NewPassword;
};

// The text the clerk is shown for the host's answer.
QString UpdatePasswordMessage(kyx::TVantrelReturn result);

struct THostPasswordRequest {
    int CompanyId = 0;
    QString Cmf;
    QString Version;
    QString UserId;
};

// Asks the clerk for the passwords (nullopt: cancelled), then has the host change it. The message to show.
// call runs the host exchange (the program runs it off the window's thread).
QString UpdateHostPassword(const THostPasswordRequest& request,
                           const std::function<std::optional<TPasswordChange>()>& askClerk,
                           const std::function<kyx::TVantrelReturn(const THostPasswordRequest&, const TPasswordChange&)>&
                               call);
