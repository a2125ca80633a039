// What a registration row derives from its own columns, and the host's texts turned into row values: the
// deal-kind columns from the deal type, the display name, whole cents as dollars and a host blob decoded. The
// transmit step, the validation glue, the look-ups and the deal import all use them, so they sit with the
// records, below the areas built on them.
#include "framework/cKyxTypes.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/text/Cp1252.h"
#include "processing/records/udmProcess.h"

#include <QLocale>

using kyx::db::Dataset;
using kyx::db::Field;

namespace
{

struct TDealInfoRule {
    QStringView dealType;
    bool rIncomplete;      // "J" RIncomplete, else "I" Incomplete
    QStringView plateTag;  // empty: unchanged
    bool tagOnlyWhenEmpty; // the tag is set only when the row has none
    int leaseChg1;         // 0 unchanged, 1 "N", 2 cleared
};

const TDealInfoRule kDealInfo[] = {
    {u"TR1", true, {}, false, 1},   {u"TR2", false, {}, false, 1},  {u"RO", true, u"S", true, 2},
    {u"TO", true, u"L", false, 1},  {u"NR", true, u"NR", false, 2}, {u"CT", true, u"MA", false, 2},
    {u"DT", true, u"LR", false, 1}, {u"ST", true, u"LS", false, 1}, {u"LM", true, {}, false, 2},
};

Field* F(Dataset& d, const QString& name)
{
    return d.FieldByName(name);
}

QString Text(Dataset& ds, const QString& name)
{
    Field* f = ds.FindField(name);
    return f != nullptr ? f->AsString() : QString();
}

// The parts a deal holds, one blank apart: an empty middle name leaves no double blank on the list or on paper.
QString JoinName(const QString& first, const QString& middle, const QString& last)
{
    QStringList parts;
    for (const QString& part : {first, middle, last})
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    return parts.join(u' ');
}

int HexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

void GetDealInfo(Dataset& aDataSet)
{
    const QString dealType = F(aDataSet, QStringLiteral("VehColor"))->AsString();
    for (const TDealInfoRule& rule : kDealInfo) {
        if (rule.dealType != dealType)
            continue;
        const TTransStatus status = rule.rIncomplete ? IS_RENTRY : IS_ENTRY;
        F(aDataSet, RegtStatusFldName)->SetAsString(status.LetterString());
        F(aDataSet, RegtStatusDescFldName)->SetAsString(status.TextString());
        Field* tag = F(aDataSet, QStringLiteral("PlateTagCode"));
        if (!rule.plateTag.isEmpty() && (!rule.tagOnlyWhenEmpty || tag->AsString().trimmed().isEmpty()))
            tag->SetAsString(rule.plateTag.toString());
        Field* lease = F(aDataSet, QStringLiteral("LeaseChg1"));
        if (rule.leaseChg1 == 1)
            lease->SetAsString(QStringLiteral("N"));
        else if (rule.leaseChg1 == 2)
            lease->Clear();
        return;
    }
}

QString GetNameString(Dataset& ds)
{
    const QString ownType = Text(ds, QStringLiteral("Own1Type"));
    if (ownType.startsWith(u'L')) {
        if (Text(ds, QStringLiteral("LeaseNameType")) == QLatin1String("C"))
            return Text(ds, QStringLiteral("LeaseName")).trimmed();
        return JoinName(Text(ds, QStringLiteral("LeaseFirstName")), Text(ds, QStringLiteral("LeaseMiddleName")),
                        Text(ds, QStringLiteral("LeaseName")));
    }
    if (ownType == QLatin1String("C"))
        return Text(ds, QStringLiteral("Own1LastName")).trimmed();
    return JoinName(Text(ds, QStringLiteral("Own1FirstName")), Text(ds, QStringLiteral("OwnA1MiddleName")),
                    Text(ds, QStringLiteral("Own1LastName")));
}

void StoreNameDesc(Dataset& ds, const QString& name)
{
    Field* desc = ds.FieldByName(QStringLiteral("NameDesc"));
    desc->SetAsString(desc->Size() > 0 ? name.left(desc->Size()) : name);
}

QString CnvDollar(const QString& Dollar)
{
    // Decimal text arithmetic: moving the point two places left is exact, where a double is not.
    const QString point = QLocale().decimalPoint();
    QString text = Dollar.trimmed();
    if (text.isEmpty())
        return {};
    QString sign;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        if (text.startsWith(u'-'))
            sign = QStringLiteral("-");
        text.remove(0, 1);
    }
    const qsizetype at = text.indexOf(point);
    QString whole = at < 0 ? text : text.left(at), fraction = at < 0 ? QString() : text.mid(at + point.size());
    auto digitsOnly = [](const QString& s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
    };
    if ((whole.isEmpty() && fraction.isEmpty()) || !digitsOnly(whole) || !digitsOnly(fraction))
        return {};
    whole = whole.rightJustified(3, u'0');
    fraction = whole.right(2) + fraction;
    whole.chop(2);
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (whole == QLatin1String("0") && fraction.isEmpty())
        sign.clear();
    return sign + whole + (fraction.isEmpty() ? QString() : point + fraction);
}

QString ConvertBlob(const QString& Blob)
{
    QString text = Blob;
    if (text.contains(u'%'))
        text.chop(1); // the record's end mark
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'=' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            const char byte = char(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            out += kyx::fromCp1252(QByteArray(1, byte));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}
