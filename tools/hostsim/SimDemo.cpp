// The demo data: one dealer company with plate and weight-sticker inventory, a user, and vehicles on record
// that show each of the simulator's answers (clean title, brand, stop, DEFY suspension, dropped WID).
#include "SimState.h"

namespace hostsim
{
namespace
{

// Fills in a complete ordinary title, so that callers name only what sets a vehicle apart.
// Address, weights, dates and colour are the same for each one. Brand, lien, second owner and hold
// are not touched here; callers set them on the returned record where they want them.
TitleOnRecord vehicle(const QString& vin, const QString& titleNum, const QString& plate, const QString& make,
                      const QString& body, int year, const QString& first, const QString& last)
{
    TitleOnRecord t;
    t.vin = vin;
    t.titleNum = titleNum;
    // Dates are text in the order year, month, day: this one is 15 January 2020.
    t.titleDate = QStringLiteral("20200115");
    t.plate = plate;
    t.plateType = QStringLiteral("PC");
    t.expDate = QStringLiteral("20260531");
    t.make = make;
    t.body = body;
    t.modelYear = year;
    t.fuel = QStringLiteral("G");
    t.color = QStringLiteral("BLK");
    t.odometer = 48211;
    t.emptyWeight = 3200;
    t.gvwr = 4500;
    t.gvw = 4500;
    t.grossWeight = 4500;
    t.grossCombWeight = 0;
    t.axles = QStringLiteral("2");
    t.seats = QStringLiteral("5");
    t.owner1Type = QStringLiteral("I");
    t.owner1First = first;
    t.owner1Last = last;
    t.address = QStringLiteral("100 MAIN ST");
    t.city = QStringLiteral("HARRISBURG");
    t.state = QStringLiteral("PA");
    t.zip = QStringLiteral("17101");
    return t;
}

// Adds count items with consecutive numbers, all marked available: prefix KYX, first 1000 and
// count 50 give KYX1000 to KYX1049. The number is not padded with zeros, so first needs its full
// digits, and a count of zero adds nothing.
void seedInventory(SimState& state, const QString& company, const QString& type, const QString& prefix, int first,
                   int count)
{
    for (int i = 0; i < count; ++i) {
        state.addItem(
            {company, type, prefix + QString::number(first + i), QLatin1String(inv::Available), QString(), QString()});
    }
}

} // namespace

// Users of DEMO01 whose host values lead to each kind of workstation, one whose password has expired and one
// who has no verification method yet. Columns: user, code3, role, location, expired, verification method.
static void seedLogonUsers(SimState& state, const QString& password)
{
    // ROLETC is the plain row to compare the others with: ROLEFNI differs in role, ROLEDLDV in
    // location, ROLESUP in code3, and ROLEOOS in both code3 and role. The strings are UTF-16
    // literals, which is what fromUtf16 below reads, so new rows need the u prefix as well.
    const struct {
        const char16_t *user, *code3, *role, *location;
        bool expired;
        const char16_t* pref;
    } users[] = {
        {u"ROLETC", u"", u"TITLECLERK", u"T01", false, u"EMAIL"},
        {u"ROLERTC", u"", u"REMOTETITLECLERK", u"T01", false, u"EMAIL"},
        {u"ROLEFNI", u"", u"FANDI", u"T01", false, u"EMAIL"},
        {u"ROLEDLDV", u"", u"TITLECLERK", u"DLDV", false, u"EMAIL"},
        {u"ROLEOOS", u"OOSDLDV", u"CLERK", u"T01", false, u"EMAIL"},
        {u"ROLESUP", u"support", u"TITLECLERK", u"T01", false, u"EMAIL"},
        {u"EXPIRED1", u"", u"TITLECLERK", u"T01", true, u"EMAIL"},
        {u"NEWUSER1", u"", u"TITLECLERK", u"T01", false, u""},
    };
    for (const auto& u : users) {
        const QString user = QString::fromUtf16(u.user);
        // The user name also fills the sixth field, where CLERK1 has DEMO CLERK. The fields go in
        // by position, so their order must follow the structure addUser takes.
        state.addUser({QStringLiteral("DEMO01"), user, QStringLiteral("PA"), QStringLiteral("TEST"),
                       QString::fromUtf16(u.code3), user, QString::fromUtf16(u.role), QString::fromUtf16(u.location)},
                      password);
        // The last two columns are not among the fields given to addUser and go in by this
        // separate call.
        state.setLogonState(QStringLiteral("DEMO01"), user, u.expired, QString::fromUtf16(u.pref));
    }
}

namespace
{

// Adds both companies before the users that name them. All accounts, those of seedLogonUsers
// included, get the one password passed in.
void seedDemoAccounts(SimState& state, const QString& password)
{
    state.addCompany(QStringLiteral("DEMO01"), QStringLiteral("DEMO MOTORS"), QStringLiteral("12345678"));
    state.addCompany(QStringLiteral("DEMO02"), QStringLiteral("DEMO TAG SERVICE"), QStringLiteral("87654321"));
    state.addUser({QStringLiteral("DEMO01"), QStringLiteral("CLERK1"), QStringLiteral("PA"), QStringLiteral("TEST"),
                   QString(), QStringLiteral("DEMO CLERK"), QStringLiteral("CLERK"), QStringLiteral("T01")},
                  password);
    state.addUser({QStringLiteral("DEMO02"), QStringLiteral("CLERK2"), QStringLiteral("PA"), QStringLiteral("TEST"),
                   QStringLiteral("SALVAGE"), QStringLiteral("DEMO CLERK TWO"), QStringLiteral("CLERK"),
                   QStringLiteral("T01")},
                  password);
    state.setAuthPref(QStringLiteral("DEMO01"), QStringLiteral("CLERK1"), QStringLiteral("EMAIL"));
    state.setAuthPref(QStringLiteral("DEMO02"), QStringLiteral("CLERK2"), QStringLiteral("EMAIL"));
    seedLogonUsers(state, password);
}

// A plain title and a branded, jointly owned one with a lien.
void seedDemoTitles(SimState& state)
{
    // The deals made up in SimAws.cpp and SimDuq.cpp carry this same VIN, so it has to change in
    // all three places if those deals are to keep matching a title on record. Plate KYX0001 lies
    // below the seeded stock, which starts at KYX1000, so it is not also on offer as available.
    state.addTitle(vehicle(QStringLiteral("1HGCM82633A004352"), QStringLiteral("54321001"), QStringLiteral("KYX0001"),
                           QStringLiteral("HONDA"), QStringLiteral("4D"), 2003, QStringLiteral("JOHN"),
                           QStringLiteral("PUBLIC")));
    TitleOnRecord branded =
        vehicle(QStringLiteral("1FTFW1ET5DFC10312"), QStringLiteral("54321002"), QStringLiteral("ZKT4471"),
                QStringLiteral("FORD"), QStringLiteral("PK"), 2013, QStringLiteral("MARY"), QStringLiteral("SMITH"));
    branded.owner1Middle = QStringLiteral("ANN");
    branded.owner2Type = QStringLiteral("I");
    branded.owner2First = QStringLiteral("ROBERT");
    branded.owner2Last = QStringLiteral("SMITH");
    branded.jointCode = QStringLiteral("J");
    branded.lienName = QStringLiteral("PNC BANK");
    branded.lienAddress = QStringLiteral("PO BOX 1");
    branded.lienCityStateZip = QStringLiteral("PITTSBURGH PA 15222");
    branded.lienDate = QStringLiteral("20210310");
    branded.brand = QStringLiteral("SALVAGE");
    state.addTitle(branded);
}

// Vehicles the state holds: a stop, a suspended registration (DEFY) and a dropped WID.
void seedDemoHeldTitles(SimState& state)
{
    // One row per vehicle with the hold code last; a further case needs only a new row with its
    // own VIN, title number and plate.
    const struct {
        const char *vin, *titleNum, *plate, *make;
        int year;
        const char *first, *last, *hold;
    } held[] = {{"2T1BURHE0JC123456", "54321003", "HBT2020", "TOYOT", 2018, "ALAN", "STOPPE", "STOP"},
                {"3VWFE21C04M000001", "54321004", "DFY1001", "VOLKS", 2004, "DANA", "DEFOE", "DEFY"},
                {"5YJSA1E26HF000002", "54321005", "WID1001", "TESLA", 2017, "WILL", "DROPP", "WID"}};
    for (const auto& h : held) {
        TitleOnRecord t = vehicle(QLatin1String(h.vin), QLatin1String(h.titleNum), QLatin1String(h.plate),
                                  QLatin1String(h.make), QStringLiteral("4D"), h.year, QLatin1String(h.first),
                                  QLatin1String(h.last));
        t.hold = QLatin1String(h.hold);
        state.addTitle(t);
    }
}

} // namespace

void SimState::seedDemo(const QString& password)
{
    // DEMO01 stands for the whole set: once it exists, another call adds nothing, not even a
    // missing DEMO02. A change to the demo data therefore shows only in a state that does not hold
    // DEMO01 yet.
    if (companyExists(QStringLiteral("DEMO01")))
        return;
    seedDemoAccounts(*this, password);
    // The stock runs from KYX1000 to KYX1049, YT20000 to YT20019 and WS5000 to WS5019 for DEMO01,
    // and from LMN3000 to LMN3019 for DEMO02, which gets type PC only.
    seedInventory(*this, QStringLiteral("DEMO01"), QStringLiteral("PC"), QStringLiteral("KYX"), 1000, 50);
    seedInventory(*this, QStringLiteral("DEMO01"), QStringLiteral("TK"), QStringLiteral("YT"), 20000, 20);
    seedInventory(*this, QStringLiteral("DEMO01"), QStringLiteral("W5"), QStringLiteral("WS"), 5000, 20);
    seedInventory(*this, QStringLiteral("DEMO02"), QStringLiteral("PC"), QStringLiteral("LMN"), 3000, 20);
    seedDemoTitles(*this);
    seedDemoHeldTitles(*this);
}

} // namespace hostsim
