#pragma once
// The simulated host's state, kept in SQLite: companies, user credentials, plate and sticker inventory per
// company, titles and registrations on record, the transactions it accepted by control number, the
// inquiries it answered, and the accounting tables (posting templates) each company sent. Every value reaches
// SQL as a bound parameter.
#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSqlQuery;

namespace hostsim
{

struct Account {
    QString cmf, userId, jurisdiction, region, code3, userName, role, location;
};

// A vehicle the state has on record (what an inquiry answers and what a registration is checked against).
struct TitleOnRecord {
    QString vin, titleNum, titleDate, plate, plateType, expDate, make, body, fuel, color;
    int modelYear = 0, odometer = 0, emptyWeight = 0, gvwr = 0, gvw = 0, grossWeight = 0, grossCombWeight = 0;
    QString axles, seats;
    QString owner1Type, owner1First, owner1Middle, owner1Last, owner2Type, owner2First, owner2Middle, owner2Last;
    QString jointCode, address, city, state, zip;
    QString lienName, lienAddress, lienCityStateZip, lienDate;
    QString hold;  // "" none, "STOP" stop on the vehicle, "DEFY" registration suspended, "WID" dropped WID
    QString brand; // NMVTIS brand text, "" none
};

// Inventory status letters.
namespace inv
{
constexpr char Available[] = "V";
constexpr char Reserved[] = "R";
constexpr char Issued[] = "I";
constexpr char ReturnedToState[] = "S";
constexpr char Missing[] = "M";
constexpr char Damaged[] = "D";
constexpr char Obsolete[] = "O";
} // namespace inv

struct InventoryItem {
    QString company, type, serial, status, location, control;
};

struct Transaction {
    QString company, control, transType, status, record, acceptedOn, certificate;
};

class SimState
{
public:
    SimState();
    ~SimState();
    SimState(const SimState&) = delete;
    SimState& operator=(const SimState&) = delete;

    // Opens (creating when needed) the state file; ":memory:" keeps the state for this run only.
    bool open(const QString& path, QString* error);
    // Adds the demo company, its inventory, a user and a few vehicles on record (once).
    void seedDemo(const QString& password);

    void addCompany(const QString& code, const QString& name, const QString& dmvCode);
    bool companyExists(const QString& code) const;

    void addUser(const Account& account, const QString& password);
    // Log-on state of a user: a password that must be changed before the host accepts it, and the
    // verification method the user chose (empty: none yet).
    void setLogonState(const QString& cmf, const QString& userId, bool expired, const QString& authPref);
    bool passwordExpired(const QString& cmf, const QString& userId) const;
    void setPasswordExpired(const QString& cmf, const QString& userId, bool expired);
    QString authPref(const QString& cmf, const QString& userId) const;
    void setAuthPref(const QString& cmf, const QString& userId, const QString& method);
    // The account when the password is the user's; nullopt otherwise.
    std::optional<Account> authenticate(const QString& cmf, const QString& userId, const QString& password) const;

    void addTitle(const TitleOnRecord& title);
    enum class TitleKey { Vin, TitleNumber, Plate };
    std::optional<TitleOnRecord> title(TitleKey key, const QString& value) const;

    void addItem(const InventoryItem& item);
    std::optional<InventoryItem> item(const QString& company, const QString& type, const QString& serial) const;
    std::optional<InventoryItem> itemBySerial(const QString& company, const QString& serial) const;
    std::optional<InventoryItem> reservedFor(const QString& company, const QString& type, const QString& control) const;
    std::optional<InventoryItem> nextAvailable(const QString& company, const QString& type) const;
    bool hasType(const QString& company, const QString& type) const;
    void setItem(const QString& company, const QString& type, const QString& serial, const QString& status,
                 const QString& control);
    QStringList serials(const QString& company, const QString& type, const QString& status,
                        const QString& location) const;
    // Every item held for control gets the status (and loses the control when it becomes available).
    void releaseControl(const QString& company, const QString& control, const QString& status);

    std::optional<Transaction> transaction(const QString& company, const QString& control) const;
    std::optional<Transaction> transactionByCertificate(const QString& company, const QString& certificate) const;
    void saveTransaction(const Transaction& t);
    // Controls of the company whose status is one of statuses, accepted between from and to ("yyyymmdd",
    // empty = open), in control order.
    QStringList controls(const QString& company, const QStringList& statuses, const QString& from,
                         const QString& to) const;
    // The answer texts of every company's complete transactions, in the order the host last saved them.
    QStringList completeRecords() const;

    void saveInquiry(const QString& company, const QString& reference, const QString& transType, const QString& record);
    std::optional<QString> inquiryRecord(const QString& company, const QString& reference) const;
    QStringList inquiryReferences(const QString& company, const QString& from, const QString& to) const;

    void addHostMessage(const QString& company, const QString& text);
    bool messagePending(const QString& company) const;
    // The company's waiting messages, oldest first; they are read from then on (no longer pending).
    QStringList takeHostMessages(const QString& company);
    bool userExists(const QString& cmf, const QString& userId) const;

    // The accounting table a company last sent under a tag (ADP, RR, DEF, HDR, DTL), kept as it came.
    void saveAccountingTable(const QString& company, const QString& tag, const QByteArray& body);
    std::optional<QByteArray> accountingTable(const QString& company, const QString& tag) const;

    // The next host reference number of accepted transactions ("H0000001").
    QString nextHostReference();
    // The next certificate (WID) number of a completed deal: the date and a running number, 18 digits.
    QString nextCertificate();

    // Ends every statement still open on its rows (after each request), so that the state file holds no read
    // lock between requests.
    void releaseStatements() const;

private:
    // Points q at the statement prepared for sql (prepared once, then reused: parsing each statement again on
    // every request was most of the host's answer time), binds values in order and runs it.
    bool run(QSqlQuery*& q, const QString& sql, const QVariantList& values) const;
    bool exec(const QString& sql, const QVariantList& values = {}) const;
    // Whether the query gives a row.
    bool exists(const QString& sql, const QVariantList& values) const;
    // The first column of the query's first row (nullopt when it gives none or fails).
    std::optional<QVariant> firstValue(const QString& sql, const QVariantList& values) const;
    // The first column of every row the query gives (empty when it fails).
    QStringList firstColumn(const QString& sql, const QVariantList& values) const;
    // The first inventory item or transaction meeting the condition (SQL after WHERE, with its ordering).
    std::optional<InventoryItem> firstItem(const char* where, const QVariantList& values) const;
    std::optional<Transaction> firstTransaction(const char* where, const QVariantList& values) const;
    QSqlDatabase db() const;

    QString m_connection;
    mutable QHash<QString, std::shared_ptr<QSqlQuery>> m_statements; // by their SQL text
};

} // namespace hostsim
