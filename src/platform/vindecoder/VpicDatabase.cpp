#include "platform/vindecoder/VpicDatabase.h"

#include "platform/text/Clock.h"
#include "platform/text/InstallLayout.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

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

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("kyx_vpic_%1").arg(counter.fetchAndAddRelaxed(1));
}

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

VpicDatabase::VpicDatabase(const QString& path)
    : m_path(path.isEmpty() ? defaultPath() : path), m_connection(nextConnectionName())
{
    if (!QFileInfo(m_path).isFile()) {
        m_reason = QStringLiteral("The VIN data file %1 is missing (scripts/fetch_vpic.sh fetches it).").arg(m_path);
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        m_reason = QStringLiteral("The VIN data file %1 cannot be opened: %2").arg(m_path, db.lastError().text());
        return;
    }
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM Wmi")) || !probe.next() || probe.value(0).toInt() == 0) {
        m_reason = QStringLiteral("The VIN data file %1 holds no VIN data.").arg(m_path);
        return;
    }
    m_open = true;
}

VpicDatabase::~VpicDatabase()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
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
    if (!m_open) {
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
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT Id, coalesce(MakeId, 0), coalesce(VehicleTypeId, 0), coalesce(ManufacturerId, 0) "
                             "FROM Wmi WHERE Wmi = ?"));
    // Makers of fewer than 1,000 vehicles a year share a "9" in position 3 and are told apart by 12-14.
    QStringList keys;
    if (vin.at(2) == u'9')
        keys << vin.left(3) + vin.mid(11, 3);
    keys << vin.left(3);
    for (const QString& key : keys) {
        q.bindValue(0, key);
        if (q.exec() && q.next()) {
            Wmi w{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
            if (w.makeId == 0) {
                QSqlQuery m(QSqlDatabase::database(m_connection));
                m.prepare(QStringLiteral("SELECT MakeId FROM Wmi_Make WHERE WmiId = ? ORDER BY MakeId LIMIT 1"));
                m.bindValue(0, w.id);
                if (m.exec() && m.next())
                    w.makeId = m.value(0).toInt();
            }
            return w;
        }
    }
    return std::nullopt;
}

QList<int> VpicDatabase::schemas(int wmiId, int year) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT VinSchemaId FROM Wmi_VinSchema WHERE WmiId = ? AND ? BETWEEN YearFrom AND "
                             "coalesce(YearTo, 9999) ORDER BY VinSchemaId"));
    q.bindValue(0, wmiId);
    q.bindValue(1, year);
    QList<int> ids;
    if (q.exec())
        while (q.next())
            ids << q.value(0).toInt();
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
    QStringList marks;
    for (qsizetype i = 0; i < schemaIds.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT ElementId, AttributeId, Keys, Id FROM Pattern WHERE VinSchemaId IN (%1) "
                             "AND ? GLOB replace(Keys, '*', '?') || '*'")
                  .arg(marks.join(u',')));
    for (qsizetype i = 0; i < schemaIds.size(); ++i)
        q.bindValue(int(i), schemaIds.at(i));
    // Positions 4-8, a bar, positions 10-17: the form the pattern keys are written in.
    q.bindValue(int(schemaIds.size()), vin.mid(3, 5) + u'|' + vin.mid(9));
    struct Best {
        int rank = -1, id = -1;
        QString value;
    };
    QHash<int, Best> best;
    if (!q.exec())
        return;
    while (q.next()) {
        const int element = q.value(0).toInt();
        const int rank = specificity(q.value(2).toString());
        const int id = q.value(3).toInt();
        Best& b = best[element];
        if (rank > b.rank || (rank == b.rank && id > b.id))
            b = Best{rank, id, q.value(1).toString().trimmed()};
    }
    const auto text = [&best](int element) { return best.value(element).value; };
    const auto id = [&best](int element) { return best.value(element).value.toInt(); };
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
    v.series = text(ElSeries);
    v.trim = text(ElTrim);
    v.cylinders = text(ElCylinders);
    v.displacementL = text(ElDisplacementL);
    v.displacementCI = text(ElDisplacementCI);
    v.displacementCC = text(ElDisplacementCC);
    v.doors = text(ElDoors);
    v.curbWeightLB = text(ElCurbWeight);
    v.wheelBaseShort = text(ElWheelBaseShort);
    v.wheelBaseLong = text(ElWheelBaseLong);
    v.wheels = text(ElWheels);
    v.engineCycles = text(ElEngineCycles);
}

QString VpicDatabase::lookupName(const QString& table, int id) const
{
    if (id <= 0)
        return {};
    // table is one of the fixed names above, never outside input.
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT Name FROM %1 WHERE Id = ?").arg(table));
    q.bindValue(0, id);
    return q.exec() && q.next() ? q.value(0).toString().trimmed() : QString();
}

} // namespace kyx::vin
