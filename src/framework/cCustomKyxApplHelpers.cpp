#include "framework/cCustomKyxApplHelpers.h"

#include "framework/CFileUtl.h"
#include "framework/LocalAddress.h"
#include "framework/cAppFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <map>
#include <memory>
#include <optional>
#include <net/if.h>
#include <netinet/in.h>

#ifndef KYX_BUILD_VERSION
#define KYX_BUILD_VERSION ""
#endif

namespace
{

// A whole number from text, 0 when the text is not one (also when it is out of the 64-bit range).
qint64 wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

QString padLeft(const QString& piece, int width)
{
    return piece.rightJustified(width, QLatin1Char(' '));
}

// Digits of magnitude, at least minDigits long (leading zeros), groups of three joined by sep.
QString groupedDigits(quint64 magnitude, int minDigits, const QString& sep)
{
    QString digits = QString::number(magnitude).rightJustified(minDigits, QLatin1Char('0'));
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, sep);
    return digits;
}

} // namespace

// ---- dates and years -------------------------------------------------------------------------------------

QString DateTimeToXOQDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QString DateTimeToXOQDate(const QDateTime& dateTime)
{
    return DateTimeToXOQDate(dateTime.date());
}

QString FormatXOQDateMMDDYYYY(const QString& date)
{
    return padLeft(date.mid(4, 2), 2) + QLatin1Char('/') + padLeft(date.mid(6, 2), 2) + QLatin1Char('/') +
           padLeft(date.left(4), 4);
}

int Yr2ToYr4(const QString& year, const QDate& today)
{
    bool ok = false;
    int y = year.toInt(&ok);
    y = (ok ? y : 0) + 2000;
    if (y > today.year() + 5)
        y -= 100;
    return y;
}

QString Year4Digit(const QString& year, const QDate& today)
{
    if (year.isEmpty() || year.size() == 4)
        return year;
    if (year.size() <= 2)
        return QString::number(Yr2ToYr4(year, today));
    return {}; // three or more than four characters: not a year
}

QString Yr4ToYr2(const QString& year)
{
    return year.right(2);
}

QString Year2Digit(const QString& year)
{
    if (year.isEmpty() || year.size() == 2)
        return year;
    return Yr4ToYr2(year);
}

int Year2Digit(int year)
{
    return Year2Digit(QString::number(year)).toInt();
}

// ---- money -----------------------------------------------------------------------------------------------

QString FormatXOQCurrency(const QString& cents, bool dollar, bool comma, bool fixed, TEmptyMoneyText emptyText)
{
    if (cents.isEmpty() && emptyText == TEmptyMoneyText::Empty)
        return {};
    return FormatXOQCurrency(wholeNumber(cents), dollar, comma, fixed);
}

QString FormatXOQCurrency(qint64 cents, bool dollar, bool comma, bool fixed)
{
    // The magnitude in unsigned arithmetic, so that the most negative amount has one too.
    const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
    const QString sep = comma ? QStringLiteral(",") : QString();
    QString text;
    if (cents < 0)
        text += QLatin1Char('-');
    if (dollar)
        text += QLatin1Char('$');
    text += groupedDigits(magnitude / 100, fixed ? 6 : 1, sep);
    text += QLatin1Char('.') + QString::number(magnitude % 100).rightJustified(2, QLatin1Char('0'));
    return text;
}

QString FormatXOQCurrency(kyx::Currency amount, bool dollar, bool comma, bool fixed)
{
    return FormatXOQCurrency(qint64(amount.toCents()), dollar, comma, fixed);
}

// ---- small conversions -----------------------------------------------------------------------------------

QString BoolToYN(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

TCharset StringToCharset(const QString& s)
{
    TCharset set;
    for (const QChar c : s)
        set.set(c.unicode() & 0xFF);
    return set;
}

bool CharInCharset(QChar c, const TCharset& set)
{
    return set.test(c.unicode() & 0xFF);
}

QString FillLeadStr(const QString& str, QChar fillChr, int len)
{
    if (len <= 0)
        return {};
    return (str + QString(len, fillChr)).left(len);
}

QString GetTrailStr(const QString& inChar, int maxChar)
{
    return maxChar <= 0 ? QString() : inChar.right(maxChar);
}

QString GetWeightClass(const QString& vehicleClass, const QVariant& grossWeight, const QVariant& combWeight)
{
    const qint64 gross = wholeNumber(grossWeight.toString());
    const qint64 comb = wholeNumber(combWeight.toString());
    if (gross == comb)
        return vehicleClass;
    const qint64 tested = gross > comb ? gross : comb;
    if (tested > 9000 && tested <= 10000)
        return vehicleClass + QLatin1Char('A');
    if (tested > 10000 && tested <= 11000)
        return vehicleClass + QLatin1Char('B');
    return vehicleClass;
}

QString GetWeightClass(const FieldByName& field)
{
    return GetWeightClass(field(QStringLiteral("VehicleClass")).toString(), field(QStringLiteral("VehGrossWeight")),
                          field(QStringLiteral("VehGrossCombWeight")));
}

QString GetRoyaltyCalcFlag(const QString& ext)
{
    if (!ext.isEmpty() && ext != QLatin1String("M"))
        return ext + QLatin1Char('C');
    return QStringLiteral("MANM");
}

QVariant CharToTObject(QChar c)
{
    return QVariant(int(c.unicode()));
}

QChar TObjectToChar(const QVariant& value)
{
    return QChar(char16_t(value.toInt() & 0xFF));
}

namespace
{

// An interface's address as text, for the families that have one; empty for the others (link-layer entries).
QString addressText(const sockaddr* address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address == nullptr)
        return {};
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return QString::fromLatin1(text);
}

} // namespace

// The host name often resolves to a loopback address on Linux, which a peer cannot answer; the interfaces
// themselves say which address the workstation is reached at.
// The system lists one entry per address: they are gathered per interface, in the order the interfaces (by their
// index) and their addresses come, without a socket library that every start would have to load for it.
QString GetLocalIP()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owned(list, &freeifaddrs);
    std::map<unsigned, TLocalInterface> byIndex;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        const unsigned index = if_nametoindex(entry->ifa_name);
        TLocalInterface& local = byIndex[index];
        local.up = (entry->ifa_flags & IFF_UP) != 0;
        local.running = (entry->ifa_flags & IFF_RUNNING) != 0;
        local.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        if (const QString text = addressText(entry->ifa_addr); !text.isEmpty())
            local.addresses << text;
    }
    QList<TLocalInterface> found;
    for (const auto& [index, local] : byIndex)
        found << local;
    return ChooseLocalIP(found);
}

namespace
{

// An IPv4 address given as text, in network order; nothing when the text is no IPv4 address.
std::optional<in_addr> ipv4(const QString& text)
{
    in_addr address{};
    if (inet_pton(AF_INET, text.toLatin1().constData(), &address) != 1)
        return std::nullopt;
    return address;
}

} // namespace

QString ChooseLocalIP(const QList<TLocalInterface>& interfaces)
{
    for (const TLocalInterface& iface : interfaces) {
        if (!iface.up || !iface.running || iface.loopback)
            continue;
        for (const QString& text : iface.addresses) {
            const std::optional<in_addr> address = ipv4(text);
            if (address && (ntohl(address->s_addr) >> 24) != 127) // 127.0.0.0/8 is the loopback network
                return text;
        }
    }
    return {};
}

// ---- program version --------------------------------------------------------------------------------------

QString FileVersion()
{
    const QStringList given = QString::fromLatin1(KYX_BUILD_VERSION).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts << QString::number(i < given.size() ? given.at(i).toUInt() : 0u);
    return QStringLiteral("%1.%2.%3.%4").arg(parts.at(0), parts.at(1), parts.at(2), parts.at(3));
}

// ---- INI files and folders --------------------------------------------------------------------------------

namespace
{

// The folder with links resolved, empty when it does not exist.
QString canonicalFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() ? info.canonicalFilePath() : QString();
}

bool isInside(const QString& folder, const QString& root)
{
    if (root.isEmpty() || root == QLatin1String("/"))
        return false;
    return folder == root || folder.startsWith(root + QLatin1Char('/'));
}

} // namespace

QString Readini(const QString& dataRoot, const QString& fileName, const QString& section, const QString& key)
{
    const kyx::IniFile ini(dataRoot.isEmpty() ? fileName : FixPath(dataRoot) + fileName);
    if (!key.isEmpty())
        return ini.readValue(section, key).value_or(QString::fromLatin1(kReadiniNotAvailable));
    QString values;
    for (const QString& line : ini.readSectionValues(section))
        values += line.mid(line.indexOf(QLatin1Char('=')) + 1) + QStringLiteral("\r\n");
    return values;
}

QString AppIniFileName()
{
    return ProgramFolder() + ProgramBaseName() + QStringLiteral(".ini");
}

std::unique_ptr<kyx::IniFile> CreateAppIni()
{
    return std::make_unique<kyx::IniFile>(AppIniFileName());
}

// The folder comes from settings (import folders, work folders): an empty or mistyped one must not become the
// file-system root or a folder outside the program's own.
bool PurgeDirectory(const QString& dir, const QStringList& allowedRoots)
{
    const QString folder = dir.trimmed().isEmpty() ? QString() : canonicalFolder(dir);
    const bool allowed = !folder.isEmpty() && folder != QLatin1String("/") &&
                         std::any_of(allowedRoots.begin(), allowedRoots.end(),
                                     [&](const QString& root) { return isInside(folder, canonicalFolder(root)); });
    if (!allowed) {
        qWarning("PurgeDirectory refused \"%s\": not inside an allowed folder", qPrintable(dir));
        return false;
    }
    bool ok = true;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries)
        ok = QFile::remove(entry.absoluteFilePath()) && ok;
    return ok;
}
