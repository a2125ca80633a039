#pragma once
// The documents of the ADP web-suite deal recovery, without a connection: the request documents, the reading of
// the replies into the tag list, the name splitting of the buyers, the type letters of the column template and
// the scrambled one-line ".adp" file the import road reads.
//
// A request is built in one pass with every inserted value XML-escaped, its lines joined by CR LF and ended by
// CR LF and ETX. Deal numbers hold only letters, digits and "-" (they become file names and a selection).
// The ".adp" file is scrambled with a 17-byte key that is a setting ("AdpFileKey", 34 hex digits): the key of
// the older installations is not known here, so their files cannot be read until their owners supply it.
#include "integration/AIXmlReader.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

struct TAWSProduct {
    QString ProductName, ProductServerName, ProductServerPassword;
    QString NamespaceUri; // the vendor's namespace of the request element (a setting)
};

enum class TAWSRequestKind { Selection, Item };

QByteArray GetXmlInterfaceRequest(const TAWSProduct& product, const QString& group, TAWSRequestKind kind,
                                  const QString& object, const QString& selection);
QByteArray BuildXmlDealRequest(const TAWSProduct& product, const QString& group, const QString& dealNumber);
QByteArray BuildXmlDealerRequest(const TAWSProduct& product, const QString& group);
QByteArray BuildXmlCustomerRequest(const TAWSProduct& product, const QString& group, const QString& itemId);

// Letters, digits and "-" only, 1 to 15 characters.
bool IsValidDealNumber(const QString& dealNumber);
// What the grid keeps of typed text: upper case, without the characters a deal number cannot hold.
QString CleanDealNumber(const QString& typed);

// A deal reply says the group holds the deal.
bool GroupHasDeal(qsizetype replySize, bool readable, const QString& errorCode, const QString& errorMessage);

// Reads a reply into list under prefix (the dealer reply: pass dealer = true).
bool ReadAWSReply(const QByteArray& reply, const QString& prefix, bool dealer, TAITagList& list);

struct TParsedName {
    QString Last;   // the last name and any further words before the comma
    QString First;
    QString Middle;
};
TParsedName ParseName(const QString& text);
// Splits Deal_Name1 and Deal_CoName1 and turns Deal_Age into the date that many days before today, written in the
// program's short date format as its settings hold it ("mm/dd/yyyy").
void UpdateAdpMetaData(TAITagList& list, const QDate& today, const QString& shortDateFormat);

// The value converted by its type letter; nullopt when it cannot be converted.
std::optional<QString> ConvertByTypeLetter(const QString& letter, const QString& value);

// One ".adp" line from the column template (its first line a header; on later lines field 2 the type letter and
// field 4 the tag-list name). Empty with why set when the template or a value does not fit.
QByteArray BuildAdpLine(const QByteArray& templateCsv, const TAITagList& list, QString& why);

// XOR with the key in blocks of its length (scrambles and unscrambles alike).
QByteArray ScrambleAdp(const QByteArray& bytes, const QByteArray& key);
// The 17-byte key from its setting (34 hex digits); nullopt when the setting does not hold one.
std::optional<QByteArray> AdpKeyFromSetting(const QString& hex);
// The key this program scrambles with when the setting names none.
QString DefaultAdpKeySetting();
