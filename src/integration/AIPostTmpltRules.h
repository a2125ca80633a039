#pragma once
// The rules of the posting-template editors, fed by a row and free of widgets: which controls of a definition
// or a detail line are enabled, which are required, what leaving a control clears, the field-number pattern,
// the amount output value, the data formats of a use, the delete refusals and the one-line inter-company rule.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace kyx::ai
{

// ---- definitions ----
// The template-use words of the definitions editor and the ElementType codes they stand for (same order).
QStringList TemplateUseWords();
QString TemplateUseCode(const QString& words);
QString TemplateUseWordsOf(const QString& code); // words or code given: the words; empty when unknown
inline const QString kQualifierRefused = QStringLiteral("Additional Qualifier Template Uses cannot be entered.");
inline const QString kRequiredMissing = QStringLiteral("All required fields must be entered.");

struct TDefinitionRow {
    int seqNo = 0;
    bool protectedRow = false;
    QString elementType; // code
    QString displayDescription, recSource, recFieldNo, startPos, endPos, dataConversion, constantText,
        characteristics;
};

enum TDefControl { dcUse, dcDescription, dcRecSource, dcFieldNo, dcStartPos, dcEndPos, dcDataFormat, dcOutput,
                   dcCharacteristics, dcCount };
using TDefControls = std::array<bool, dcCount>;

TDefControls DefinitionEnabled(const TDefinitionRow& row);
// The controls whose value is missing (the template use also when it is "Qualifier").
QList<TDefControl> DefinitionMissing(const TDefinitionRow& row);
// Digits with exactly one point that is neither first nor last, the first character not "0" (3.13, 5.2).
bool FieldNumberValid(const QString& text);
// The data formats a use offers (empty first); none for the other uses.
QStringList DataFormats(const QString& elementType);
// The ending position once a starting position is chosen: raised to it when lower, cleared without a start.
QString EndPosAfterStart(const QString& startPos, const QString& endPos);
// An Amount output value as a number with two decimals ("12.5" gives "12.50"); digits without a point read as
// cents ("1250" gives "12.50"); a leading or trailing "-" gives a negative value; empty when no digit is given.
QString NormaliseAmount(const QString& text);
// The output value that leaving the description puts in (nullopt: the output value stays as it is).
std::optional<QString> OutputFromDescription(const TDefinitionRow& row);
// Why a definition cannot be deleted (empty when it can).
QString DefinitionDeleteRefusal(int seqNo, bool inUse);
// A definition nobody typed in: no value in any of its controls, and not protected.
bool DefinitionBlank(const TDefinitionRow& row);
// The definition values that travel in the exchange file and hold a character it cannot carry (their names).
QStringList DefinitionExchangeProblems(const TDefinitionRow& row);

// ---- header and detail lines ----
enum class TDms { Adp, Rr };

struct THeaderRow {
    QString sourceCo, journalNo, acctgDate, docType, referNo, referNoPrefix, referNoSuffix;
};
// The header columns still missing (the three reference columns together when all are empty).
QStringList HeaderMissing(TDms dms, const THeaderRow& row);

struct TDetailRow {
    QString targetCo, accountNo, amount1; // amount1: "|"-joined SeqNos
    std::array<QString, 5> sign, amount, qualField, qualNot, qualValue; // index 0 is line 1 (amount unused)
    QString allocId;
};
struct TDetailEnabled {
    std::array<bool, 5> amount{}, qualField{}, qualNot{}, qualValue{};
};
TDetailEnabled DetailEnabled(const TDetailRow& row);
QStringList DetailMissing(TDms dms, const TDetailRow& row);
// The row once a sign, amount or qualifying field of a line was left (what those rules clear).
TDetailRow DetailAfterLeave(const TDetailRow& row);
// The Amount1 check list: checked SeqNos of the stored text, and the text of checked SeqNos.
QList<int> Amount1SeqNos(const QString& stored);
QString Amount1Text(const QList<int>& checked);
// R&R: a line may take the inter-company choice only when no other line refers to the "Yes" definition.
bool AllocIdEnabled(const QStringList& lineAllocIds, int currentLine, const QString& yesSeqNo);

// Whether a header or detail column's choice list offers the definition (element type code, field number).
bool DefinitionListed(TDms dms, const QString& column, const QString& elementType, const QString& recFieldNo);

inline const QString kDeleteVersionEntry = QStringLiteral("The version control entry cannot be deleted.");
inline const QString kDefinitionInUse = QStringLiteral("Definition is currently in use and cannot be deleted.");
inline const QString kContinueEntering = QStringLiteral("Required fields have not been entered, continue entering?");
// A choice or a delete that found its row gone: another workstation deleted it meanwhile.
inline const QString kHeaderDeletedElsewhere =
    QStringLiteral("The Header was deleted at another workstation, so your choice was not saved. The template now "
                   "shows what is stored.");
inline const QString kLineDeletedElsewhere =
    QStringLiteral("This Detail Line was deleted at another workstation, so your choice was not saved. The template "
                   "now shows what is stored.");
inline const QString kDefinitionDeletedElsewhere =
    QStringLiteral("This Definition was deleted at another workstation, so your entry was not saved. The list now "
                   "shows what is stored.");
inline const QString kDefinitionAlreadyDeleted =
    QStringLiteral("This Definition had already been deleted at another workstation.");
inline const QString kLineAlreadyDeleted =
    QStringLiteral("This Detail Line had already been deleted at another workstation.");

} // namespace kyx::ai
