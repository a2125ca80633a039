#pragma once
// The accounting interface's tables of the current company: the ADP and R&R interface rows, the posting-template
// definitions, header and detail, and the posting status rows. The module makes a missing table from the data
// dictionary's layout (the column order is the exchange order of the template files), seeds the definitions from
// the state's CSV file, keeps the version stamp of the five template and interface tables, fills the calculated
// description columns and answers the few questions other parts ask: is the interface enabled, does it post
// during the daily pass. Passwords are kept enciphered; the clear text exists only in what is sent to the host.
//
// Every write goes through bound SQL on the session's company database. No box is shown here.
#include "framework/LogFile.h"
#include "platform/db/FieldType.h"
#include "platform/text/Clock.h"
#include "platform/ui/MsgDlgTypes.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class TDDDictionary;
class TCDVEncBase;
namespace kyx::db
{
class Session;
}

// The interface a company uses (the setting ACCTInterface<company id>).
enum TAcctInterface { aiNone = 0, aiADP = 1, aiRR = 2 };

struct TAIEnvironment {
    kyx::db::Session* Session = nullptr;
    QString Database;                          // the company database's name in the session
    const TDDDictionary* Dictionary = nullptr; // the layouts of missing tables
    std::function<int()> AcctInterface;        // 0 none, 1 ADP, 2 R&R: read at every call
    std::function<QString()> CompanyCode;      // the company's host code (CMF)
    QString StateCode = QStringLiteral("PA");
    QString ExportPath; // the folder of "<state>PostingTemplateDef.csv"
    TCDVEncBase* Encryptor = nullptr;
    QString AdpServerName;     // defaults of a new ADP row (settings)
    QString AdpServerPassword;
    std::function<QDate()> Today;
    std::function<void(TLogType, TMsgDlgType, const QString&)> Log;
};

// One row of a table: its stored values by column name (case-insensitive lookup through Value()).
struct TAIRow {
    qint64 RowId = 0;
    QStringList Columns;
    QVariantList Values;
    QVariant Value(const QString& column) const;
    QString Text(const QString& column) const { return Value(column).toString(); }
};

class TdmdAI
{
public:
    explicit TdmdAI(TAIEnvironment env);

    static const QString AdpAcctgIntrfc, RrAcctgIntrfc, AIPostTmpltDef, AIPostTmpltHdr, AIPostTmpltDtl, AIPostStatus;
    // The five tables that carry a version stamp.
    static bool Stamped(const QString& table);

    int Interface() const { return m_env.AcctInterface ? m_env.AcctInterface() : 0; }
    QString InterfaceTable() const;
    kyx::db::Session& Session() const { return *m_env.Session; }
    const QString& Database() const { return m_env.Database; }
    const TAIEnvironment& Environment() const { return m_env; }

    bool TableExists(const QString& table) const;
    // Makes a missing table from the dictionary (the definitions then seeded from the CSV file) and primes the
    // stamp of a stamped table: an empty interface, header or detail table gets its first row with the new-row
    // defaults; an empty definitions table stays empty.
    void Open(const QString& table);
    // Opens the ADP interface, definition, detail, header and status tables; errors are logged, not raised.
    void OpenTables();

    // The stored column layout of a table (the exchange order).
    kyx::db::FieldDefList Columns(const QString& table) const;
    // Every row in stored order (definitions by SeqNo, the others in row order).
    QList<TAIRow> Rows(const QString& table) const;
    // Appends a row: new-row defaults, then the values, then the before-post defaults; passwords enciphered.
    qint64 Append(const QString& table, const QHash<QString, QVariant>& values);
    // Changes columns of a row (before-post defaults applied, passwords enciphered). False when the row is not
    // there any more (another workstation deleted it): nothing was stored then.
    bool Update(const QString& table, qint64 rowId, const QHash<QString, QVariant>& values);
    // False when the row was not there any more.
    bool Delete(const QString& table, qint64 rowId);
    // Deletes a header or detail row only when it is blank as stored now (IsBlankTemplateRow), a definition only
    // when it is unprotected and nothing is typed in it, not as a copy read earlier shows it: what another
    // workstation chose or typed since keeps the row. Whether the row went.
    bool DeleteIfBlank(const QString& table, qint64 rowId);
    // A password column's clear text (empty when it cannot be read).
    QString ClearPassword(const QVariant& stored) const;
    bool IsPasswordColumn(const QString& table, const QString& column) const;
    // Enciphers a clear password for storing; an empty value stays empty. Throws ECDVCipherError without a key.
    QVariant EncipherPassword(const QVariant& clear) const;

    bool GetEnabled() const;
    bool GetOvernightPosting() const;
    // Recomputes Enabled of the open interface rows from the columns the interface needs.
    void SetEnabled();
    bool IsCashDisbJrnlEntry() const;

    // "yyyymmdd" + running count; see CalcVersionNumber.
    void UpdateVersion(const QString& table);
    // Stamps a template table whose first row has no FileVersion.
    void SetFileVersion(const QString& table);
    // Sets HostVersion := Version on the stamped row (after a successful send).
    void MarkSent(const QString& table);
    // The stamped row's Version and HostVersion (nullopt when the table has no row).
    std::optional<std::pair<qint64, qint64>> Stamp(const QString& table) const;

    // Whether a header or detail element column refers to the definition (of Amount1 every list element).
    bool isDefinitionInUse(int seqNo) const;
    static QStringList HeaderElementColumns();
    static QStringList DetailElementColumns();
    // The columns of a header or detail row that hold the clerk's choices: its elements, and a line's amount list.
    static QStringList TemplateChoiceColumns(const QString& table);
    // A header or detail row that holds no element the clerk chose: the one element the table gives every such
    // row by itself (the header's month-13 flag, the line's accrual) does not count. No journal entry is made of
    // it.
    static bool IsBlankTemplateRow(const QString& table, const TAIRow& row);
    QString GetPostingTmpltDesc(const QString& seqNo) const;
    QString GetPostingTmpltAmount1Desc(const QString& list) const;
    // The words of a definition's ElementType, and the calculated columns of a detail row (column -> text).
    static QString ElementTypeCalc(const TAIRow& definition);
    QHash<QString, QString> DetailCalc(const TAIRow& detail) const;
    void RemoveDMSSpecificHdrFields();
    void RemoveDMSSpecificDtlFields();
    int NextDefSeqNo() const;
    // Opens the definitions (the header and detail) when they exist; whether they do. The editors ask first.
    bool GetAIPostTmpltDefEnabled();
    bool GetAIPostTmpltEnabled();
    // The text of every element between openTag and closeTag in text (the DMS's error texts of a reply).
    static QStringList GetXMLTagValue(const QString& text, const QString& openTag, const QString& closeTag);
    // The seeding of the definitions from the state's CSV file; the rows stored.
    int PopulatePostingTemplateDef();
    // A column of the status row of the voucher date ("mm/dd/yyyy"); empty when the day has no row (or the table
    // is not there). column: one of the table's own, never the clerk's text.
    QString PostStatusValue(const QString& voucherDate, const char* column) const;
    // Deletes the status rows whose TransactionDate lies days or more before now; the number deleted.
    int PurgeAcct(const QString& companyPath, int days, const QDateTime& now) const;

private:
    void Log(const QString& line) const;
    void LogError(const QString& line) const;
    void CreateTable(const QString& table);
    std::optional<TAIRow> StampRow(const QString& table) const;
    QHash<QString, QVariant> NewRowDefaults(const QString& table) const;
    void BeforePost(const QString& table, QHash<QString, QVariant>& values) const;
    QVariant ToStored(const QString& table, const QString& column, const QVariant& value) const;
    std::optional<int> DefinitionOfType(const QString& elementType) const;
    void ClearColumns(const QString& table, const QStringList& columns);
    // The columns that make a row more than blank: of a header or line its choices but the one the table fills
    // by itself; of a definition what the clerk types in.
    static QStringList ClerkChoiceColumns(const QString& table);
    QDate Today() const { return m_env.Today ? m_env.Today() : kyx::Today(); }

    TAIEnvironment m_env;
};
