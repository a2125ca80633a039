#include "processing/lookups/udmProcessImported.h"

#include "Lib/ddv/uDMDDV.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"
#include "platform/text/Cp1252.h"
#include "processing/records/udmProcess.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QScopeGuard>
#include <optional>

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

TImportProgress g_progress;

Field* F(Dataset& d, const QString& name)
{
    return d.FieldByName(name);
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

void SetImportProgress(const TImportProgress& progress)
{
    g_progress = progress;
}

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

TProcessImported::TProcessImported(TdmProcess& module) : m_module(module)
{
    ExplodeVIN = [](const QString& vin, QStringList& values) {
        values.clear();
        if (dmDDV != nullptr)
            dmDDV->ExplodeVIN(nullptr, vin, values);
    };
}

int TProcessImported::ValidateImported(QString& aFirstCtrl)
{
    TCDVTable& table = *m_module.tblRegT;
    TCDV& engine = m_module.ddvRegT();
    const bool filtered = table.Filtered();
    const bool wasActive = engine.Active(), validateOnActive = engine.ValidateOnActive();
    // The pass runs the engine row by row; switching it on must not validate the row the cursor is on.
    engine.SetValidateOnActive(false);
    engine.SetActive(true);
    table.DisableControls();
    bool progressShown = false;
    auto restore = qScopeGuard([&] {
        table.CheckBrowseMode();
        if (progressShown && g_progress.Hide)
            g_progress.Hide();
        table.SetFiltered(filtered);
        table.EnableControls();
        engine.SetActive(wasActive);
        engine.SetValidateOnActive(validateOnActive);
    });
    table.SetFiltered(false);
    if (table.Active())
        table.Refresh();
    else
        table.Open();
    const int rows = table.RecordCount();
    if (rows > 5 && g_progress.Show) {
        g_progress.Show(QStringLiteral("Validating imported data..."), rows);
        progressShown = true;
    }
    // Rows are stored in short batches (durable at each commit), so other workstations wait little.
    std::optional<kyx::db::Transaction> batch;
    QElapsedTimer clock;
    int count = 0, inBatch = 0, position = 0;
    for (table.First(); !table.Eof(); table.Next()) {
        if (progressShown && g_progress.Position)
            g_progress.Position(++position);
        if (F(table, RegtStatusDescFldName)->AsString() != IS_IMPORTED.TextString())
            continue;
        if (!batch) {
            batch.emplace(table.GetSession(), QStringLiteral("Validation of imported deals"));
            clock.start();
        }
        table.Edit();
        if (count == 0)
            aFirstCtrl = F(table, RegtControlFldName)->AsString();
        engine.RecordValidations(false);
        table.Post();
        ++count;
        if (++inBatch >= 100 || clock.elapsed() >= 250) {
            batch->Commit();
            batch.reset();
            inBatch = 0;
        }
    }
    if (batch)
        batch->Commit();
    return count;
}

QString TProcessImported::TranslateCode(Dataset& table, const QString& keyField, const QString& code,
                                        const QString& resultField, QString* extraValue, const QString& extraField)
{
    if (code.isEmpty())
        return {};
    table.Open();
    auto close = qScopeGuard([&] { table.Close(); });
    if (!table.Locate(keyField, code))
        return code;
    if (extraValue != nullptr)
        *extraValue = F(table, extraField)->AsString();
    return F(table, resultField)->AsString();
}

QString TProcessImported::FindDMVMakeCode(const QString& POLKMakeCode)
{
    return TranslateCode(*m_module.tblMake, QStringLiteral("POLKMakeCode"), POLKMakeCode,
                         QStringLiteral("DMVMakeCode"), nullptr, {});
}

QString TProcessImported::FindPABodyCode(const QString& POLKBodyCode, QString& ExHandle)
{
    ExHandle.clear();
    return TranslateCode(*m_module.tblBody, QStringLiteral("POLKBodyCode"), POLKBodyCode,
                         QStringLiteral("PABodyCode"), &ExHandle, QStringLiteral("ExceptionHandling"));
}

void TProcessImported::ImpExplodeVIN(Dataset& aDataSet, bool OverWriteVINValues)
{
    QStringList lines;
    ExplodeVIN(F(aDataSet, QStringLiteral("VehVIN"))->AsString(), lines);
    auto value = [&](const char* name) -> std::optional<QString> {
        const QString prefix = QString::fromLatin1(name) + u'=';
        for (const QString& line : lines) {
            if (line.startsWith(prefix, Qt::CaseInsensitive))
                return line.mid(prefix.size());
        }
        return std::nullopt;
    };
    // A decoded price is not stored: RepDecal holds the owner's DLDV exception code, not an amount.
    const std::pair<const char*, const char*> columns[] = {
        {"VehMake", "Make"}, {"VehFuel", "Fuel"}, {"VehYear", "Year"}, {"VehBody", "Body"}, {"VehModel", "Model"},
    };
    for (const auto& [column, name] : columns) {
        const std::optional<QString> v = value(name);
        Field* f = F(aDataSet, QString::fromLatin1(column));
        if (v && (OverWriteVINValues || f->AsString().isEmpty()))
            f->SetAsString(*v);
    }
    // Our decoder names the type "VehicleType".
    const QString type = value("Type").value_or(value("VehicleType").value_or(QString()));
    const std::pair<QStringView, QStringView> types[] = {{u"P", u"PA"}, {u"M", u"MC"}, {u"T", u"TK"}};
    for (const auto& [letter, vehType] : types) {
        if (type == letter)
            F(aDataSet, QStringLiteral("VehType"))->SetAsString(vehType.toString());
    }
}
