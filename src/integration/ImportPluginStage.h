#pragma once
// The working folder of one plug-in call. The plug-in works on copies: it is handed a copy of each dealer file
// and appends to a copy of the company's buffer "FBuffer.txt" (its CompPath), so that nothing it does reaches the
// company's buffer or the dealer files unless the call comes to a proper end. Then the lines it added are
// appended to the company's buffer in one write, under the buffer's lock, all or nothing, leaving out lines the
// buffer already holds; only after that is each dealer file whose copy the plug-in consumed treated the same way
// (renamed as the plug-in renamed its copy, or removed). A call that does not come to a proper end leaves every
// dealer file where it was, to be offered again.
//
// The working folders lie in the calls folder of the data root and hold a note of the call, so that a call cut
// short by the end of the program is settled by the next start (TakeUpInterruptedPluginCalls): a call whose
// plug-in had returned is finished as it would have been; any other is dropped, its dealer files never having
// left their place. A working folder is held by a kernel lock while its call runs, so a start never touches a
// running call, and the lock ends with the process that held it, however that ends (the program runs once per
// data root, so a folder not yet held is one whose call was cut short at once).
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TPluginStage
{
public:
    // The working folder is made in PluginCallsFolder(dataRoot).
    explicit TPluginStage(const QString& dataRoot);
    ~TPluginStage();
    TPluginStage(const TPluginStage&) = delete;
    TPluginStage& operator=(const TPluginStage&) = delete;

    // Copies the company's buffer (read under its lock) and each handed-over file into the working folder and
    // writes the note of the call. companyFolder may be empty: then there is no buffer to copy or to add to.
    bool Prepare(const QString& companyFolder, const QStringList& files, QString& why);
    // The folder the plug-in is given as its company folder, ending with "/".
    QString CompanyFolder() const;
    // The copies of the handed-over files, which the plug-in is given in their place.
    QStringList StagedFiles() const;
    // text with every copy's path replaced by the path of its dealer file (for what the plug-in says).
    QString WithDealerPaths(QString text) const;
    // Finishes a call whose plug-in returned: appends the lines it added to the company's buffer, then treats
    // each dealer file as the plug-in treated its copy. False, with the reason, when the lines cannot be
    // written: then the buffer and the dealer files are as they were.
    bool Commit(QString& why) const;
    // The dealer files whose copies the plug-in consumed (they stay in place when the call is not committed).
    QStringList ConsumedFiles() const;

private:
    QString stagedFile(int index) const;
    QList<QByteArray> prints() const; // the fingerprints of the copies, for the note
    // Copies each dealer file into its own folder of the working folder.
    bool stageDealerFiles(QString& why) const;
    // Copies the company's buffer (under its lock) into the working folder; before receives its bytes.
    bool stageCompanyBuffer(QByteArray& before, QString& why) const;

    QString m_callsFolder;
    QTemporaryDir m_dir;
    int m_hold = -1; // the kernel lock on m_dir, held while the call runs
    QString m_company;
    QStringList m_files;
};

// The folder of the working folders: "PluginCalls" in the data root, or in the temporary folder of a process
// that has no data root (an empty dataRoot).
QString PluginCallsFolder(const QString& dataRoot);
// Settles every call in PluginCallsFolder(dataRoot) that no running process holds (see above); returns how many.
int TakeUpInterruptedPluginCalls(const QString& dataRoot);
