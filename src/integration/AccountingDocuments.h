#pragma once
// The documents of the accounting exchange (the host's posting documents and templates, the dealer system's
// replies, the web suite's answers) are read whole as their writer left them: every byte is kept, since they are
// no text files of ours and a peer's control byte is the peer's own, up to the bound of a text file.
#include "platform/text/SafeFile.h"

#include <QByteArray>
#include <QString>

// False, with bytes empty, when the document is missing, cannot be read or is larger than the bound.
inline bool ReadAccountingDocument(const QString& path, QByteArray& bytes)
{
    return kyx::ReadTextFileBytes(path, &bytes, nullptr, kyx::kMaxTextFileBytes, false);
}

// For a reader to whom a missing or unreadable document is an empty one.
inline QByteArray AccountingDocument(const QString& path)
{
    QByteArray bytes;
    ReadAccountingDocument(path, bytes);
    return bytes;
}
