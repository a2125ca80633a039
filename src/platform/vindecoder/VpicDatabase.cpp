#include "platform/vindecoder/VpicDatabase.h"

#include "platform/text/Clock.h"
#include "platform/text/InstallLayout.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

namespace kyx::vin
{
namespace
{

// Model-year codes of position 10, in the order of the years 1980 to 2009 (and again 2010 to 2039).
const QString YearCodes = QStringLiteral("ABCDEFGHJKLMNPRSTVWXY123456789");
const QString VinChars = QStringLiteral("0123456789ABCDEFGHJKLMNPRSTUVWXYZ");

// vPIC element ids read here.
enum Element {
    ElBodyClass = 5, ElCylinders = 9, ElDisplacementCC = 11, ElDisplacementCI = 12, ElDisplacementL = 13,
    ElDoors = 14, ElEngineCycles = 17, ElFuelPrimary = 24, ElGvwr = 25, ElMake = 26, ElManufacturer = 27,
    ElModel = 28, ElSeries = 34, ElTrim = 38, ElVehicleType = 39, ElCurbWeight = 54, ElWheelBaseShort = 111,
    ElWheelBaseLong = 112, ElWheels = 115,
};

// One run of a kept statement: values bound by position from 0, rows stepped. The statement is reset at the end
// so that it holds no read open and is ready for the next run. A statement that could not be prepared runs as
// one without rows.
class Run
{
public:
    explicit Run(sqlite3_stmt* statement) : m_statement(statement) {}
    ~Run()
    {
        if (m_statement) {
            sqlite3_reset(m_statement);
            sqlite3_clear_bindings(m_statement);
        }
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    void bind(int index, int value)
    {
        if (m_statement)
            sqlite3_bind_int(m_statement, index + 1, value);
    }
    void bind(int index, const QString& value)
    {
        if (!m_statement)
            return;
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(m_statement, index + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    bool next() { return m_statement && sqlite3_step(m_statement) == SQLITE_ROW; }
    int integer(int column) const { return sqlite3_column_int(m_statement, column); }
    QString text(int column) const
    {
        const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QString::fromUtf8(utf8, sqlite3_column_bytes(m_statement, column));
    }

private:
    sqlite3_stmt* m_statement;
};

// How much of a key is fixed (not "*"): the most specific pattern of an element wins.
int specificity(const QString& keys)
{
    int fixed = 0;
    bool inClass = false;
    for (QChar c : keys) {
        if (c == u'[')
            inClass = true;
        else if (c == u']') {
            inClass = false;
            ++fixed;
        } else if (!inClass && c != u'*' && c != u'|')
            fixed += 2; // an exact character says more than a class of several
    }
    return fixed;
}

} // namespace

QString VpicDatabase::defaultPath()
{
    const QString fromEnvironment = qEnvironmentVariable("KYX_VPIC_DB");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString file = QStringLiteral("vpic/vpic.lite.db");
    return kyx::ShippedFilesFolder(dir, file) + file;
}

VpicDatabase::VpicDatabase(const QString& path) : m_path(path.isEmpty() ? defaultPath() : path)
{
    if (!QFileInfo(m_path).isFile()) {
        m_reason = QStringLiteral("The VIN data file %1 is missing (scripts/fetch_vpic.sh fetches it).").arg(m_path);
        return;
    }
    // Read-only and immutable: the data are the vendor's and never change while the program runs. The file comes
    // in write-ahead-log form, which a plain read-only connection can only read by making shared-memory and log
    // files beside it and locking them: that fails in an installed program's folder, which the clerk may not
    // write, and it makes decodes in several programs at once wait on each other ("database is locked"). Opened
    // immutable, SQLite takes no locks and makes no file beside the data.
    const QByteArray uri = QUrl::fromLocalFile(m_path).toEncoded() + "?immutable=1";
    const int rc = sqlite3_open_v2(uri.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                                   nullptr);
    if (rc != SQLITE_OK) {
        const QString error = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        close();
        m_reason = QStringLiteral("The VIN data file %1 cannot be opened: %2").arg(m_path, error);
        return;
    }
    // SQLite reads nothing before the first statement: a damaged file or one of other data shows here.
    bool holdsVins = false;
    {
        Run probe(statement(QStringLiteral("SELECT count(*) FROM Wmi")));
        holdsVins = probe.next() && probe.integer(0) > 0;
    }
    if (!holdsVins) {
        close();
        m_reason = QStringLiteral("The VIN data file %1 holds no VIN data.").arg(m_path);
    }
}

VpicDatabase::~VpicDatabase()
{
    close();
}

void VpicDatabase::close()
{
    for (sqlite3_stmt* s : std::as_const(m_statements))
        sqlite3_finalize(s);
    m_statements.clear();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

sqlite3_stmt* VpicDatabase::statement(const QString& sql) const
{
    if (!m_db)
        return nullptr;
    if (sqlite3_stmt* kept = m_statements.value(sql))
        return kept;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(prepared);
        return nullptr;
    }
    m_statements.insert(sql, prepared);
    return prepared;
}

QList<int> VpicDatabase::modelYearCandidates(QChar code)
{
    const qsizetype index = YearCodes.indexOf(code);
    if (index < 0)
        return {};
    return {1980 + int(index), 2010 + int(index)};
}

VpicResult VpicDatabase::decode(const QString& vin) const
{
    VpicResult result;
    if (!m_db) {
        result.failure = VpicFailure::NotAvailable;
        return result;
    }
    if (vin.size() != 17) {
        result.failure = VpicFailure::WrongLength;
        return result;
    }
    for (QChar c : vin)
        if (!VinChars.contains(c)) {
            result.failure = VpicFailure::BadCharacter;
            return result;
        }
    const auto wmi = findWmi(vin);
    if (!wmi) {
        result.failure = VpicFailure::UnknownMaker;
        return result;
    }
    VpicVehicle& v = result.vehicle;
    v.vehicleTypeId = wmi->vehicleTypeId;
    v.make = lookupName(QStringLiteral("Make"), wmi->makeId);
    v.manufacturer = lookupName(QStringLiteral("Manufacturer"), wmi->manufacturerId);
    QList<int> schemaIds;
    v.modelYear = chooseYear(vin, *wmi, schemaIds);
    if (v.modelYear == 0) {
        result.failure = VpicFailure::NoModelYear;
        return result;
    }
    applyPatterns(vin, schemaIds, v);
    v.vehicleType = lookupName(QStringLiteral("VehicleType"), v.vehicleTypeId);
    if (v.model.isEmpty())
        result.failure = VpicFailure::NoModelData;
    return result;
}

std::optional<VpicDatabase::Wmi> VpicDatabase::findWmi(const QString& vin) const
{
    const QString findSql = QStringLiteral(
        "SELECT Id, coalesce(MakeId, 0), coalesce(VehicleTypeId, 0), coalesce(ManufacturerId, 0) FROM Wmi WHERE Wmi = ?");
    // Makers of fewer than 1,000 vehicles a year share a "9" in position 3 and are told apart by 12-14.
    QStringList keys;
    if (vin.at(2) == u'9')
        keys << vin.left(3) + vin.mid(11, 3);
    keys << vin.left(3);
    for (const QString& key : keys) {
        Run q(statement(findSql));
        q.bind(0, key);
        if (q.next()) {
            Wmi w{q.integer(0), q.integer(1), q.integer(2), q.integer(3)};
            if (w.makeId == 0) {
                Run m(statement(QStringLiteral("SELECT MakeId FROM Wmi_Make WHERE WmiId = ? ORDER BY MakeId LIMIT 1")));
                m.bind(0, w.id);
                if (m.next())
                    w.makeId = m.integer(0);
            }
            return w;
        }
    }
    return std::nullopt;
}

QList<int> VpicDatabase::schemas(int wmiId, int year) const
{
    Run q(statement(QStringLiteral("SELECT VinSchemaId FROM Wmi_VinSchema WHERE WmiId = ? AND ? BETWEEN YearFrom AND "
                                   "coalesce(YearTo, 9999) ORDER BY VinSchemaId")));
    q.bind(0, wmiId);
    q.bind(1, year);
    QList<int> ids;
    while (q.next())
        ids << q.integer(0);
    return ids;
}

// Position 10 names a year of a thirty-year cycle. Position 7 tells the cycle: a digit the earlier, a letter the
// later one. For cars, multipurpose vehicles and light trucks that rule is binding; for other vehicles it is a
// preference, and the other year counts when only it has the maker's schemas. Never a year past next year.
int VpicDatabase::chooseYear(const QString& vin, const Wmi& wmi, QList<int>& schemaIds) const
{
    QList<int> candidates = modelYearCandidates(vin.at(9));
    if (candidates.isEmpty())
        return 0;
    const int latest = kyx::Today().year() + 1;
    candidates.removeIf([latest](int y) { return y > latest; });
    if (candidates.size() == 2 && !vin.at(6).isDigit())
        std::swap(candidates[0], candidates[1]);
    const bool lightVehicle = wmi.vehicleTypeId == 2 || wmi.vehicleTypeId == 3 || wmi.vehicleTypeId == 7;
    if (lightVehicle && candidates.size() == 2)
        candidates.removeLast();
    for (int year : candidates) {
        schemaIds = schemas(wmi.id, year);
        if (!schemaIds.isEmpty())
            return year;
    }
    return candidates.isEmpty() ? 0 : candidates.first();
}

void VpicDatabase::applyPatterns(const QString& vin, const QList<int>& schemaIds, VpicVehicle& v) const
{
    if (schemaIds.isEmpty())
        return;
    const QHash<int, QString> best = bestPatternValues(vin, schemaIds);
    const auto id = [&best](int element) { return best.value(element).toInt(); };
    if (best.contains(ElMake))
        v.make = lookupName(QStringLiteral("Make"), id(ElMake));
    if (best.contains(ElManufacturer))
        v.manufacturer = lookupName(QStringLiteral("Manufacturer"), id(ElManufacturer));
    if (best.contains(ElVehicleType))
        v.vehicleTypeId = id(ElVehicleType);
    v.model = lookupName(QStringLiteral("Model"), id(ElModel));
    v.bodyClassId = id(ElBodyClass);
    v.bodyClass = lookupName(QStringLiteral("BodyStyle"), v.bodyClassId);
    v.fuelTypeId = id(ElFuelPrimary);
    v.fuelType = lookupName(QStringLiteral("FuelType"), v.fuelTypeId);
    v.gvwr = lookupName(QStringLiteral("GrossVehicleWeightRating"), id(ElGvwr));
    // The elements whose value is the vehicle's text as it stands.
    static constexpr struct {
        int element;
        QString VpicVehicle::*text;
    } texts[] = {
        {ElSeries, &VpicVehicle::series},
        {ElTrim, &VpicVehicle::trim},
        {ElCylinders, &VpicVehicle::cylinders},
        {ElDisplacementL, &VpicVehicle::displacementL},
        {ElDisplacementCI, &VpicVehicle::displacementCI},
        {ElDisplacementCC, &VpicVehicle::displacementCC},
        {ElDoors, &VpicVehicle::doors},
        {ElCurbWeight, &VpicVehicle::curbWeightLB},
        {ElWheelBaseShort, &VpicVehicle::wheelBaseShort},
        {ElWheelBaseLong, &VpicVehicle::wheelBaseLong},
        {ElWheels, &VpicVehicle::wheels},
        {ElEngineCycles, &VpicVehicle::engineCycles},
    };
    for (const auto& t : texts)
        v.*t.text = best.value(t.element);
}

// The value of each element the VIN's patterns of the schemas give: of several, the most specific pattern's, then
// the newest's.
QHash<int, QString> VpicDatabase::bestPatternValues(const QString& vin, const QList<int>& schemaIds) const
{
    QStringList marks;
    for (qsizetype i = 0; i < schemaIds.size(); ++i)
        marks << QStringLiteral("?");
    Run q(statement(QStringLiteral("SELECT ElementId, AttributeId, Keys, Id FROM Pattern WHERE VinSchemaId IN (%1) "
                                   "AND ? GLOB replace(Keys, '*', '?') || '*'")
                        .arg(marks.join(u','))));
    for (qsizetype i = 0; i < schemaIds.size(); ++i)
        q.bind(int(i), schemaIds.at(i));
    // Positions 4-8, a bar, positions 10-17: the form the pattern keys are written in.
    q.bind(int(schemaIds.size()), vin.mid(3, 5) + u'|' + vin.mid(9));
    struct Best {
        int rank = -1, id = -1;
        QString value;
    };
    QHash<int, Best> best;
    while (q.next()) {
        const int element = q.integer(0);
        const int rank = specificity(q.text(2));
        const int id = q.integer(3);
        Best& b = best[element];
        if (rank > b.rank || (rank == b.rank && id > b.id))
            b = Best{rank, id, q.text(1).trimmed()};
    }
    QHash<int, QString> values;
    for (auto it = best.cbegin(); it != best.cend(); ++it)
        values.insert(it.key(), it->value);
    return values;
}

QString VpicDatabase::lookupName(const QString& table, int id) const
{
    if (id <= 0)
        return {};
    // table is one of the fixed names above, never outside input.
    Run q(statement(QStringLiteral("SELECT Name FROM %1 WHERE Id = ?").arg(table)));
    q.bind(0, id);
    return q.next() ? q.text(0).trimmed() : QString();
}

} // namespace kyx::vin
