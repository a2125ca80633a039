/*
 * Builds the XML requests for deals, dealers and customers, reads the replies into a TAITagList
 * and turns such a list into one line of quoted, comma-separated values. The three request
 * builders differ only in what they pass to GetXmlInterfaceRequest. UpdateAdpMetaData reshapes a
 * list in place, so it belongs after the reading and before BuildAdpLine, which looks its values
 * up by name. ScrambleAdp works on plain bytes with a key such as AdpKeyFromSetting gives. No
 * state is kept between calls; the list carries everything.
 */
#include "integration/AWSDocuments.h"

#include "integration/XmlElementText.h"
#include "platform/db/FieldValue.h"
#include "platform/text/Cp1252.h"

#include <QXmlStreamReader>

namespace
{
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

QByteArray GetXmlInterfaceRequest(const TAWSProduct& product, const QString& group, TAWSRequestKind kind,
                                  const QString& object, const QString& selection)
{
    // The kind picks a matching pair of tags: Get with ItemId for a single item, GetSet with
    // Selection for a query.
    const bool item = kind == TAWSRequestKind::Item;
    const QString verb = item ? QStringLiteral("Get") : QStringLiteral("GetSet");
    const QString chooser = item ? QStringLiteral("ItemId") : QStringLiteral("Selection");
    // Every value is escaped before it goes in: the namespace stands in an attribute, where a
    // double quote must be escaped too, the others in element text. The chooser line fills both
    // places in one arg call, so a "%1" inside the selection stays as it is.
    const QStringList lines = {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<eoapi:Request xmlns:eoapi=\"%1\" version=\"1.0\" ShowUnknownElementErrors=\"No\" "
                       "TraceLevel=\"0\" PreserveControlSequences=\"No\" EliminateNamespace=\"Yes\">")
            .arg(product.NamespaceUri.toHtmlEscaped()),
        QStringLiteral("<Session>"),
        QStringLiteral("<Connection>"),
        QStringLiteral("<Product>%1</Product>").arg(XmlElementText(product.ProductName)),
        QStringLiteral("<Server>%1</Server>").arg(XmlElementText(product.ProductServerName)),
        QStringLiteral("<Password>%1</Password>").arg(XmlElementText(product.ProductServerPassword)),
        QStringLiteral("<Pooling>No</Pooling>"),
        QStringLiteral("</Connection>"),
        QStringLiteral("<%1>").arg(verb),
        QStringLiteral("<Object>%1</Object>").arg(XmlElementText(object)),
        QStringLiteral("<Group>%1</Group>").arg(XmlElementText(group)),
        QStringLiteral("<%1>%2</%1>").arg(chooser, XmlElementText(selection)),
        QStringLiteral("</%1>").arg(verb),
        QStringLiteral("</Session>"),
        QStringLiteral("</eoapi:Request>"),
    };
    // The last line also ends in CR LF, and the character with code 3 closes the request.
    return (lines.join(kCrLf) + kCrLf + QChar(3)).toUtf8();
}

QByteArray BuildXmlDealRequest(const TAWSProduct& product, const QString& group, const QString& dealNumber)
{
    // Deal 123 gives the selection WITH ID = "123" ||1. The number stands between double quotes,
    // so it must hold none itself; the characters IsValidDealNumber accepts include no quote.
    return GetXmlInterfaceRequest(product, group, TAWSRequestKind::Selection, QStringLiteral("VehicleSales"),
                                  QStringLiteral("WITH ID = \"%1\" ||1").arg(dealNumber));
}

QByteArray BuildXmlDealerRequest(const TAWSProduct& product, const QString& group)
{
    return GetXmlInterfaceRequest(product, group, TAWSRequestKind::Selection,
                                  QStringLiteral("PRIVLIBFinanceInsurance"), QStringLiteral("'DNA'"));
}

QByteArray BuildXmlCustomerRequest(const TAWSProduct& product, const QString& group, const QString& itemId)
{
    return GetXmlInterfaceRequest(product, group, TAWSRequestKind::Item, QStringLiteral("Customer"), itemId);
}

bool IsValidDealNumber(const QString& dealNumber)
{
    // One to 15 characters pass. Unlike CleanDealNumber, this check also accepts small letters and
    // changes nothing.
    if (dealNumber.isEmpty() || dealNumber.size() > 15)
        return false;
    for (const QChar c : dealNumber)
        if (!(c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('-')))
            return false;
    return true;
}

QString CleanDealNumber(const QString& typed)
{
    QString kept;
    // Capitals are made first, so small letters survive the filter, and the cut to 15 comes last,
    // so dropped characters do not count: "ab-12/3" gives "AB-123". The result can be empty, which
    // IsValidDealNumber refuses.
    for (const QChar c : typed.toUpper())
        if (c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('-'))
            kept += c;
    return kept.left(15);
}

bool GroupHasDeal(qsizetype replySize, bool readable, const QString& errorCode, const QString& errorMessage)
{
    // The size decides first: a reply of 325 bytes or less means no deal, whatever the other
    // arguments say.
    if (replySize <= 325)
        return false;
    // A longer reply counts as a deal unless it was readable and brought both an error code other
    // than "0" and a message.
    return !readable || errorCode == QLatin1String("0") || errorMessage.isEmpty();
}

namespace
{
// Inside each PRIVLIBFinanceInsurance element the pair HostItemID (2 characters) and Contents becomes
// "Dealer_HostItemID_" + id + "_Contents" = Contents.
bool ReadDealerPairs(const QByteArray& reply, TAITagList& list)
{
    QXmlStreamReader xml(reply);
    QString id, contents;
    bool inside = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            if (name == QLatin1String("PRIVLIBFinanceInsurance")) {
                // Both values are cleared at each start, so an element lacking one of the pair
                // cannot take it over from the element before.
                inside = true;
                id.clear();
                contents.clear();
            } else if (inside && name == QLatin1String("HostItemID")) {
                // readElementText also consumes the end tag, so the end branch below does not meet
                // this element. Blanks are tidied before the cut to two characters.
                id = xml.readElementText().simplified().left(2);
            } else if (inside && name == QLatin1String("Contents")) {
                contents = xml.readElementText().simplified();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("PRIVLIBFinanceInsurance")) {
            inside = false;
            // The pair is stored at the end tag, so its two elements may come in either order.
            // Without an id nothing is stored; with empty contents Set removes the name.
            if (!id.isEmpty())
                list.Set(QStringLiteral("Dealer_HostItemID_") + id + QStringLiteral("_Contents"), contents);
        }
    }
    // A fault also ends the loop, so it is told from a regular end here; pairs stored before it
    // stay in the list.
    return !xml.hasError();
}
} // namespace

bool ReadAWSReply(const QByteArray& reply, const QString& prefix, bool dealer, TAITagList& list)
{
    // Dealer names are fixed in ReadDealerPairs, so prefix has no effect on this road.
    if (dealer)
        return ReadDealerPairs(reply, list);
    return ReadXmlTags(reply, prefix, false, list);
}

TParsedName ParseName(const QString& text)
{
    TParsedName name;
    const QString whole = text.simplified();
    const qsizetype comma = whole.indexOf(QLatin1Char(','));
    // Without a comma the whole text is the last name, and first and middle stay empty.
    if (comma < 0) {
        name.Last = whole;
        return name;
    }
    name.Last = whole.left(comma).simplified();
    const QString rest = whole.mid(comma + 1).simplified();
    // Only the first blank after the comma divides: "ROE, ANN B C" gives last "ROE", first "ANN"
    // and middle "B C".
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    name.First = blank < 0 ? rest : rest.left(blank);
    name.Middle = blank < 0 ? QString() : rest.mid(blank + 1).simplified();
    return name;
}

// Call it once per list. It writes the last name and a date over the values it reads, so a second
// call would find no comma and no plain number, remove the first and middle names and the date,
// and set the type to "C".
void UpdateAdpMetaData(TAITagList& list, const QDate& today, const QString& shortDateFormat)
{
    struct Names {
        const char *source, *first, *middle, *type;
    };
    for (const Names& n : {Names{"Deal_Name1", "Deal_FirstName", "Deal_MiddleName", "Deal_Name"},
                           Names{"Deal_CoName1", "Deal_CoFirstName", "Deal_CoMiddleName", "Deal_CoBuyer"}}) {
        const TParsedName parsed = ParseName(list.Value(QLatin1String(n.source)));
        list.Set(QLatin1String(n.source), parsed.Last);
        list.Set(QLatin1String(n.first), parsed.First);
        list.Set(QLatin1String(n.middle), parsed.Middle);
        // The type is set even when the source name is missing; parsing then gives no first name,
        // hence "C".
        list.Set(QLatin1String(n.type), parsed.First.isEmpty() ? QStringLiteral("C") : QStringLiteral("I"));
    }
    const QString age = list.Value(QStringLiteral("Deal_Age"));
    // At most six characters, all digits, count as an age in days; with 10 on 15 March the value
    // becomes 5 March. Otherwise the empty value given to Set below removes Deal_Age.
    bool digits = !age.isEmpty() && age.size() <= 6;
    for (const QChar c : age)
        digits = digits && c.isDigit();
    const QString qtFormat = kyx::db::QtShortDateFormat(shortDateFormat);
    list.Set(QStringLiteral("Deal_Age"), digits ? today.addDays(-age.toLongLong()).toString(qtFormat) : QString());
}

// nullopt comes only from the number letters "A" and "N". An empty value passes through for every
// letter, so a missing value is no error.
std::optional<QString> ConvertByTypeLetter(const QString& letter, const QString& value)
{
    if (value.isEmpty())
        return value;
    if (letter == QLatin1String("A") || letter == QLatin1String("N")) {
        bool ok = false;
        // The points are dropped, not rounded away: "12.50" gives "1250". Leading zeros go as
        // well, and a number too large for 64 bits is refused like text.
        const qlonglong number = QString(value).remove(QLatin1Char('.')).trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return QString::number(number);
    }
    if (letter == QLatin1String("D") || letter == QLatin1String("d")) {
        // Only the length and the two hyphens are tested; other text is returned unchanged.
        // "2024-03-05" gives "03/05/2024" for "D" and "03/05/24" for "d", and whatever follows the
        // tenth character is dropped.
        if (value.size() < 10 || value.at(4) != QLatin1Char('-') || value.at(7) != QLatin1Char('-'))
            return value;
        const QString year = letter == QLatin1String("D") ? value.mid(0, 4) : value.mid(2, 2);
        return value.mid(5, 2) + QLatin1Char('/') + value.mid(8, 2) + QLatin1Char('/') + year;
    }
    if (letter == QLatin1String("S")) {
        // Blanks are not among the removed characters, so words stay apart.
        static const QString removed = QStringLiteral("!@#$%^&*()[]{}';:<>,.?~-_+=|/\\`\"");
        QString kept;
        for (const QChar c : value)
            if (!removed.contains(c))
                kept += c;
        return kept;
    }
    return value;
}

QByteArray BuildAdpLine(const QByteArray& templateCsv, const TAITagList& list, QString& why)
{
    QStringList lines = kyx::fromCp1252(templateCsv).split(QLatin1Char('\n'));
    QStringList fields;
    // Starts at 1 because the template's first line describes no column. In the others the second
    // field is the type letter and the fourth the name to look up in the list.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Trimming also takes off the CR of a CR LF line end, so a line holding nothing else
        // counts as empty.
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char(','));
        if (parts.size() < 4) {
            why = QStringLiteral("line %1 of the column template has fewer than four fields").arg(i + 1);
            return {};
        }
        const QString name = parts.at(3).trimmed();
        // A name the list lacks gives an empty value, which still goes out as an empty quoted
        // field and keeps the later columns in place.
        const auto value = ConvertByTypeLetter(parts.at(1).trimmed(), list.Value(name));
        if (!value) {
            // One value that cannot be converted gives up the whole line: the result is empty and
            // why tells the reason. On success why is left untouched.
            why = QStringLiteral("the value \"%1\" of %2 is not a whole number").arg(list.Value(name), name);
            return {};
        }
        // A comma or a double quote inside a value would move the fields of every later column.
        QString text = *value;
        text.replace(QLatin1Char(','), QLatin1Char(' ')).replace(QLatin1Char('"'), QLatin1Char(' '));
        fields << QLatin1Char('"') + text + QLatin1Char('"');
    }
    if (fields.isEmpty()) {
        why = QStringLiteral("the column template names no columns");
        return {};
    }
    return kyx::toCp1252(fields.join(QLatin1Char(',')));
}

QByteArray ScrambleAdp(const QByteArray& bytes, const QByteArray& key)
{
    QByteArray out = bytes;
    // This return also keeps the remainder below from dividing by zero.
    if (key.isEmpty())
        return out;
    // The key repeats over the bytes by XOR, so a second call with the same key gives the original
    // bytes back.
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(out.at(i) ^ key.at(i % key.size()));
    return out;
}

std::optional<QByteArray> AdpKeyFromSetting(const QString& hex)
{
    const QString digits = hex.trimmed();
    // The key is 17 bytes long, two hex digits for each.
    if (digits.size() != 34)
        return std::nullopt;
    // fromHex skips characters that are not hex digits, so without this test a mistyped setting
    // would give a shorter key instead of none.
    for (const QChar c : digits)
        if (!QStringLiteral("0123456789abcdefABCDEF").contains(c))
            return std::nullopt;
    return QByteArray::fromHex(digits.toLatin1());
}

// The two pieces have 26 and 8 digits, together the 34 that AdpKeyFromSetting demands; a change
// must keep that length.
QString DefaultAdpKeySetting()
{
    // 13 printable characters and 4 control bytes, as the import road expects of a key.
    return QStringLiteral("4b59584f514b45594144503031") + QStringLiteral("01020304");
}
