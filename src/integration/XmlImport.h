#pragma once
// One DMS file through the XML import road into the staging table RegtImport: flattening, unscrambling,
// delimiter removal, translation by the map file (XmlTranslator.h), the style sheet (XmlTransform.h) and one
// staged row per REGT element. Nothing is written beside the DMS file but the error log "ImpError.log" and,
// with logging on, the copies in the folder "Logging" of the import folder; the intermediate documents stay in
// memory.
//
// A file is whole when every one of its deals was staged; the caller deletes only a whole file and keeps any
// other in the folder "Failed" of the import folder. A deal staged again replaces its staged row: a file read
// again (after an import ended before the file was deleted) stages each of its deals once.
#include "integration/XmlTransform.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace kyx::db
{
class Dataset;
class Table;
} // namespace kyx::db

struct TXmlImportSetup {
    QString mapFile;    // "ImportXMLFile": empty when the DMS file is XML already
    QString xsltFile;   // "ImportXSLTFile"
    QString importDir;  // "ImportDir", ending with "/"
    QString stateCode;  // the state of the build: which column takes the company id
    bool logging = false;       // "ImportXMLLogging"
    bool encrypted = false;     // the DMS files are scrambled
    int companyId = 0;
    QByteArray adpKey;          // "AdpFileKey"
    quint8 reyConstant = 0;     // "ReyScrambleConstant"
};

class TXMLImport
{
public:
    TXMLImport(kyx::db::Table& table, TXmlImportSetup setup);

    // Gives a staged row its id; false asks to abort (the row is dropped).
    std::function<bool(kyx::db::Dataset&)> OnBeforePost;
    // A message to the clerk (an error box by default).
    std::function<void(const QString&)> Tell;

    struct TOutcome {
        int staged = 0;
        bool whole = false;  // every deal of the file is staged
        QString failure;     // why not, for the clerk
        QStringList controls;
    };
    // Stages one DMS file; firstOfRun clears the Logging folder when logging is off.
    TOutcome Execute(const QString& file, bool firstOfRun);

    // One REGT element's pairs into a staged row; false when it was not stored.
    bool UpdateImportRecord(const kyx::import::TRegtPairs& pairs);
    // The value into the column of that name of the row being appended (throws for a value the column refuses).
    void AddToTable(const QString& value, const QString& name);
    // Appends "file date-time message" to ImpError.log in the DMS file's folder.
    void LogError(const QString& message) const;
    QString LoggingDir() const { return m_setup.importDir + QStringLiteral("Logging"); }

private:
    bool Prepare(QByteArray& bytes, TOutcome& outcome);
    bool Translate(const QByteArray& bytes, QByteArray& xml, TOutcome& outcome);
    void Stage(const QByteArray& xml, TOutcome& outcome);
    void ClearLogging() const;
    void CopyToLogging(const QString& name, const QByteArray& content) const;
    void DeleteOldControl(const QString& control);
    QString ControlOf(const kyx::import::TRegtPairs& pairs) const;
    void Fail(TOutcome& outcome, const QString& reason);

    kyx::db::Table& m_table;
    TXmlImportSetup m_setup;
    QString m_file;
    QString m_control; // of the row being staged
    int m_problems = 0;
};
