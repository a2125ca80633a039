/*
 * Keeps the simulated host's data in an SQLite database: companies, users, stock, titles,
 * transactions, inquiries, messages and counters. open() must come first, as it makes the
 * connection and any table not there yet. Apart from the reading of the counters, each query goes
 * through run(), which prepares an SQL text once and reuses it; small helpers on top of it return
 * a yes or no, one value, one column or one record. The cached statements share their result sets
 * between calls, so results are copied out at once, and releaseStatements() ends them between
 * requests.
 */
#include "SimState.h"

#include "platform/text/Clock.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace hostsim
{
namespace
{

// Each statement does nothing when its table is there, so opening an existing file keeps its data;
// for the same reason a column added here won't appear in an older file. The primary keys matter
// beyond lookups: they decide which row INSERT OR REPLACE overwrites. host_messages has no key, so
// equal messages are kept side by side.
const char* const Schema[] = {
    "CREATE TABLE IF NOT EXISTS companies (code TEXT PRIMARY KEY, name TEXT, dmv_code TEXT)",
    "CREATE TABLE IF NOT EXISTS users (cmf TEXT, user_id TEXT, salt TEXT, pw_hash TEXT, jurisdiction TEXT,"
    " region TEXT, code3 TEXT, user_name TEXT, role TEXT, location TEXT, PRIMARY KEY (cmf, user_id))",
    "CREATE TABLE IF NOT EXISTS inventory (company TEXT, item_type TEXT, serial TEXT, status TEXT,"
    " location TEXT, control TEXT, PRIMARY KEY (company, item_type, serial))",
    "CREATE TABLE IF NOT EXISTS titles (vin TEXT PRIMARY KEY, title_num TEXT, title_date TEXT, plate TEXT,"
    " plate_type TEXT, exp_date TEXT, make TEXT, body TEXT, fuel TEXT, color TEXT, model_year INTEGER,"
    " odometer INTEGER, empty_weight INTEGER, gvwr INTEGER, gvw INTEGER, gross_weight INTEGER,"
    " gross_comb_weight INTEGER, axles TEXT, seats TEXT, owner1_type TEXT, owner1_first TEXT,"
    " owner1_middle TEXT, owner1_last TEXT, owner2_type TEXT, owner2_first TEXT, owner2_middle TEXT,"
    " owner2_last TEXT, joint_code TEXT, address TEXT, city TEXT, state TEXT, zip TEXT, lien_name TEXT,"
    " lien_address TEXT, lien_city_state_zip TEXT, lien_date TEXT, hold TEXT, brand TEXT)",
    "CREATE TABLE IF NOT EXISTS transactions (company TEXT, control TEXT, trans_type TEXT, status TEXT,"
    " record TEXT, accepted_on TEXT, certificate TEXT, PRIMARY KEY (company, control))",
    "CREATE TABLE IF NOT EXISTS inquiries (company TEXT, reference TEXT, trans_type TEXT, record TEXT,"
    " accepted_on TEXT, PRIMARY KEY (company, reference))",
    "CREATE TABLE IF NOT EXISTS host_messages (company TEXT, text TEXT)",
    "CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, value INTEGER)",
    "CREATE TABLE IF NOT EXISTS user_logon (cmf TEXT, user_id TEXT, expired INTEGER DEFAULT 0,"
    " auth_pref TEXT DEFAULT '', PRIMARY KEY (cmf, user_id))",
    "CREATE TABLE IF NOT EXISTS accounting_tables (company TEXT, tag TEXT, body BLOB, PRIMARY KEY (company, tag))",
};

// The 38 columns of a title in a fixed order. titleValues() and titleFrom() rely on this order by
// position alone, so a new column must go to the same place in all three, and into the table's
// definition.
const char TitleColumns[] =
    "vin, title_num, title_date, plate, plate_type, exp_date, make, body, fuel, color, model_year, odometer,"
    " empty_weight, gvwr, gvw, gross_weight, gross_comb_weight, axles, seats, owner1_type, owner1_first,"
    " owner1_middle, owner1_last, owner2_type, owner2_first, owner2_middle, owner2_last, joint_code, address,"
    " city, state, zip, lien_name, lien_address, lien_city_state_zip, lien_date, hold, brand";

// Year first, then month and day, at fixed width: in this form texts sort in the order of the
// dates, which the date filters need.
QString today()
{
    return kyx::Today().toString(QStringLiteral("yyyyMMdd"));
}

// 64 hex digits over the salt followed by the password. addUser() stores the result and
// authenticate() computes it again, so a change here makes all the stored passwords fail.
QString passwordHash(const QString& salt, const QString& password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Values for TitleColumns, one for each column in the same order; their number also sets how many
// placeholders addTitle() writes.
QVariantList titleValues(const TitleOnRecord& t)
{
    return {t.vin,         t.titleNum,     t.titleDate,   t.plate,        t.plateType,        t.expDate,
            t.make,        t.body,         t.fuel,        t.color,        t.modelYear,        t.odometer,
            t.emptyWeight, t.gvwr,         t.gvw,         t.grossWeight,  t.grossCombWeight,  t.axles,
            t.seats,       t.owner1Type,   t.owner1First, t.owner1Middle, t.owner1Last,       t.owner2Type,
            t.owner2First, t.owner2Middle, t.owner2Last,  t.jointCode,    t.address,          t.city,
            t.state,       t.zip,          t.lienName,    t.lienAddress,  t.lienCityStateZip, t.lienDate,
            t.hold,        t.brand};
}

// Reads the row the query stands on, by position in TitleColumns. A NULL column becomes an empty
// text or 0.
TitleOnRecord titleFrom(const QSqlQuery& q)
{
    auto s = [&](int i) { return q.value(i).toString(); };
    auto n = [&](int i) { return q.value(i).toInt(); };
    TitleOnRecord t;
    t.vin = s(0), t.titleNum = s(1), t.titleDate = s(2), t.plate = s(3), t.plateType = s(4), t.expDate = s(5);
    t.make = s(6), t.body = s(7), t.fuel = s(8), t.color = s(9), t.modelYear = n(10), t.odometer = n(11);
    t.emptyWeight = n(12), t.gvwr = n(13), t.gvw = n(14), t.grossWeight = n(15), t.grossCombWeight = n(16);
    t.axles = s(17), t.seats = s(18), t.owner1Type = s(19), t.owner1First = s(20), t.owner1Middle = s(21);
    t.owner1Last = s(22), t.owner2Type = s(23), t.owner2First = s(24), t.owner2Middle = s(25);
    t.owner2Last = s(26), t.jointCode = s(27), t.address = s(28), t.city = s(29), t.state = s(30);
    t.zip = s(31), t.lienName = s(32), t.lienAddress = s(33), t.lienCityStateZip = s(34), t.lienDate = s(35);
    t.hold = s(36), t.brand = s(37);
    return t;
}

// Expects the column order of the SELECT in firstItem(), with the query already on a row.
InventoryItem itemFrom(const QSqlQuery& q)
{
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
}

// Expects the column order of the SELECT in firstTransaction(), with the query already on a row.
Transaction transactionFrom(const QSqlQuery& q)
{
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString(), q.value(5).toString(), q.value(6).toString()};
}

// SQL sees a null text as NULL; the date bounds compare as texts, so an open bound must be ''.
QString notNull(const QString& text)
{
    // An empty text that is not null. With NULL the test for an open bound would not be true in
    // SQL, and the filter would drop every row.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// The values of "(? = '' OR accepted_on >= ?) AND (? = '' OR accepted_on <= ?)".
QVariantList dateBounds(const QString& from, const QString& to)
{
    // Each bound appears twice, once for the test whether it is open and once for the comparison.
    // Four values in all, in the order of the question marks.
    return {notNull(from), notNull(from), notNull(to), notNull(to)};
}

// One mark for each value: 3 gives "?,?,?" and 0 gives an empty text.
QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

} // namespace

// Qt keeps connections by name for the whole process; the random part lets several states exist
// side by side, each with its own database.
SimState::SimState() : m_connection(QStringLiteral("hostsim-") + QUuid::createUuid().toString()) {}

SimState::~SimState()
{
    // The cached queries hold on to the connection and must go before it is closed.
    m_statements.clear();
    {
        // Kept in a block of its own so that this handle is gone when removeDatabase() runs; Qt
        // complains about a connection that is still in use otherwise.
        QSqlDatabase d = QSqlDatabase::database(m_connection, false);
        if (d.isOpen())
            d.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// Looks the connection up by name each time, so no handle is stored that would outlive it. The
// second argument keeps Qt from opening a closed connection as a side effect.
QSqlDatabase SimState::db() const
{
    return QSqlDatabase::database(m_connection, false);
}

// Returns false with the reason in error, which may be null if the caller doesn't want it. After a
// failure the destructor still closes and removes the connection.
bool SimState::open(const QString& path, QString* error)
{
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    d.setDatabaseName(path);
    if (!d.open()) {
        if (error)
            *error = d.lastError().text();
        return false;
    }
    // Runs through the same cache as other statements, so the connection must be open by now.
    for (const char* sql : Schema) {
        if (!exec(QString::fromLatin1(sql))) {
            if (error)
                *error = d.lastError().text();
            return false;
        }
    }
    return true;
}

// Runs an SQL text with its values and points q at the query, which belongs to the cache and must
// not be deleted. The text is the cache key, so values belong in the list and not in the text,
// where each new value would add another statement. Running the same text again discards the rows
// of the run before.
bool SimState::run(QSqlQuery*& q, const QString& sql, const QVariantList& values) const
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        auto prepared = std::make_shared<QSqlQuery>(db());
        // A text that can't be prepared is not cached, so q stays unset and the next call tries
        // again. Callers may use q only when run() returned true.
        if (!prepared->prepare(sql))
            return false;
        it = m_statements.insert(sql, prepared);
    }
    q = it->get();
    // Bound by position from 0, in the order of the question marks in the text.
    for (int i = 0; i < values.size(); ++i)
        q->bindValue(i, values.at(i));
    return q->exec();
}

// Keeps the statements prepared but ends their results, so that a half-read SELECT doesn't hold a
// read lock on the database. Queries obtained from run() before this have no row to read any more.
void SimState::releaseStatements() const
{
    for (const auto& q : std::as_const(m_statements))
        q->finish();
}

// For statements whose rows nobody needs; the return value tells only whether the statement ran.
bool SimState::exec(const QString& sql, const QVariantList& values) const
{
    QSqlQuery* q = nullptr;
    return run(q, sql, values);
}

// True as soon as there is one row. A query that fails counts as "no".
bool SimState::exists(const QString& sql, const QVariantList& values) const
{
    QSqlQuery* q = nullptr;
    return run(q, sql, values) && q->next();
}

// Nothing is returned when there is no row or the query fails. A row whose column is NULL does
// give a value, though a null one.
std::optional<QVariant> SimState::firstValue(const QString& sql, const QVariantList& values) const
{
    QSqlQuery* q = nullptr;
    if (!run(q, sql, values) || !q->next())
        return std::nullopt;
    return q->value(0);
}

// A failed query gives an empty list, the same as a query without rows.
QStringList SimState::firstColumn(const QString& sql, const QVariantList& values) const
{
    QSqlQuery* q = nullptr;
    QStringList out;
    if (run(q, sql, values)) {
        while (q->next())
            out << q->value(0).toString();
    }
    return out;
}

// A second call with the same code replaces the company's name and its other code.
void SimState::addCompany(const QString& code, const QString& name, const QString& dmvCode)
{
    exec(QStringLiteral("INSERT OR REPLACE INTO companies (code, name, dmv_code) VALUES (?, ?, ?)"),
         {code, name, dmvCode});
}

// The code is compared exactly as stored, unlike user names: "ab12" doesn't find "AB12".
bool SimState::companyExists(const QString& code) const
{
    return exists(QStringLiteral("SELECT 1 FROM companies WHERE code = ?"), {code});
}

// Inserts the user or replaces the whole row, and draws a new salt each time, so the same password
// gives a different hash after each call. The expired flag and the verification method are in
// user_logon and are not touched.
void SimState::addUser(const Account& a, const QString& password)
{
    const QString salt = QString::number(QRandomGenerator::system()->generate64(), 16);
    exec(QStringLiteral("INSERT OR REPLACE INTO users (cmf, user_id, salt, pw_hash, jurisdiction, region, code3,"
                        " user_name, role, location) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {a.cmf, a.userId, salt, passwordHash(salt, password), a.jurisdiction, a.region, a.code3, a.userName, a.role,
          a.location});
}

// Replaces the whole row, so a caller who wants to change one of the two values must pass the
// current state of the other. The key is stored in upper case, which the lookups in this table
// count on.
void SimState::setLogonState(const QString& cmf, const QString& userId, bool expired, const QString& authPref)
{
    exec(QStringLiteral("INSERT OR REPLACE INTO user_logon (cmf, user_id, expired, auth_pref) VALUES"
                        " (upper(?), upper(?), ?, ?)"),
         {cmf, userId, expired ? 1 : 0, authPref});
}

// A user without a row in user_logon counts as not expired.
bool SimState::passwordExpired(const QString& cmf, const QString& userId) const
{
    return exists(QStringLiteral("SELECT 1 FROM user_logon WHERE cmf = upper(?) AND user_id = upper(?) AND expired = 1"),
                  {cmf, userId});
}

// Empty both for a user without a row and for one whose method was never set.
QString SimState::authPref(const QString& cmf, const QString& userId) const
{
    QSqlQuery* q = nullptr;
    if (!run(q, QStringLiteral("SELECT auth_pref FROM user_logon WHERE cmf = upper(?) AND user_id = upper(?)"),
             {cmf, userId}) ||
        !q->next())
        return {};
    return q->value(0).toString();
}

// Reads the verification method first and writes it back, as the row is replaced as a whole.
void SimState::setPasswordExpired(const QString& cmf, const QString& userId, bool expired)
{
    setLogonState(cmf, userId, expired, authPref(cmf, userId));
}

// The counterpart of setPasswordExpired(): here the expired flag is carried over.
void SimState::setAuthPref(const QString& cmf, const QString& userId, const QString& method)
{
    setLogonState(cmf, userId, passwordExpired(cmf, userId), method);
}

// Finds the user regardless of case and compares the hash of the given password with the stored
// one. An unknown user and a wrong password give the same empty result. Expiry is not checked
// here; callers ask passwordExpired() for it.
std::optional<Account> SimState::authenticate(const QString& cmf, const QString& userId, const QString& password) const
{
    QSqlQuery* q = nullptr;
    if (!run(q,
             QStringLiteral("SELECT salt, pw_hash, jurisdiction, region, code3, user_name, role, location"
                            " FROM users WHERE upper(cmf) = upper(?) AND upper(user_id) = upper(?)"),
             {cmf, userId}) ||
        !q->next())
        return std::nullopt;
    if (passwordHash(q->value(0).toString(), password) != q->value(1).toString())
        return std::nullopt;
    // The two names come from the arguments in upper case and not from the row, so callers get one
    // spelling however the user typed it. SimServer builds its logon keys from them.
    return Account{cmf.toUpper(),         userId.toUpper(),      q->value(2).toString(), q->value(3).toString(),
                   q->value(4).toString(), q->value(5).toString(), q->value(6).toString(), q->value(7).toString()};
}

// The VIN is the key, so a title with the same VIN is replaced. The number of placeholders is
// taken from the value list and so can't drift away from it.
void SimState::addTitle(const TitleOnRecord& title)
{
    exec(QStringLiteral("INSERT OR REPLACE INTO titles (%1) VALUES (%2)")
             .arg(QLatin1String(TitleColumns), placeholders(titleValues(title).size())),
         titleValues(title));
}

// Looks a title up by one of three keys, ignoring case and surrounding blanks. If several titles
// share a number or plate, one of them is returned, in no promised order.
std::optional<TitleOnRecord> SimState::title(TitleKey key, const QString& value) const
{
    // A blank value would otherwise find a title whose plate or number happens to be empty.
    if (value.trimmed().isEmpty())
        return std::nullopt;
    // A column name can't be bound as a value, so it is put into the text from these three fixed
    // names. That makes three cached statements at most.
    const char* column = key == TitleKey::Vin ? "vin" : key == TitleKey::TitleNumber ? "title_num" : "plate";
    QSqlQuery* q = nullptr;
    if (!run(q,
             QStringLiteral("SELECT %1 FROM titles WHERE upper(%2) = upper(?)")
                 .arg(QLatin1String(TitleColumns), QLatin1String(column)),
             {value.trimmed()}) ||
        !q->next())
        return std::nullopt;
    return titleFrom(*q);
}

// The same company, type and serial replace the earlier item, with its status and control.
void SimState::addItem(const InventoryItem& i)
{
    exec(QStringLiteral("INSERT OR REPLACE INTO inventory (company, item_type, serial, status, location, control)"
                        " VALUES (?, ?, ?, ?, ?, ?)"),
         {i.company, i.type, i.serial, i.status, i.location, i.control});
}

// The condition is appended to the SELECT as it stands and may carry its own ORDER BY. Callers
// pass fixed texts and put the variable parts in values. The item is copied out of the query, so
// it stays valid after later calls.
std::optional<InventoryItem> SimState::firstItem(const char* where, const QVariantList& values) const
{
    QSqlQuery* q = nullptr;
    if (!run(q,
             QStringLiteral("SELECT company, item_type, serial, status, location, control FROM inventory WHERE ") +
                 QLatin1String(where),
             values) ||
        !q->next())
        return std::nullopt;
    return itemFrom(*q);
}

std::optional<InventoryItem> SimState::item(const QString& company, const QString& type, const QString& serial) const
{
    return firstItem("company = ? AND item_type = ? AND serial = ?", {company, type, serial});
}

// One serial may exist under several types; the type that sorts first is taken, so the answer is
// the same each time.
std::optional<InventoryItem> SimState::itemBySerial(const QString& company, const QString& serial) const
{
    return firstItem("company = ? AND serial = ? ORDER BY item_type", {company, serial});
}

// If several serials are reserved under the control, the first in text order is returned.
std::optional<InventoryItem> SimState::reservedFor(const QString& company, const QString& type,
                                                   const QString& control) const
{
    return firstItem("company = ? AND item_type = ? AND status = 'R' AND control = ? ORDER BY serial",
                     {company, type, control});
}

// Only looks: the item keeps its status, and a second call returns the same one until setItem()
// changes it. Serials are compared as text, so "10" comes before "9".
std::optional<InventoryItem> SimState::nextAvailable(const QString& company, const QString& type) const
{
    return firstItem("company = ? AND item_type = ? AND status = 'V' ORDER BY serial LIMIT 1", {company, type});
}

// True for stock in any status, used up or not.
bool SimState::hasType(const QString& company, const QString& type) const
{
    return exists(QStringLiteral("SELECT 1 FROM inventory WHERE company = ? AND item_type = ? LIMIT 1"),
                  {company, type});
}

// Changes status and control together and leaves the location alone. A serial that is not on file
// is not added; the update then touches no row.
void SimState::setItem(const QString& company, const QString& type, const QString& serial, const QString& status,
                       const QString& control)
{
    exec(QStringLiteral("UPDATE inventory SET status = ?, control = ? WHERE company = ? AND item_type = ?"
                        " AND serial = ?"),
         {status, control, company, type, serial});
}

// An item without a location fits any request, while an item with one must match exactly. Asked
// for "01", items with no location and with "01" are listed, but not those with "02".
QStringList SimState::serials(const QString& company, const QString& type, const QString& status,
                              const QString& location) const
{
    return firstColumn(QStringLiteral("SELECT serial FROM inventory WHERE company = ? AND item_type = ? AND status = ?"
                                      " AND (location = '' OR location IS NULL OR location = ?) ORDER BY serial"),
                       {company, type, status, location});
}

// Moves each item held by this control to the given status, whatever its type.
void SimState::releaseControl(const QString& company, const QString& control, const QString& status)
{
    // An available item must not stay tied to a control, so the link is cleared. For any other
    // status it is kept and the items can still be found by their control.
    const QString keep = status == QLatin1String(inv::Available) ? QString() : control;
    exec(QStringLiteral("UPDATE inventory SET status = ?, control = ? WHERE company = ? AND control = ?"),
         {status, keep, company, control});
}

// Works like firstItem(): a fixed condition, the values apart from it, and a copy of the first row
// or nothing.
std::optional<Transaction> SimState::firstTransaction(const char* where, const QVariantList& values) const
{
    QSqlQuery* q = nullptr;
    if (!run(q,
             QStringLiteral("SELECT company, control, trans_type, status, record, accepted_on, certificate"
                            " FROM transactions WHERE ") +
                 QLatin1String(where),
             values) ||
        !q->next())
        return std::nullopt;
    return transactionFrom(*q);
}

std::optional<Transaction> SimState::transaction(const QString& company, const QString& control) const
{
    return firstTransaction("company = ? AND control = ?", {company, control});
}

std::optional<Transaction> SimState::transactionByCertificate(const QString& company, const QString& certificate) const
{
    // Transactions may be saved without a certificate, and a blank search could match one of
    // those.
    if (certificate.isEmpty())
        return std::nullopt;
    return firstTransaction("company = ? AND certificate = ?", {company, certificate});
}

// Company and control decide which row is replaced. An empty acceptance date becomes today's,
// while a given date is kept, so a transaction that was read, changed and saved again doesn't move
// to a new day.
void SimState::saveTransaction(const Transaction& t)
{
    exec(QStringLiteral("INSERT OR REPLACE INTO transactions (company, control, trans_type, status, record,"
                        " accepted_on, certificate) VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {t.company, t.control, t.transType, t.status, t.record, t.acceptedOn.isEmpty() ? today() : t.acceptedOn,
          t.certificate});
}

// Both dates are inclusive and either may be left open. With no statuses the list in the query is
// empty, which SQLite accepts and which matches nothing.
QStringList SimState::controls(const QString& company, const QStringList& statuses, const QString& from,
                               const QString& to) const
{
    // The order must follow the question marks: the company, the statuses, then the four date
    // values. Two statuses make seven values.
    QVariantList values{company};
    for (const QString& s : statuses)
        values << s;
    values << dateBounds(from, to);
    return firstColumn(QStringLiteral("SELECT control FROM transactions WHERE company = ? AND status IN (%1)"
                                      " AND (? = '' OR accepted_on >= ?) AND (? = '' OR accepted_on <= ?)"
                                      " ORDER BY control")
                           .arg(placeholders(statuses.size())),
                       values);
}

// Covers all companies. Replacing a row gives it a new rowid, so a transaction that is saved again
// moves to the end of the list.
QStringList SimState::completeRecords() const
{
    return firstColumn(QStringLiteral("SELECT record FROM transactions WHERE status = 'T' ORDER BY rowid"), {});
}

// Dated with today's date at each call; the same reference for a company replaces the earlier
// record and its date.
void SimState::saveInquiry(const QString& company, const QString& reference, const QString& transType,
                           const QString& record)
{
    exec(QStringLiteral("INSERT OR REPLACE INTO inquiries (company, reference, trans_type, record, accepted_on)"
                        " VALUES (?, ?, ?, ?, ?)"),
         {company, reference, transType, record, today()});
}

std::optional<QString> SimState::inquiryRecord(const QString& company, const QString& reference) const
{
    const std::optional<QVariant> record = firstValue(
        QStringLiteral("SELECT record FROM inquiries WHERE company = ? AND reference = ?"), {company, reference});
    // A stored record that is empty still comes back as a value, so it can be told from a
    // reference that is not on file.
    return record ? std::optional<QString>(record->toString()) : std::nullopt;
}

// Uses the same date filter as controls(), with inclusive bounds that may be open.
QStringList SimState::inquiryReferences(const QString& company, const QString& from, const QString& to) const
{
    return firstColumn(QStringLiteral("SELECT reference FROM inquiries WHERE company = ? AND (? = '' OR accepted_on >= ?)"
                                      " AND (? = '' OR accepted_on <= ?) ORDER BY reference"),
                       QVariantList{company} << dateBounds(from, to));
}

// Adds a row each time, so the same text sent twice is delivered twice.
void SimState::addHostMessage(const QString& company, const QString& text)
{
    exec(QStringLiteral("INSERT INTO host_messages (company, text) VALUES (?, ?)"), {company, text});
}

bool SimState::messagePending(const QString& company) const
{
    return exists(QStringLiteral("SELECT 1 FROM host_messages WHERE company = ? LIMIT 1"), {company});
}

// Reads first and deletes afterwards. The texts are copied into the list before the rows go, in
// the order in which they were added.
QStringList SimState::takeHostMessages(const QString& company)
{
    const QStringList texts = firstColumn(QStringLiteral("SELECT text FROM host_messages WHERE company = ? ORDER BY rowid"),
                                          {company});
    exec(QStringLiteral("DELETE FROM host_messages WHERE company = ?"), {company});
    return texts;
}

// Company and tag are stored in upper case, so a table saved under "ab" and "x1" is found as "AB"
// and "X1" and is replaced by the next save under either spelling.
void SimState::saveAccountingTable(const QString& company, const QString& tag, const QByteArray& body)
{
    exec(QStringLiteral("INSERT OR REPLACE INTO accounting_tables (company, tag, body) VALUES (upper(?), upper(?), ?)"),
         {company, tag, body});
}

// Nothing is returned for a table that was never saved, while a saved table with no content comes
// back as an empty array.
std::optional<QByteArray> SimState::accountingTable(const QString& company, const QString& tag) const
{
    const std::optional<QVariant> body =
        firstValue(QStringLiteral("SELECT body FROM accounting_tables WHERE company = upper(?) AND tag = upper(?)"),
                   {company, tag});
    return body ? std::optional<QByteArray>(body->toByteArray()) : std::nullopt;
}

// Looks only for the name, regardless of case; a password plays no part.
bool SimState::userExists(const QString& cmf, const QString& userId) const
{
    return exists(QStringLiteral("SELECT 1 FROM users WHERE upper(cmf) = upper(?) AND upper(user_id) = upper(?)"),
                  {cmf, userId});
}

// Counts up in the database, so the numbers go on after a restart. The counter is created at 0 on
// first use and raised before it is read, which makes the first reference "H0000001".
QString SimState::nextHostReference()
{
    exec(QStringLiteral("INSERT OR IGNORE INTO counters (name, value) VALUES ('hostref', 0)"));
    exec(QStringLiteral("UPDATE counters SET value = value + 1 WHERE name = 'hostref'"));
    // A local query and not a cached one, so its result set ends with the function.
    QSqlQuery q(db());
    q.exec(QStringLiteral("SELECT value FROM counters WHERE name = 'hostref'"));
    const qint64 n = q.next() ? q.value(0).toLongLong() : 1;
    // Padded to seven digits; a larger number is written in full and makes the reference longer.
    return QStringLiteral("H%1").arg(n, 7, 10, QLatin1Char('0'));
}

// Today's date followed by a counter of its own, padded to ten digits, 18 characters in all. Count
// 42 ends in "0000000042". The counter does not start again with a new day, so the number part
// alone already tells certificates apart.
QString SimState::nextCertificate()
{
    exec(QStringLiteral("INSERT OR IGNORE INTO counters (name, value) VALUES ('certificate', 0)"));
    exec(QStringLiteral("UPDATE counters SET value = value + 1 WHERE name = 'certificate'"));
    QSqlQuery q(db());
    q.exec(QStringLiteral("SELECT value FROM counters WHERE name = 'certificate'"));
    const qint64 n = q.next() ? q.value(0).toLongLong() : 1;
    return today() + QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
}

} // namespace hostsim
