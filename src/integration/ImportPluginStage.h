#pragma once
// The working folder of one plug-in call. The plug-in appends to a copy of the company's buffer "FBuffer.txt"
// in a private folder (its CompPath), so that nothing it writes reaches the company's buffer unless the call
// comes to a proper end; then the lines it added are appended to the company's buffer in one write, under the
// buffer's lock, all or nothing, leaving out lines the buffer already holds. When the call does not come to a
// proper end the copy is dropped, and each file handed to the plug-in that the call consumed is put back from
// the copy taken before the call, so that no deal is lost: its file is offered again.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TPluginStage
{
public:
    // Copies the company's buffer (read under its lock) and each handed-over file into the working folder.
    // companyFolder may be empty: then there is no buffer to copy or to add to.
    bool Prepare(const QString& companyFolder, const QStringList& files, QString& why);
    // The folder the plug-in is given as its company folder, ending with "/".
    QString CompanyFolder() const;
    // Appends the lines the plug-in added to the copy to the company's buffer; false, with the reason and the
    // buffer as it was, when they cannot be written.
    bool Commit(QString& why) const;
    // Puts back each handed-over file that is no longer there; returns their paths.
    QStringList RestoreConsumed() const;

private:
    QString copyOf(int index) const;

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/kyx-plugin-call-XXXXXX")};
    QString m_company;
    QByteArray m_before; // the buffer as copied
    QStringList m_files;
};
