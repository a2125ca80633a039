// What the registration and inquiry engines ask of the data module: status moves after a rule pass, the maps
// of the rule profiles, switching the engines off around bulk work, and the templates of new registrations.
#include "Lib/ddv/uDMDDV.h"
#include "Lib/validation/CDVCommaText.h"
#include "Lib/validation/CDVValues.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cKyxTypes.h"
#include "platform/db/Query.h"
#include "Lib/validation/CDVCommaText.h"
#include "Lib/validation/CDVValues.h"
#include "platform/text/Clock.h"
#include "platform/ui/DialogService.h"
#include "processing/host/ProcessContext.h"
#include "processing/records/udmProcess.h"

#include <QDate>
#include <QDateTime>

using namespace kyx;

namespace
{

// A column the dataset lacks reads as an empty string, just like a blank one, so callers need no
// check but cannot tell the two apart.
QString textValidation(const db::Dataset& row, const char* name)
{
    const db::Field* field = row.FindField(QString::fromLatin1(name));
    return field != nullptr ? field->AsString() : QString();
}

// Letter and text are written together, so the two status columns keep describing the same status.
// The column names are passed in because registrations and inquiries store theirs under different
// names.
void setStatus(db::Dataset& row, const TTransStatus& status, const QString& letterField, const QString& textField)
{
    row.FieldByName(letterField)->SetAsString(status.LetterString());
    row.FieldByName(textField)->SetAsString(status.TextString());
}

// The lien verification as the engine sees it. A check box tells the engine its value when it is ticked but
// writes the row only when the clerk leaves it, and the pass its tick starts is the one that moves the status:
// the stored value would still be the old one then.
QString engineLienCheck(const db::Dataset& row, const TCDV* engine)
{
    // Without an engine, or when the engine has no LienCheck field, the stored column decides.
    const TCDVField* field = engine != nullptr ? engine->FieldByName(QStringLiteral("LienCheck")) : nullptr;
    return field != nullptr ? CDVVarToStr(field->DataFieldValue()) : textValidation(row, "LienCheck");
}

// Guards the two validation reports, which write status columns: a row that is only being browsed
// is left as it is.
bool editing(const db::Dataset& row)
{
    return row.State() == db::dsEdit || row.State() == db::dsInsert;
}

// "I" owners of one kind become "IP"; a CT deal adds "O" (first owner only), an NR deal "R".
QString ownerType(const QString& value, const QString& dealType, bool first)
{
    // An empty owner type stays empty, so the deal suffixes below are never put on an owner that
    // was not entered.
    if (value.isEmpty())
        return value;
    // Only the last character is kept as the kind; what stands before it just decides about the
    // "P". "1I" gives "IP" on a TR2 deal, "IPO" for the first owner of a CT deal and "IR" on an NR
    // deal, while "2I" on TR2 gives "I".
    QString result = value.right(1);
    const QString before = value.left(value.size() - 1);
    if (result == u"I" && before == u"1" && dealType != u"NR")
        result += u'P';
    if (first && dealType == u"CT")
        result += u'O';
    else if (dealType == u"NR")
        result += u'R';
    return result;
}

} // namespace

// Picks the next status from the current letter, the result of the pass and the lien check, then
// writes it once at the end. Combinations not listed leave next null, and the row keeps its
// status.
void TdmProcess::RegtValidationReport(db::Dataset& DataSet, int FailCount, const TCDV* Sender) const
{
    if (!editing(DataSet))
        return;
    const QChar letter = GetChar(textValidation(DataSet, "TransactionStatus"));
    const QString lien = engineLienCheck(DataSet, Sender);
    const TTransStatus* next = nullptr;
    // A failed pass moves only the letters N, O, P and R. I, J and E stay where they are, so a
    // deal with failures keeps that status until a pass succeeds.
    if (FailCount > 0) {
        if (letter == u'N')
            next = &IS_ENTRY;
        else if (letter == u'O')
            next = &IS_RENTRY;
        else if (letter == u'P' || letter == u'R')
            next = &IS_EPENDING;
    } else if (letter == u'I') {
        next = &IS_IPEND;
    } else if (letter == u'J') {
        next = &IS_RPEND;
    } else if (letter == u'E') {
        // Anything but "Y" counts as not verified here, a blank included.
        next = lien == u"Y" ? &IS_READY : &IS_PEND;
    } else if (letter == u'P' && lien == u"Y") {
        // With no failures, P and R follow the lien check in both directions: P moves on when it
        // is "Y", R goes back when it is "N". A blank value moves neither.
        next = &IS_READY;
    } else if (letter == u'R' && lien == u"N") {
        next = &IS_PEND;
    }
    if (next != nullptr)
        setStatus(DataSet, *next, RegtStatusFldName, RegtStatusDescFldName);
}

// Unlike the registration report, this one ignores the current letter: each pass on a row being
// edited sets either the entry or the ready status.
void TdmProcess::InqValidationReport(db::Dataset& DataSet, int FailCount) const
{
    if (!editing(DataSet))
        return;
    static constexpr TTransStatus ready{u'M', "Ready to Send"};
    setStatus(DataSet, FailCount > 0 ? IS_ENTRY : ready, InqStatusFldName, InqStatusDescFldName);
}

namespace
{

// Optional plates of a reassignment ("OPT"), optional personalised ones ("OPTP"), the rest required.
QString mapROPlateType(const QString& value)
{
    // These plates match by their full code, while the four heads tested below match by their
    // first two letters, so "GT05" is optional but "GN05" is required.
    static const QStringList opt{QStringLiteral("S03"),  QStringLiteral("DW03"), QStringLiteral("GN03"),
                                 QStringLiteral("GW03"), QStringLiteral("GP03"), QStringLiteral("GE03")};
    static const QStringList optp{QStringLiteral("SK8"),  QStringLiteral("DWK8"), QStringLiteral("GNK8"),
                                  QStringLiteral("GWK8"), QStringLiteral("GPK8"), QStringLiteral("GEK8")};
    const QString head = value.left(2);
    if (opt.contains(value) || head == u"DR" || head == u"GT" || head == u"GR" || head == u"GX")
        return QStringLiteral("OPT");
    return optp.contains(value) ? QStringLiteral("OPTP") : QStringLiteral("REQ");
}

// The body group of the vehicle class's transaction code.
QString mapRegBody(const TdmDDV* ddv, const QString& value)
{
    // The lookup gives a code, not a text to show, and several codes share a group. With no shared
    // module, or a code outside the groups below, the result is "*".
    const QString d = ddv != nullptr ? ddv->CDVComboItems.GetDescription(QStringLiteral("VCTRANS"), value) : QString();
    if (d == u"01" || d == u"03" || d == u"07")
        return QStringLiteral("PTMH");
    if (d == u"02")
        return QStringLiteral("MC");
    if (d == u"05")
        return QStringLiteral("TRL");
    if (d == u"08" || d == u"10" || d == u"13")
        return QStringLiteral("BTL");
    return QStringLiteral("*");
}

// The deal type with the step of a two-step deal and the kind of station that enters it.
QString mapDealType(TCustomKYXApplication* app, const QString& value, bool repend)
{
    QString v = value;
    if (v.contains(u"TR2"))
        v += repend ? QStringLiteral("_2") : QStringLiteral("_1");
    // These two types are returned before the station is looked at, so they never carry a suffix.
    if (v == u"DT" || v == u"ST")
        return v;
    const bool fni = app != nullptr && app->GetStationType() == stFnI;
    const TCompany* company = processing::company(app);
    const bool tagAgent = company != nullptr && company->CompanyType() == ctTagAgent;
    if (fni)
        v += QStringLiteral("_FNI");
    else if (tagAgent)
        v += QStringLiteral("_MS");
    return v;
}

QString mapTradeInAmt(const QString& value)
{
    QString v = value;
    v.remove(u'$').remove(u',');
    return !value.isEmpty() && v.toDouble() > 0 ? QStringLiteral("TRADE") : QStringLiteral("NOTRADE");
}

} // namespace

// Translates a raw value into the key a profile map expects, often by looking at other columns of
// the current tblRegT row. A map name not handled here returns the value unchanged, so a new map
// has no effect until it gets a branch.
QString TdmProcess::RegTMapTranslate(const QString& aMap, const QString& aValue) const
{
    db::Dataset& row = *tblRegT;
    // The deal type is kept in the VehColor column; InitRegRecord fills that same column.
    const QString dealType = textValidation(row, "VehColor");
    if (aMap == u"MapROPlateType")
        return mapROPlateType(aValue);
    if (aMap == u"MapTKTTTRLPlateType")
        return textValidation(row, "PlateTagCode") == u"DR" ? QStringLiteral("*") : aValue;
    if (aMap == u"MapRegBody")
        return mapRegBody(m_sharedData, aValue);
    if (aMap == u"MapOwnerCount")
        return dealType == u"RO" ? dealType : aValue;
    if (aMap == u"MapOwn1Type" || aMap == u"MapOwn2Type")
        return ownerType(aValue, dealType, aMap == u"MapOwn1Type");
    // The repend question is asked only for TR2 values, since other types take no step suffix.
    if (aMap == u"MapDealType")
        return mapDealType(Application(), aValue, aValue.contains(u"TR2") && IsRepend(row));
    if (aMap == u"MapTradeInAmt")
        return mapTradeInAmt(aValue);
    if (aMap == u"MapVehOdomStatus")
        return textValidation(row, "VehBody") == u"MH" ? QStringLiteral("D") : aValue;
    if (aMap == u"MapAppraisal")
        return IsInTransit(row) ? QString() : aValue;
    // Used-vehicle codes collapse to "U" unless "NR" follows directly: "U5" gives "U", but "UNR"
    // stays whole.
    if (aMap == u"MapVehStatus")
        return aValue.startsWith(u'U') && aValue.mid(1, 2) != u"NR" ? QStringLiteral("U") : aValue;
    if (aMap == u"MapPlateIssueDate" || aMap == u"MapOwn2Sex")
        return IsStickerEffective() ? QStringLiteral("E") : QStringLiteral("I");
    // "N" becomes "NR" only when the first owner type is "L" and the exempt code is "02";
    // otherwise the value passes through.
    if (aMap == u"MapLoaner")
        return textValidation(row, "Own1Type") == u"L" && textValidation(row, "ExemptCode") == u"02" && aValue == u"N"
                   ? aValue + u'R'
                   : aValue;
    return aValue;
}

// Returns true once the cut-off has been reached, not while it lies ahead. RegTMapTranslate turns
// that into "E" and the time before it into "I".
bool TdmProcess::IsStickerEffective() const
{
    // A fixed date, not one read in the workstation's date format, which a non-US format would fail to read.
    QDateTime until(QDate(2016, 12, 31), QTime(0, 0));
    if (TCustomKYXApplication* app = Application()) {
        try {
            // The application's setting replaces the built-in date only when it is valid and not
            // 30 December 1899, the zero of Delphi-style dates, which here counts as not set. If
            // reading it throws, the cut-off is taken as passed.
            const QDateTime setting = app->GetCDP();
            if (setting.isValid() && setting.date() != QDate(1899, 12, 30))
                until = setting;
        } catch (const std::exception&) {
            return true;
        }
    }
    // Stickers are used until that date; from it on the no-sticker rules are in effect.
    return until <= kyx::Now();
}

// Call it with true before bulk work and with false afterwards. It covers the registration and
// inquiry tables and both engines together, so neither engine runs on half-finished rows.
void TdmProcess::SuspendCDV(bool bSuspend)
{
    for (db::Dataset* d : {static_cast<db::Dataset*>(tblRegT.get()), static_cast<db::Dataset*>(tblInq.get())}) {
        if (bSuspend)
            d->DisableControls();
        else
            d->EnableControls();
    }
    ddvRegT().SetActive(!bSuspend);
    ddvInq().SetActive(!bSuspend);
}

// Gives -1 when the list is closed, has no ID column or stands on a null ID.
int TdmProcess::GetCurrentDefault() const
{
    const db::Field* id = qryDefaultList->Active() ? qryDefaultList->FindField(QStringLiteral("ID")) : nullptr;
    return id == nullptr || id->IsNull() ? -1 : id->AsInteger();
}

// Opens the list if needed. An ID that is not found, such as that of a removed template or the -1
// from GetCurrentDefault, falls back to the first row.
void TdmProcess::SetCurrentDefault(int Value)
{
    if (!qryDefaultList->Active())
        qryDefaultList->Open();
    if (!qryDefaultList->Locate(QStringLiteral("ID"), Value))
        qryDefaultList->First();
}

// Copies the template named by CurrentDefaultName into tblRegT, filling only columns that are
// still null, so values already in the deal win. A name without a template changes nothing.
void TdmProcess::ApplyRegtDefault()
{
    // The template name is the clerk's text: it is bound, never put into the statement.
    qryDefault->Close();
    qryDefault->ParamByName(QStringLiteral("Name"))->SetAsString(CurrentDefaultName);
    qryDefault->Open();
    if (!qryDefault->IsEmpty()) {
        for (const db::Field* source : qryDefault->FieldList()) {
            // The template's own ID must not become the key of the registration, and a null
            // template column has nothing to give.
            if (source->FieldName().compare(u"ID", Qt::CaseInsensitive) == 0 || source->IsNull())
                continue;
            db::Field* target = tblRegT->FindField(source->FieldName());
            if (target != nullptr && !target->Calculated() && target->IsNull())
                target->SetValue(source->Value());
        }
    }
    qryDefault->Close();
}

namespace
{

// A company amount kept in cents as a dollar text ("1250" gives "12.50"); empty when it is not a number.
QString centsAsDollars(const QString& cents)
{
    bool ok = false;
    const qlonglong value = cents.trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    const qlonglong whole = value / 100, part = qAbs(value % 100);
    // The sign needs its own case because a whole part of zero loses it: "-5" has whole 0 and part
    // 5 and gives "-0.05", while "-1250" gets its sign from whole and gives "-12.50". The part is
    // padded to two digits, so "5" gives "0.05".
    return (value < 0 && whole == 0 ? QStringLiteral("-") : QString()) + QString::number(whole) + u'.' +
           QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0'));
}

// A column the dataset lacks is skipped silently, so the new-deal defaults also work on a table
// without some of them.
void setText(db::Dataset& row, const char* name, const QString& value)
{
    if (db::Field* field = row.FindField(QString::fromLatin1(name)))
        field->SetAsString(value);
}

} // namespace

namespace
{

// A new deal is a two-step one unless the station enters one-step deals (or either, with one-step last).
QString newRegDealType(TCustomKYXApplication* app)
{
    const TProcType type = app != nullptr ? app->GetRegProcType() : ptTwoStep;
    // For stations that do both, the type used last decides: 1 or more means two-step. Without an
    // application the deal is two-step.
    const bool two = type == ptTwoStep || (type == ptBoth && app != nullptr && app->GetLastRegtType() >= 1);
    return two ? QStringLiteral("TR2") : QStringLiteral("TR1");
}

// The values every new deal starts with, whatever its type.
void setNewRegFixedValues(db::Dataset& row, const QString& controlNo, const QString& today, const QString& state)
{
    setText(row, "Control", controlNo);
    setText(row, "Lease2Id", controlNo);
    setText(row, "StateCode", state + QStringLiteral("01"));
    setText(row, "DMVDate", today);
    setText(row, "PlateIssueDate", today);
    setText(row, "LienFee", QStringLiteral("0"));
    if (textValidation(row, "OwnNames").trimmed().isEmpty())
        setText(row, "OwnNames", QStringLiteral("1"));
    setText(row, "PlateEmissionCode", QStringLiteral("N"));
    for (const char* name : {"OwnChg2", "VINOverride", "Lease2Sex", "VehWeightOverride", "RepDecal", "Lien2ID",
                             "LeaseSupp2", "LeaseSupp1"})
        setText(row, name, QStringLiteral("N"));
    setText(row, "Lease2DOB", DLDV_Validation);
    // The closing "~" is the separator at which packedTokens splits this column when AddNMVTIS
    // reads it.
    setText(row, "Section9",
            Section9Delim + QStringLiteral(";O1|") + POADelim + QStringLiteral(";O2|") + POADelim +
                QStringLiteral(";L1|") + POADelim + QStringLiteral(";L2|") + POADelim + u'~');
    if (const db::Field* sex = row.FindField(QStringLiteral("Lease1Sex")); sex != nullptr && sex->IsNull())
        setText(row, "Lease1Sex", QStringLiteral("N"));
}

// The company's standing fees fill the fee columns the deal leaves empty.
void setNewRegCompanyFees(db::Dataset& row, TCustomKYXApplication* app)
{
    TCompany* company = processing::company(app);
    if (company == nullptr)
        return;
    // The company getters on the right supply these fees whatever their names say; each is read as
    // a whole number of cents. Text that is no such number leaves the fee empty.
    const std::pair<const char*, QString> fees[] = {{"Fee3", company->Name2()},
                                                    {"Fee4", company->CheckNumber()},
                                                    {"Fee5", company->County()},
                                                    {"Fee6", company->OtherNumber()}};
    for (const auto& [fee, cents] : fees) {
        if (textValidation(row, fee).isEmpty())
            setText(row, fee, centsAsDollars(cents));
    }
}

} // namespace

// Order matters: the deal type comes first because the branches depend on it, then the template,
// then the fixed values that must override it, then the fees for columns still empty. GetDealInfo
// runs after these and may replace them; only MsgInd is set later.
void TdmProcess::InitRegRecord(db::Dataset& aDataSet, const QString& aControlNo)
{
    TCustomKYXApplication* app = Application();
    if (textValidation(aDataSet, "VehColor").isEmpty())
        setText(aDataSet, "VehColor", newRegDealType(app));
    const QString dealType = textValidation(aDataSet, "VehColor");
    const QString today = kyx::Today().toString(Qt::ISODate);
    // A CT deal takes no template and starts with an empty notary date, where the others get
    // today's.
    if (dealType == u"CT") {
        setText(aDataSet, "VehicleStatus", QStringLiteral("U"));
        setText(aDataSet, "Lien2Chg", QStringLiteral("E"));
        aDataSet.FieldByName(QStringLiteral("NotaryDate"))->Clear();
    } else {
        // The template goes into tblRegT, not into the argument, so aDataSet has to be that table
        // for the LienCheck test below to see the template's value.
        ApplyRegtDefault();
        // Only TR1 and TO deals may start with a ticked lien check from the row or template; for
        // other types it is reset to "N".
        const bool keepsYes =
            (dealType == u"TR1" || dealType == u"TO") && textValidation(aDataSet, "LienCheck") == u"Y";
        if (!keepsYes)
            setText(aDataSet, "LienCheck", QStringLiteral("N"));
        setText(aDataSet, "Lien2Chg", QStringLiteral("E"));
        setText(aDataSet, "NotaryDate", today);
    }
    setNewRegFixedValues(aDataSet, aControlNo, today, processing::stateCode(app));
    setNewRegCompanyFees(aDataSet, app);
    if (GetDealInfo)
        GetDealInfo(aDataSet);
    setText(aDataSet, "MsgInd", QStringLiteral("MANM"));
}

namespace
{

// The "~"-separated tokens of a packed text; a token may be quoted with '"' ("" inside stands for one).
QStringList packedTokens(const QString& s)
{
    QStringList tokens;
    QString token;
    qsizetype i = 0;
    // The test includes s.size() so that a trailing separator yields a last empty token: "a~"
    // gives "a" and "". Empty input gives one empty token. Both branches set i past the size when
    // no separator follows, which ends the loop.
    while (i <= s.size()) {
        token.clear();
        if (i < s.size() && s[i] == u'"') {
            for (++i; i < s.size(); ++i) {
                if (s[i] == u'"' && i + 1 < s.size() && s[i + 1] == u'"')
                    token += s[++i];
                else if (s[i] == u'"')
                    break;
                else
                    token += s[i];
            }
            // Text between the closing quote and the next "~" is dropped. A "~" inside quotes
            // belongs to the token, and a quote that is never closed runs to the end.
            const qsizetype end = s.indexOf(u'~', i);
            i = end < 0 ? s.size() + 1 : end + 1;
        } else {
            const qsizetype end = s.indexOf(u'~', i);
            token = s.mid(i, end < 0 ? -1 : end - i);
            i = end < 0 ? s.size() + 1 : end + 1;
        }
        tokens << token;
    }
    return tokens;
}

int numberOr(const QString& textValidation, int fallback)
{
    bool ok = false;
    const int value = textValidation.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

// Unpacks Section9: the third token lists "offset|length" pairs and the tokens from the fourth on
// hold the data they cut up. With pairs "0|5,5|3" and data "HELLOABC" the lines are "HELLO" and
// "ABC".
void TdmProcess::AddNMVTIS(QStringList& Lines, db::Dataset& Dataset) const
{
    const QStringList tokens = packedTokens(ConvertBlob(textValidation(Dataset, "Section9")));
    const QStringList pairs = tokens.size() > 2 ? CDVSplitCommaText(tokens[2]) : QStringList();
    QString data;
    // The pieces are joined without their separators, so offsets count from 0 over the joined
    // text. The first empty token ends the data.
    for (qsizetype i = 3; i < tokens.size() && !tokens[i].isEmpty(); ++i)
        data += tokens[i];
    QStringList lines;
    for (const QString& pair : pairs) {
        if (pair.isEmpty())
            continue;
        // A missing or unreadable number becomes -1, and the pair is skipped rather than cutting
        // at a wrong place.
        const int offset = numberOr(pair.section(u'|', 0, 0), -1);
        const int length = numberOr(pair.section(u'|', 1, 1), -1);
        if (offset >= 0 && length >= 0)
            lines << data.mid(offset, length);
    }
    // The caller's list is replaced, not extended, even when nothing was unpacked.
    Lines = lines;
}

// Connects both engines to the shared lookup module. The handlers keep the pointer as it is at
// this call, so m_sharedData must be set before, and a later change needs another call.
void TdmProcess::WireExplosions()
{
    TdmDDV* const ddv = m_sharedData;
    auto zip = [ddv](TCDV* sender, const QString& aZip, QStringList& aCity, QString& aState, QString& aCounty,
                     int& CityIndex) {
        if (ddv != nullptr)
            ddv->ExplodeZip(sender, aZip, aCity, aState, aCounty, CityIndex);
    };
    m_ddvRegT.OnZipExplosion = zip;
    m_ddvInq.OnZipExplosion = zip;
    m_ddvRegT.OnVINExplosion = [ddv](TCDV* sender, const QString& aVIN, QStringList& aVinValueList) {
        if (ddv != nullptr)
            ddv->ExplodeVIN(sender, aVIN, aVinValueList);
    };
    // An inquiry may still be sent without the decoded vehicle; the clerk is only warned.
    m_ddvInq.OnVINExplosion = [ddv](TCDV*, const QString& aVIN, QStringList& aVinValueList) {
        // A missing module counts as a failed decode, so the clerk gets the warning then too.
        if (ddv == nullptr || !ddv->DoExplodeVIN(aVIN, aVinValueList))
            MessageDlg(QStringLiteral("Unable to explode VIN\rInquiry may not produce any data"), mtWarning,
                       TMsgDlgButtons{mbOK});
    };
    // The ZIP explosion of the registration row leaves an in-transit, out-of-country deal's state alone.
    if (ddv != nullptr)
        ddv->IsInTransitAndOutOfCountry = [this](TCDV* engine) {
            // The module asks this for whichever engine it is serving; only the registration
            // engine can get true, so inquiries are never held back by the deal in tblRegT.
            return engine == &m_ddvRegT && IsInTransitAndOutOfCountry(*tblRegT);
        };
}
