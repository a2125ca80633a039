/*
 * Takes one dealer file through preparation, translation to XML and an XSLT step, and writes each
 * resulting deal as a row of the staging table. Execute drives these steps in order, and a step
 * that returns false ends the chain. The current file, the current control and the problem count
 * are members that the steps share, so one object handles one file at a time. Problems are logged
 * beside the file, and the outcome carries the first failure and the controls that were staged.
 */
#include "integration/XmlImport.h"

#include "integration/XmlImportText.h"
#include "integration/XmlTranslator.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/text/Currency.h"
#include "platform/ui/DialogService.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <optional>

using namespace kyx::import;
using kyx::db::Field;

// Tell is only a default and can be replaced, so that the import runs without a message box. The
// table is held by reference and must outlive this object.
TXMLImport::TXMLImport(kyx::db::Table& table, TXmlImportSetup setup) : m_table(table), m_setup(std::move(setup))
{
    Tell = [](const QString& text) { MessageDlg(text, mtError, mbOK); };
}

// The log lies in the folder of the import file and is appended to, so m_file must be set before
// the first call.
void TXMLImport::LogError(const QString& message) const
{
    QFile log(QFileInfo(m_file).dir().filePath(QStringLiteral("ImpError.log")));
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return; // a log that cannot be written does not stop the import
    const QString line = QStringLiteral("%1 %2 %3\n")
                             .arg(m_file, QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")),
                                  message);
    log.write(line.toUtf8());
}

// Each call counts and is logged, but the outcome keeps the first reason only, as later ones often
// follow from it.
void TXMLImport::Fail(TOutcome& outcome, const QString& reason)
{
    ++m_problems;
    LogError(reason);
    if (outcome.failure.isEmpty())
        outcome.failure = reason;
}

// Does nothing while logging is on, so copies are kept then. With logging off, the files of the
// folder go first, because rmdir removes only an empty folder.
void TXMLImport::ClearLogging() const
{
    if (m_setup.logging)
        return;
    // Only this one folder of the import folder is ever emptied; no part of its path comes from a DMS file.
    QDir dir(LoggingDir());
    if (!dir.exists())
        return;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
    QDir().rmdir(LoggingDir());
}

void TXMLImport::CopyToLogging(const QString& name, const QByteArray& content) const
{
    if (!m_setup.logging || !QDir().mkpath(LoggingDir()))
        return;
    QByteArray copy = content;
    const qsizetype firstLineEnd = copy.indexOf('\n');
    // The copy may name UTF-16 in its first line although its bytes are written as they are in
    // memory; only the copy is changed, never the content being imported. The 17 is the length of
    // the text replaced, quotes included.
    const qsizetype at = copy.indexOf("encoding=\"UTF-16\"");
    if (at >= 0 && (firstLineEnd < 0 || at < firstLineEnd))
        copy.replace(at, 17, "encoding=\"UTF-8\"");
    // fileName() drops any folder part of the name, so the copy stays inside the logging folder.
    QFile out(LoggingDir() + u'/' + QFileInfo(name).fileName());
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(copy);
}

// Resets the shared members, then opens file and table before any step runs. Pass firstOfRun for
// the first file only, since it empties the logging folder. The table is left open or closed as it
// was found.
TXMLImport::TOutcome TXMLImport::Execute(const QString& file, bool firstOfRun)
{
    TOutcome outcome;
    m_file = file;
    m_problems = 0;
    QFile in(file);
    if (!in.exists()) {
        Fail(outcome, QStringLiteral("Import file not found: ") + file);
        return outcome;
    }
    if (!in.open(QIODevice::ReadOnly)) {
        Fail(outcome, QStringLiteral("Unable to open import file: ") + file);
        return outcome;
    }
    QByteArray bytes = in.readAll();
    in.close();
    const bool wasOpen = m_table.Active();
    try {
        if (!wasOpen)
            m_table.Open();
    } catch (const std::exception&) {
        Fail(outcome, QStringLiteral("Unable to open destination table: ") + m_table.TableName());
        return outcome;
    }
    // Set up only after the open succeeded; from here on the table is closed again on each way out
    // if it was opened here.
    const auto restore = qScopeGuard([&] {
        if (!wasOpen)
            m_table.Close();
    });
    if (firstOfRun)
        ClearLogging();
    QByteArray xml;
    if (Prepare(bytes, outcome) && Translate(bytes, xml, outcome))
        Stage(xml, outcome);
    // Gives a reason when deals were refused without one; an earlier, more exact reason is not
    // replaced.
    if (outcome.staged == 0 && outcome.failure.isEmpty())
        Fail(outcome, QStringLiteral("No deal of the file was staged."));
    // One staged deal is not enough: a single counted problem makes the file incomplete. Values
    // that AddToTable merely logs are not counted, so they leave the file whole.
    outcome.whole = m_problems == 0 && outcome.staged > 0;
    return outcome;
}

// Turns the raw bytes into what Translate expects: header normalization first, then unscrambling,
// then cleaning of the delimited text. Without a map file the content is already XML, so it must
// skip the quote handling, which would destroy its attributes.
bool TXMLImport::Prepare(QByteArray& bytes, TOutcome& outcome)
{
    if (const auto flat = NormalizeHeaderDealData(bytes))
        bytes = *flat;
    if (m_setup.encrypted) {
        // Only the Adp kind depends on this key, so a wrong length stops those files and no
        // others.
        if (ScrambleKindOf(m_file) == ScrambleKind::Adp && m_setup.adpKey.size() != 17) {
            Fail(outcome, QStringLiteral("The setting AdpFileKey holds no 17-byte key; the file cannot be unscrambled."));
            return false;
        }
        bytes = ScrambleDmsFile(bytes, m_file, m_setup.adpKey, m_setup.reyConstant);
    }
    if (m_setup.mapFile.isEmpty())
        return true;
    bool utf8 = true;
    const QStringList lines = DmsText(bytes, &utf8).split(u'\n');
    if (!utf8)
        LogError(QStringLiteral("The file is not UTF-8; it was read as Windows-1252."));
    QStringList kept;
    for (int i = 0; i < lines.size(); ++i) {
        // An odd number of quotes leaves a value open, so its end cannot be known. A line such as
        // 12,"SMITH is dropped and counted while the other lines go on; i + 1 is its number in the
        // file.
        if (lines.at(i).count(u'"') % 2 != 0) {
            Fail(outcome, QStringLiteral("Line %1 has an unbalanced double quote; its deal is left out.").arg(i + 1));
            continue;
        }
        // The quotes go last: once they are removed, nothing marks where a quoted value begins and
        // ends.
        kept << RemoveFieldDelimiterFromValue(lines.at(i)).remove(u'"');
    }
    // Written back as UTF-8 whatever the input was, because Translate decodes the bytes as UTF-8.
    bytes = kept.join(u'\n').toUtf8();
    CopyToLogging(QFileInfo(m_file).fileName(), bytes);
    return true;
}

bool TXMLImport::Translate(const QByteArray& bytes, QByteArray& xml, TOutcome& outcome)
{
    const QString base = QFileInfo(m_file).completeBaseName();
    // The id is later written into staged rows, so the check comes before any work is done.
    if (m_setup.companyId <= 0) {
        Fail(outcome, QStringLiteral("No active company: nothing is translated."));
        return false;
    }
    if (m_setup.mapFile.isEmpty()) {
        xml = bytes;
    } else {
        QFile mapFile(m_setup.mapFile);
        QString error;
        // A file that cannot be opened gives no map and leaves error empty, which is how the
        // message below tells it from a map that does not parse.
        const auto map = mapFile.open(QIODevice::ReadOnly)
                             ? ParseImportMap(QString::fromUtf8(mapFile.readAll()), error)
                             : std::optional<TImportMap>{};
        if (!map) {
            Tell(QStringLiteral("Error translating"));
            Fail(outcome, QStringLiteral("The map file %1 cannot be used: %2")
                              .arg(m_setup.mapFile, error.isEmpty() ? QStringLiteral("it cannot be read") : error));
            return false;
        }
        const TTranslation t = TranslateDelimited(QString::fromUtf8(bytes), *map);
        // These problems are recorded without stopping: the deals that were translated still go
        // on, but the file can no longer count as whole.
        for (const QString& problem : t.problems)
            Fail(outcome, problem);
        xml = t.xml;
        CopyToLogging(base + QStringLiteral(".xml"), xml);
    }
    const TTransformResult r = TransformXml(xml, m_setup.xsltFile);
    if (!r.ok) {
        Fail(outcome, r.error);
        return false;
    }
    xml = r.output;
    // With logging on, "deal.txt" leaves "deal.txt", "deal.xml" and "dealXSLT.xml", one copy for
    // each stage when a map is used.
    CopyToLogging(base + QStringLiteral("XSLT.xml"), xml);
    return true;
}

void TXMLImport::Stage(const QByteArray& xml, TOutcome& outcome)
{
    // The rows of a file are written in a few transactions rather than one each; the clerk is told of rejected
    // deals once they are written, so no lock is held while a message is read.
    QStringList told;
    // Optional so that the callback can end one transaction and start the next in the same
    // variable.
    std::optional<kyx::db::Transaction> tx;
    tx.emplace(m_table.GetSession(), QStringLiteral("Deal import staging"));
    QElapsedTimer clock;
    clock.start();
    QString error;
    const bool read = ReadRegtElements(
        xml,
        [&](const TRegtPairs& pairs) {
            const QString control = ControlOf(pairs);
            if (control.isEmpty()) {
                told << QStringLiteral("Control number is missing.\r\nImport record rejected!");
                Fail(outcome, QStringLiteral("Control number is missing. Import record rejected!"));
            } else if (UpdateImportRecord(pairs)) {
                ++outcome.staged;
                outcome.controls << control;
            } else {
                // Counted here without a failure text; if no deal gets through, Execute supplies
                // the general reason.
                ++m_problems;
            }
            // Tested after each deal, so a transaction ends at a deal boundary and never holds
            // half a row. A deal that takes longer than 250 ms is simply committed when it is
            // done.
            if (clock.elapsed() >= 250) {
                tx->Commit();
                // emplace destroys the old transaction before it builds the new one, so the commit
                // has to come first.
                tx.emplace(m_table.GetSession(), QStringLiteral("Deal import staging"));
                clock.restart();
            }
        },
        error);
    // Also reached when the XML breaks off midway: the deals read up to that point are kept, and
    // the error is reported afterwards.
    tx->Commit();
    if (!read && error.startsWith(QLatin1String("XML Scanner")))
        told << error;
    for (const QString& message : told)
        Tell(message);
    if (!read)
        Fail(outcome, error);
}

// The first pair named Control in any letter case decides, even if its value is empty. An empty
// result means the deal must be rejected.
QString TXMLImport::ControlOf(const TRegtPairs& pairs) const
{
    for (const auto& [name, value] : pairs)
        if (name.compare(QLatin1String("Control"), Qt::CaseInsensitive) == 0)
            return StripStagedValue(value).trimmed();
    return {};
}

// Repeats until no row is found, so several old rows of one control are all removed.
void TXMLImport::DeleteOldControl(const QString& control)
{
    while (m_table.Locate(QStringLiteral("Control"), control))
        m_table.Delete();
}

bool TXMLImport::UpdateImportRecord(const TRegtPairs& pairs)
{
    // Set before the values are stored, because the log lines of AddToTable name this control.
    m_control = ControlOf(pairs);
    // One staged row per control: the copy into the registrations takes one row of a control, so a second one
    // would only come back at a later pick as the same deal again.
    DeleteOldControl(m_control);
    m_table.Append();
    for (const auto& [name, value] : pairs) {
        // The guard is around each value, so one that the field refuses is logged and the rest of
        // the deal is still stored.
        try {
            AddToTable(StripStagedValue(value), name);
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Control: ") + m_control + u' ' + QString::fromUtf8(e.what()));
        }
    }
    // The company id goes where the build keeps it until the row gets its own id.
    const bool idState = QStringList{QStringLiteral("PA"), QStringLiteral("IN"), QStringLiteral("AL")}.contains(
        m_setup.stateCode.toUpper());
    // Filled only when the deal brought no value of its own. With state code "pa" the id goes to
    // Id, with "NY" to CompanyID; a table without that column is left alone.
    if (Field* company = m_table.FindField(idState ? QStringLiteral("Id") : QStringLiteral("CompanyID")))
        if (company->IsNull() || company->AsString().isEmpty())
            company->SetAsInteger(m_setup.companyId);
    // Runs once all fields are filled, so the hook sees the complete row and may still refuse it.
    // Cancel then takes the table out of insert state, ready for the next deal.
    if (OnBeforePost && !OnBeforePost(m_table)) {
        m_table.Cancel();
        return false;
    }
    try {
        m_table.Post();
        return true;
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Control: ") + m_control + u' ' + QString::fromUtf8(e.what()));
        m_table.Cancel();
        return false;
    }
}

// Stores one value according to the column's type. A value that cannot be read does not reject the
// deal; what is stored instead differs by type.
void TXMLImport::AddToTable(const QString& value, const QString& name)
{
    Field* field = m_table.FindField(name);
    if (field == nullptr || field->Calculated()) {
        LogError(QStringLiteral("Control: %1 %2 is no column of the staging table; its value is left out.")
                     .arg(m_control, name));
        return;
    }
    const QString v = value.trimmed();
    switch (field->DataType()) {
    case kyx::db::ftSmallint:
    case kyx::db::ftInteger:
    case kyx::db::ftWord: {
        // "NaN" leaves the column untouched instead of writing a number.
        if (v.compare(QLatin1String("NaN"), Qt::CaseInsensitive) == 0)
            return;
        bool ok = false;
        const int n = v.toInt(&ok);
        // toInt takes whole numbers only: "12" is stored as 12, while "12.5" and an empty text
        // become 0.
        field->SetAsInteger(ok ? n : 0);
        return;
    }
    case kyx::db::ftFloat:
    case kyx::db::ftCurrency:
    case kyx::db::ftBCD:
        // An amount that cannot be read is stored as zero, without a log entry.
        field->SetAsCurrency(kyx::Currency::fromString(v).value_or(kyx::Currency()));
        return;
    case kyx::db::ftDate:
    case kyx::db::ftTime:
    case kyx::db::ftDateTime:
        if (const auto date = convertToDateTime(v)) {
            field->SetAsDate(*date);
        } else {
            // Cleared rather than given a substitute, since a made-up date would look like a real
            // one.
            field->Clear();
            LogError(QStringLiteral("Control: %1 the date \"%2\" of %3 cannot be read; nothing is stored.")
                         .arg(m_control, v, name));
        }
        return;
    default:
        // Text columns get the value before trimming, unlike the other types; StripTextColumnValue
        // alone decides what is removed.
        field->SetAsString(StripTextColumnValue(value));
    }
}
