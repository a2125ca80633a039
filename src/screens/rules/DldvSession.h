#pragma once
// What the registration screen and the verification and power-of-attorney windows it opens leave for each other
// while the clerk works: the screen sets who is verified and whose power of attorney is edited, a window leaves
// its outcome, and the screen takes it into the deal once the window has closed.
#include <QString>

struct TDldvSession {
    QString holder = QStringLiteral("O"); // whose licence the last verification was for: "O" owner, "L" lessee
    QString status;                       // the last verification answer's state ("S": verified)
    QString exception;                    // the exception code last chosen in the power-of-attorney window
    QString poaRecord;                    // the power-of-attorney record saved for the deal; empty: none
    QString poaFor;                       // whose power of attorney is edited: "O1", "O2", "L1" or "L2"
};
