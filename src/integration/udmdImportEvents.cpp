// The events of the deal-import module's registration table, on every road, and their helpers.
#include "Lib/encryption/CDVEncBase.h"
#include "integration/ImportMapping.h"
#include "integration/udmdImport.h"
#include "platform/text/CaseInsensitivePath.h"
#include "platform/text/Clock.h"
#include "platform/text/Cp1252.h"
#include "processing/records/udmProcess.h"

#include <QDate>
#include <QFile>

using kyx::db::Dataset;
using kyx::db::Field;

namespace
{

Field* field(Dataset& d, const char* name)
{
    return d.FieldByName(QString::fromLatin1(name));
}

// Plate tag code -> deal type (VehColor); codes not listed take the default deal type.
struct TDealTypeRule {
    QStringView plateTagCode;
    QStringView dealType;
};
const TDealTypeRule kDealTypes[] = {
    {u"D", u"RO"}, {u"G", u"RO"}, {u"S", u"RO"}, {u"L", u"TO"}, {u"M", u"CT"}, {u"NR", u"NR"},
};

// Columns the rules set to "N" on every stored row.
const QStringView kAlwaysNo[] = {u"LienCheck", u"PlateEmissionCode", u"OwnChg2", u"VINOverride", u"Lease2Sex"};
// Trade-in columns an in-transit deal ("NR") cannot carry.
const QStringView kTradeColumns[] = {u"TradeVIN",  u"TradeAmount", u"TradeBody",
                                     u"TradeMake", u"TradeCond",   u"TradeYear"};

} // namespace

void TdmdImport::tblRegtNewRecord(Dataset& DataSet)
{
    const TImportSettings& s = Settings();
    field(DataSet, "StateCode")->SetAsString(s.StateCode + QStringLiteral("01"));
    field(DataSet, "UserId")->SetAsString(s.UserId);
    field(DataSet, "Dealer")->SetAsString(s.CompanyDealerCode);
    field(DataSet, "MsgInd")->SetAsString(QStringLiteral("1"));
    field(DataSet, "CompanyCode")->SetAsString(s.CompanyXOQCode);
    // The column keeps the product version's first characters, as imported rows always have; the store
    // refuses a longer text rather than cutting it.
    kyx::db::Field* version = field(DataSet, "Version");
    version->SetAsString(version->Size() > 0 ? s.ProductVersion.left(version->Size()) : s.ProductVersion);
    field(DataSet, "DMVDate")->SetAsDate(kyx::Today());
    field(DataSet, "PlateIssueDate")->SetAsDate(kyx::Today());
}

void TdmdImport::EncipherOwnerFields(Dataset& DataSet) const
{
    const TCDVEncBase* encryptor = tblRegt->EncBase();
    for (const QString& name : CDVOwnerEncryptFields()) {
        Field* f = DataSet.FindField(name);
        if (f == nullptr || f->AsString().isEmpty())
            continue;
        const QString stored = f->AsString();
        // Cipher text carries its own mark; content alone (an "=" in it) never makes a value count as enciphered.
        if (encryptor != nullptr && encryptor->IsEncrypted(stored))
            continue;
        if (encryptor == nullptr)
            throw ECDVCipherError(
                QStringLiteral("no field encryptor is set up for %1; the value is not stored in clear")
                    .arg(name)
                    .toStdString());
        f->SetAsString(encryptor->EncryptString(stored).toString());
    }
}

void TdmdImport::tblRegtBeforePost(Dataset& DataSet)
{
    EncipherOwnerFields(DataSet);
    Field* tag = field(DataSet, "PlateTagCode");
    field(DataSet, "VehColor")->SetAsString(GetDealType(tag->AsString()));
    if (IImportedDeals* deals = Deals())
        deals->GetDealInfo(DataSet);
    // The validation pass picks up the rows an import wrote by this text.
    field(DataSet, "TransStatDesc")->SetAsString(IS_IMPORTED.TextString());
    Field* purchase = field(DataSet, "NotaryDate");
    Field* tank = field(DataSet, "TankDate");
    if (purchase->IsNull())
        tank->Clear(); // no purchase date, no tank date (rather than failing the post)
    else
        tank->SetAsDate(purchase->AsDate().addDays(13));
    TdmProcess* process = Process();
    if (process != nullptr && process->NameString)
        StoreNameDesc(DataSet, process->NameString(DataSet));
    field(DataSet, "PlateTagCodeDesc")
        ->SetAsString(process != nullptr ? process->GetTagCodeString(tag->AsString()) : QString());
    TdmdXoqProcess* numbering = NumberSource();
    if (numbering == nullptr)
        throw std::runtime_error("no registration numbering is available");
    field(DataSet, "Id")->SetAsInteger(numbering->NextReg());
    field(DataSet, "MsgInd")->SetAsString(GetRoyaltyCalcFlag());
    Field* odometer = field(DataSet, "VehOdomStatus");
    const QString odo = odometer->AsString().trimmed();
    if (odo.isEmpty() || odo == QLatin1String("A"))
        odometer->SetAsString(QStringLiteral("0"));
    if (tag->AsString() == QLatin1String("NR")) {
        for (QStringView c : kTradeColumns)
            DataSet.FieldByName(c.toString())->Clear();
    }
    for (QStringView c : kAlwaysNo)
        DataSet.FieldByName(c.toString())->SetAsString(QStringLiteral("N"));
}

QString TdmdImport::GetDefaultDealType() const
{
    return Settings().RegProcType != 0 ? QStringLiteral("TR2") : QStringLiteral("TR1");
}

QString TdmdImport::GetDealType(const QString& plateTagCode) const
{
    for (const TDealTypeRule& rule : kDealTypes) {
        if (rule.plateTagCode == plateTagCode)
            return rule.dealType.toString();
    }
    return GetDefaultDealType();
}

// The flag tells by which road a row came; it follows the road actually used, so a leftover setting of
// another road cannot mark the row.
QString TdmdImport::GetRoyaltyCalcFlag() const
{
    const QString ext = Settings().ImportExtension;
    if (ext.isEmpty() || ext == QLatin1String("M"))
        return QStringLiteral("MANM");
    switch (m_road) {
    case Road::Direct:
        return GetDirectImportExtension() + QStringLiteral("D");
    case Road::XML:
        return ext + QStringLiteral("X");
    case Road::Buffer:
        break;
    }
    return ext + QStringLiteral("C");
}

QString TdmdImport::GetDirectImportExtension() const
{
    QString tbls = Settings().TblsPath;
    if (!tbls.isEmpty() && !tbls.endsWith(u'/'))
        tbls += u'/';
    QFile file(kyx::findPathIgnoringCase(tbls + QStringLiteral("DUQDirectImportExtn.txt")));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    for (const QString& line : TImportBufferFile::SplitText(file.readAll())) {
        const auto entry = TBufferDeal::Parse(line);
        if (entry && entry->Value(u"DUQDealImportType") == Settings().DUQIMPDMS)
            return entry->Value(u"Extn");
    }
    return {};
}

QString TdmdImport::GetRegtType() const
{
    const TImportSettings& s = Settings();
    if (s.DUQImportType == QLatin1String("D") && !s.DirImpDefaultImportTransType.isEmpty())
        return s.DirImpDefaultImportTransType;
    if (!s.DefaultImportedTransactionType.isEmpty() && s.DUQImportType == QLatin1String("F"))
        return s.DefaultImportedTransactionType;
    const QString staged = tblRegtImport->FieldByName(QStringLiteral("PlateTagCode"))->AsString();
    if (staged.isEmpty())
        return {};
    return staged == QLatin1String("N") ? QStringLiteral("N") : QStringLiteral("W");
}
