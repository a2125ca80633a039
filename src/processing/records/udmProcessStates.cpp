// The small questions screens, reports and processing ask about a deal's state: nobody else compares status
// letters or deal codes.
#include "Lib/validation/CDVCommaText.h"
#include "framework/cAppFolders.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cKyxTypes.h"
#include "platform/ini/IniDocument.h"
#include "platform/text/Clock.h"
#include "platform/text/Cp1252.h"
#include "platform/text/SafeFile.h"
#include "processing/records/udmProcess.h"

#include <QDate>

using namespace kyx;

namespace
{

// A column the dataset lacks reads as an empty text, so the questions below can be asked of any
// dataset: a missing column answers like an empty one.
QString textStates(db::Dataset& DataSet, const QString& name)
{
    const db::Field* field = DataSet.FindField(name);
    return field != nullptr ? field->AsString() : QString();
}

QString textStates(db::Dataset& DataSet, const char* name)
{
    return textStates(DataSet, QString::fromLatin1(name));
}

// The whole trimmed text must be an integer: "7500" gives 7500, while "7,500", "7500.5" and a
// missing column all give 0.
int number(db::Dataset& DataSet, const char* name)
{
    bool ok = false;
    const int value = textStates(DataSet, name).trimmed().toInt(&ok);
    return ok ? value : 0;
}

// A null letter, which stands for a blank status, belongs to no set. A question that should say
// yes for a blank status has to test for it itself, as IsDelete does.
bool letterIn(QChar letter, QStringView letters)
{
    return !letter.isNull() && letters.contains(letter);
}

} // namespace

QChar TdmProcess::GetChar(const QString& Status)
{
    return Status.trimmed().isEmpty() ? QChar() : Status.at(0);
}

static QChar statusLetter(db::Dataset& DataSet)
{
    return TdmProcess::GetChar(textStates(DataSet, RegtStatusFldName));
}

// ExchangeRow asks this once, before the send, and hands the same answer to PrepBeforeSend and
// PrepAfterReceive. Both then skip the LienA1 and LienA2 splits, so what was not split is not
// joined either.
bool TdmProcess::IsInTransit(db::Dataset& DataSet) const
{
    return textStates(DataSet, PlateTagCodeFldName) == u"NR";
}

bool TdmProcess::IsInTransitAndOutOfCountry(db::Dataset& DataSet) const
{
    return DataSet.Name().toUpper() == u"TBLREGT" && IsInTransit(DataSet) && textStates(DataSet, "OwnExempt") == u"Y";
}

bool TdmProcess::IsInAmend(db::Dataset& DataSet) const
{
    return textStates(DataSet, PlateTagCodeFldName) == u"MA" && textStates(DataSet, "Own1Sex") != u"Y";
}

// Reads the mark SetWeightClassChange left in InsType; the weights are not compared again here, so
// after a change of weight that method has to run first.
bool TdmProcess::IsWeightClassChange(db::Dataset& DataSet) const
{
    return textStates(DataSet, "InsType") == u"Y";
}

bool TdmProcess::IsMV1005Printable(db::Dataset& DataSet) const
{
    return IsWeightClassChange(DataSet);
}

// GetDealInfo writes this "N" for TR1, TR2, TO, DT and ST and clears it for RO, NR, CT and LM.
bool TdmProcess::IsNMVTISNeeded(db::Dataset& DataSet) const
{
    return textStates(DataSet, "LeaseChg1") == u"N";
}

bool TdmProcess::IsInvRequired(db::Dataset& DataSet) const
{
    return textStates(DataSet, PlateTagCodeFldName) != u"MA";
}

bool TdmProcess::IsFirstStep(db::Dataset& DataSet) const
{
    const QChar letter = statusLetter(DataSet);
    // Letters sorting before P (such as I, J, N, O) count, and so does a blank status. From P on,
    // only the "L" that lockHeldDeal stores when the host holds the deal still makes it a first
    // step.
    return letter.isNull() || letter < u'P' || textStates(DataSet, "OwnChg1") == u"L";
}

bool TdmProcess::IsSellerDINDiffThanProcessDealDIN(db::Dataset& DataSet) const
{
    const QString code = textStates(DataSet, PlateTagCodeFldName);
    if (code != u"O" && code != u"TO" && code != u"WO")
        return true;
    // Without the hook the comparison is with an empty text, so any filled Cost counts as
    // different.
    const QString companyCode = CompanyDMVCode ? CompanyDMVCode() : QString();
    return textStates(DataSet, "Cost") != companyCode;
}

bool TdmProcess::IsSilentMode(db::Dataset& DataSet) const
{
    if (textStates(DataSet, RegtControlFldName) == TESTCONTROL)
        return true;
    // The list is filled by LoadSilentCodes; until that has run, only the test control is silent.
    return FSilentCodes.contains(textStates(DataSet, PlateTagCodeFldName), Qt::CaseSensitive);
}

bool TdmProcess::IsComplete(db::Dataset& DataSet) const
{
    return statusLetter(DataSet) == u'T';
}

bool TdmProcess::IsCompleteOtherday(db::Dataset& DataSet) const
{
    const db::Field* notary = DataSet.FindField(QStringLiteral("NotaryDate"));
    // With no NotaryDate column the date is invalid and never equals today, so a complete deal
    // then counts as completed on another day.
    const QDate date = notary != nullptr ? notary->AsDateTime().date() : QDate();
    return IsComplete(DataSet) && date != kyx::Today();
}

bool TdmProcess::IsBackout(db::Dataset& DataSet) const
{
    return letterIn(statusLetter(DataSet), u"EPRT");
}

bool TdmProcess::IsRepend(db::Dataset& DataSet) const
{
    return letterIn(statusLetter(DataSet), u"EPR");
}

bool TdmProcess::IsDelete(db::Dataset& DataSet) const
{
    const QChar letter = statusLetter(DataSet);
    return letter.isNull() || letterIn(letter, u"IJNO");
}

bool TdmProcess::IsReserve(db::Dataset& DataSet) const
{
    return letterIn(statusLetter(DataSet), u"VW");
}

bool TdmProcess::IsPend(db::Dataset& DataSet) const
{
    return statusLetter(DataSet) == u'P';
}

bool TdmProcess::IsIncomplete(db::Dataset& DataSet) const
{
    return letterIn(statusLetter(DataSet), u"IJ");
}

bool TdmProcess::IsValidated(db::Dataset& DataSet) const
{
    return letterIn(statusLetter(DataSet), u"NO");
}

bool TdmProcess::IsReadyToTransmit(db::Dataset& DataSet) const
{
    return letterIn(statusLetter(DataSet), u"NOR");
}

bool TdmProcess::IsReady(db::Dataset& DataSet) const
{
    return statusLetter(DataSet) == u'R';
}

bool TdmProcess::IsRPend(db::Dataset& DataSet) const
{
    return statusLetter(DataSet) == u'O';
}

bool TdmProcess::IsBeforePend(db::Dataset& DataSet) const
{
    return letterIn(statusLetter(DataSet), u"IN");
}

bool TdmProcess::IsOneStep(db::Dataset& DataSet) const
{
    return letterIn(statusLetter(DataSet), u"JO");
}

bool TdmProcess::IsLienCheck(db::Dataset& DataSet) const
{
    return letterIn(statusLetter(DataSet), u"EJOPR");
}

bool TdmProcess::CanChange(db::Dataset& DataSet) const
{
    // Compares the whole text, not just the letter: blank and "R" pass, "T", "V" and "W" do not.
    return textStates(DataSet, RegtStatusFldName).compare(u"R") <= 0;
}

bool TdmProcess::IsNoHostError(db::Dataset& DataSet) const
{
    const db::Field* msg = DataSet.FindField(QStringLiteral("Msg1"));
    return msg == nullptr || msg->IsNull();
}

bool TdmProcess::IsEmptyTable(db::Dataset& DataSet) const
{
    return DataSet.IsEmpty();
}

bool TdmProcess::IsInqReadyToTransmit(db::Dataset& DataSet) const
{
    return textStates(DataSet, InqStatusFldName) == u"M";
}

bool TdmProcess::IsFeeChange() const
{
    TCustomKYXApplication* app = Application();
    return app != nullptr && app->GetShowFeeChange();
}

// The upper limits are inclusive and tested in rising order: 7000 is class 2, 7001 class 3. Zero
// and negative weights fall into class 1, and 0 means above the last class.
int TdmProcess::WeightClass(int GVWR)
{
    if (GVWR <= 5000)
        return 1;
    if (GVWR <= 7000)
        return 2;
    if (GVWR <= 9000)
        return 3;
    if (GVWR <= 10000)
        return 4;
    if (GVWR <= 11000)
        return 5;
    return 0;
}

// True when GW lies in the class of GVWR. The limits repeat those of WeightClass, so both must
// change together. A GVWR above 11000 fits no GW.
bool TdmProcess::WeightClassInRange(int GVWR, int GW)
{
    switch (WeightClass(GVWR)) {
    case 1: return GW <= 5000;
    case 2: return GW >= 5001 && GW <= 7000;
    case 3: return GW >= 7001 && GW <= 9000;
    case 4: return GW >= 9001 && GW <= 10000;
    case 5: return GW >= 10001 && GW <= 11000;
    default: return false;
    }
}

bool TdmProcess::SetWeightClassChange(db::Dataset& DataSet) const
{
    bool change = false;
    if (textStates(DataSet, "VehBody") != u"TK") {
        const int GW = number(DataSet, "VehGrossWeight");
        const int GVWR = number(DataSet, "EmisOdom");
        // GVWR 5500 with GW 6800 sets the mark, both being class 2; 4800 with 5200 does not, since
        // 5200 lies outside class 1.
        change = GVWR < GW && WeightClassInRange(GVWR, GW);
    }
    // Written on every call, so that a "Y" from earlier weights does not linger. Edit and Post are
    // left to the caller.
    DataSet.FieldByName(QStringLiteral("InsType"))->SetAsString(change ? QStringLiteral("Y") : QString());
    return change;
}

bool TdmProcess::LoadSilentCodes()
{
    FSilentCodes.clear();
    QByteArray bytes;
    QString error;
    // A file that cannot be read is no failure: the list was emptied above, so no code is silent.
    if (!ReadTextFileBytes(ProgramFolder() + QStringLiteral("SILENT.INI"), &bytes, &error))
        return true;
    const IniDocument doc = IniDocument::parse(fromCp1252(bytes));
    FSilentCodes = CDVSplitCommaText(doc.value(u"PlateTagCodes", u"Codes"));
    return true;
}

bool TdmProcess::IsStop(db::Dataset& aDataSet) const
{
    QStringList names{QStringLiteral("OwnLine8"), QStringLiteral("OwnLine9")};
    for (int i = 1; i <= 10; ++i)
        names << QStringLiteral("Cond%1").arg(i);
    for (const QString& name : names) {
        const db::Field* field = aDataSet.FindField(name);
        // One filled column is enough, and the test is for null, not for blank text.
        if (field != nullptr && !field->IsNull())
            return true;
    }
    return false;
}
