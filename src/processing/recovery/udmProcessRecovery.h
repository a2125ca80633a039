#pragma once
// Taking the state host's copy of a registration ("RCVR", by control number or by the certificate's WID) or of
// an inquiry ("ICVR") into the local tables, and amending a registration the host holds ("UPDT"). The caller
// holds an open host session around these calls.
#include <QString>

class TdmProcess;

enum TTransError { teUnknown, teNone, teConnection, tePrint, teHostError, teUserCancel };

// teNone: the host's copy is in the row. teHostError: refused (its messages in ErrorMsgs), or the answer named
// a control number another row already has (that copy is not kept). teUserCancel: the clerk declined to
// replace an existing row, or the key was empty. teUnknown: not found after creating it, an exception, or an
// answer of unknown outcome. An existing row changes only with teNone; a row that did not exist before is
// removed again on anything but teNone.
TTransError processRecovery(TdmProcess& p, const QString& aControl, bool aInteractive, QString& ErrorMsgs, bool isWID,
                            const QString& asCMF);
// The amendment is built in the outgoing record only: the stored row changes when the host accepts it, and
// then holds the host's answer.
TTransError processAmend(TdmProcess& p, const QString& aCMF, const QString& aControl, const QString& aWID,
                         const QString& aVIN, const QString& sEFTAmount, const QString& aComment, bool aInteractive,
                         QString& ErrorMsgs);
// Nothing is written into InquiryArch before the clerk agreed to replace an existing row.
TTransError processInqRecovery(TdmProcess& p, const QString& reference, bool aInteractive, QString& ErrorMsgs);
