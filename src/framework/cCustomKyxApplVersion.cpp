// Version texts from the state's string table, the URL list, transaction specialisation and the
// name=value provider of the application object.
#include "framework/CStrres.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/text/CaseInsensitivePath.h"

namespace
{

constexpr int kStrVersion = 19002;
constexpr int kStrProdVer = 19003;
constexpr int kStrCommVer = 19005;
constexpr int kStrBuild = 19007;
// Version texts are read into a buffer of 100 single-byte characters.
constexpr int kStrBufSize = 100;

const QString kRoundTripKey = QStringLiteral("TESTROUNDTRIP");

// The value of the first line named name (case-insensitive) of a name=value list, or nullopt.
std::optional<QString> ValueOf(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return std::nullopt;
}

// A number written as two digits at least ("%.2d"); 0 when text is not a number.
QString TwoDigits(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return QStringLiteral("%1").arg(ok ? value : 0, 2, 10, QLatin1Char('0'));
}

} // namespace

void TCustomKYXApplication::LoadStringTable()
{
    const QString name = StringResFileName(m_stateCode, FProductName);
    // Only a table that is there is loaded; without one every version text reads empty (and says so once).
    if (!kyx::findPathIgnoringCase(m_appPath + name).isEmpty())
        m_userStrResHandle = XOQStringResInit(m_appPath, name);
}

QString TCustomKYXApplication::StringRes(int id) const
{
    QString text;
    XOQGetStringRes(m_userStrResHandle, id, text, kStrBufSize);
    return text;
}

QString TCustomKYXApplication::GetVersion() const
{
    return StringRes(kStrVersion) + QStringLiteral(" Build ") + StringRes(kStrBuild);
}

QString TCustomKYXApplication::GetProdVer() const
{
    return StringRes(kStrProdVer);
}

QString TCustomKYXApplication::GetProdBuild() const
{
    return StringRes(kStrBuild);
}

QString TCustomKYXApplication::GetCommVer() const
{
    return StringRes(kStrCommVer);
}

QString TCustomKYXApplication::GetProdVerLast5Chars() const
{
    return GetProdVer().right(5);
}

// The release notes of a version: for version word "24.1a" and state "PA", HELP/PAKYX2401_CL.PDF on the
// maker's help site.
QString TCustomKYXApplication::GetReleaseNotesLink() const
{
    const QString word = StringRes(kStrVersion).split(QLatin1Char(' '), Qt::SkipEmptyParts).value(1);
    const QStringList parts = word.split(QLatin1Char('.'));
    const QString mm = TwoDigits(parts.value(0));
    QString minor = parts.size() > 1 ? parts.at(1) : QString();
    minor.chop(1);
    return kHelpSiteBase + QStringLiteral("HELP/") + m_stateCode + QStringLiteral("KYX") + mm + TwoDigits(minor) +
           QStringLiteral("_CL.PDF");
}

QString TCustomKYXApplication::Copyright() const
{
    return QStringLiteral("Copyright (C) XOQ. All rights reserved.");
}

QString TCustomKYXApplication::GetURL(const QString& aName) const
{
    return ValueOf(m_urls, aName).value_or(QString());
}

bool TCustomKYXApplication::SetURL(const QString& aName, const QString& aURL)
{
    if (ValueOf(m_urls, aName).has_value())
        return false;
    m_urls.append(aName + QLatin1Char('=') + aURL);
    return true;
}

bool TCustomKYXApplication::GetTransSpec(const QString& aTag, TTransSpec aSpec) const
{
    return GetTransSpec(aTag, static_cast<int>(aSpec));
}

bool TCustomKYXApplication::GetTransSpec(const QString& aTag, int aSpec) const
{
    bool ok = false;
    int bits = ValueOf(m_transSpec, aTag).value_or(QString()).trimmed().toInt(&ok);
    if (!ok)
        bits = 0;
    return (bits & aSpec) == aSpec;
}

QString TCustomKYXApplication::GetSOSName()
{
    if (m_sosName.isEmpty() && NamedValuePairsManager) {
        QStringList lines;
        NamedValuePairsManager(QStringLiteral("SOSNAMESTR"), lines);
        m_sosName = lines.value(0).remove(QLatin1Char('\t'));
    }
    return m_sosName;
}

QString TCustomKYXApplication::TestRoundTrip() const
{
    if (!NamedValuePairsManager)
        return QStringLiteral("Not working!");
    QStringList lines;
    NamedValuePairsManager(kRoundTripKey, lines);
    QString text = QStringLiteral("Answer: ");
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}
