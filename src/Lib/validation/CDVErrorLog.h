#pragma once
// The validation error log: errors inside validation rules, lookup lists and profiles, one
// file per program run named "XOQLOG" + the start date "yyyymmdd" + a three-digit number +
// ".log". Newest entry first; the line "LogStarted: mm/dd/yyyy hh:nn:ss" stays last. A run that
// logs nothing writes no file.
#include <QDate>
#include <QString>
#include <QStringList>

class CDVErrorLog {
public:
    // The one log of the program.
    static CDVErrorLog& Instance();

    // The folder the file is written to (default: the program's folder). Setting it chooses
    // the file name again, in that folder.
    void SetFolder(const QString& folder);
    QString Folder() const;
    // Full path of this run's file; the name is chosen the first time it is needed.
    QString FileName();

    // Adds the entry source + ": " + action + ": " + message and rewrites the file.
    void LogCDVError(const QString& source, const QString& action, const QString& message);
    // The entries of the file, newest first (earlier runs' entries when the file was reused).
    QStringList Lines() const { return m_lines; }

    // Starts over as at program start on `startDate`, writing to `folder` (tests).
    void Reset(const QString& folder, const QDate& startDate);

private:
    CDVErrorLog();
    void ChooseName();

    QString m_folder;
    QDate m_startDate;
    QString m_fileName;
    QStringList m_lines;
    bool m_started = false;
};

// The first free name of the day in `folder`: "XOQLOG" + yyyymmdd + 000..999 + ".log". When
// all thousand exist, the last one (999) is used again rather than searching forever.
QString GetCDVErrLogName(const QString& folder, const QDate& date);

// Shorthand for CDVErrorLog::Instance().LogCDVError("CDV", action, message).
void LogCDVError(const QString& action, const QString& message);
