#pragma once
// The installation's field key: 32 random bytes that the program creates at its first start in the data root
// and every later start reads back. It is the only thing that makes the enciphered owner columns readable, so:
//   - it is never overwritten: a damaged or unreadable key file is reported, not replaced;
//   - two workstations starting together on a fresh data root end up with the same key (the file is written
//     under a temporary name and linked into place only when no key file exists yet);
//   - every clerk account of the installation reads it, no other user does: it is created readable by its
//     owner and its group (0640), the clerks' group inside a data root set up for them;
//   - it travels with the data: a backup of the data root must carry it, and a restore must put it back
//     together with the tables it belongs to.
#include <QByteArray>
#include <QString>

inline const QString kFieldKeyFileName = QStringLiteral("FieldCipher.key");

struct TCDVKeyFileResult {
    QByteArray Key;     // 32 bytes when the key is usable, else empty
    bool Created = false; // this call wrote the key file
    QString Error;      // why there is no key
    QString Warning;    // a usable key with something to say (the file is readable by other users)
    bool Ok() const { return !Key.isEmpty(); }
};

// Reads the key file of the data root, creating it first when there is none.
TCDVKeyFileResult LoadOrCreateFieldKey(const QString& dataRoot);
// Reads an existing key file only.
TCDVKeyFileResult ReadFieldKeyFile(const QString& fileName);
