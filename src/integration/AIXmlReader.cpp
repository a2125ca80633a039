/*
 * Walks an XML document node by node and files names and values in a TAITagList. A stack of open
 * elements gathers text until the end tag, when Content stores it; attributes are stored as soon
 * as their start tag is met. A CDATA section sends ReadXmlTagNode back into ReadXmlTags with a
 * stack of its own but the same list. Since the list keeps one value per name, a later element
 * replaces an earlier one of the same name.
 */
#include "integration/AIXmlReader.h"

#include <QStringList>
#include <libxml/xmlreader.h>
#include <memory>

namespace
{
QString FromXml(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

QString Normalised(const QString& text)
{
    return text.simplified();
}

struct Open {
    QString name;
    QString text;
};

void ReadAttributes(xmlTextReaderPtr reader, const QString& prefix, TAITagList& list)
{
    while (xmlTextReaderMoveToNextAttribute(reader) == 1)
        list.Set(prefix + FromXml(xmlTextReaderConstLocalName(reader)), FromXml(xmlTextReaderConstValue(reader)));
    // Takes the reader back from the last attribute to its element, so that reading goes on from
    // there.
    xmlTextReaderMoveToElement(reader);
}

void SplitParts(const QString& text, const QString& prefix, TAITagList& list)
{
    for (const QString& part : text.split(QLatin1Char(' '))) {
        if (part.isEmpty())
            break;
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // A part without "=" or with nothing before it is skipped, and only the first "=" divides:
        // "A=1 x B=2=3" stores A as "1" and B as "2=3".
        if (eq > 0)
            list.Set(prefix + part.left(eq), part.mid(eq + 1));
    }
}

void Content(const Open& element, const QString& prefix, bool splitParts, TAITagList& list)
{
    const QString text = Normalised(element.text);
    // Without this return, Set would take the empty text as a removal and drop a value stored
    // earlier under the same name. Elements that hold only other elements end here too.
    if (text.isEmpty())
        return;
    list.Set(prefix + element.name, text);
    if (splitParts || element.name == QLatin1String("Echo"))
        SplitParts(text, prefix, list);
}
} // namespace

void TAITagList::Set(const QString& name, const QString& value)
{
    const qsizetype at = Find(name);
    if (value.isEmpty()) {
        if (at >= 0)
            m_items.removeAt(at);
        return;
    }
    // A replaced value keeps its place in the list and the spelling of the name first stored.
    if (at >= 0)
        m_items[at].second = value;
    else
        m_items.append({name, value});
}

QString TAITagList::Value(const QString& name) const
{
    const qsizetype at = Find(name);
    return at >= 0 ? m_items.at(at).second : QString();
}

qsizetype TAITagList::Find(const QString& name) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace
{

// One node of the document into the list; open holds the elements whose text is still being read. False when a
// document carried inside it cannot be read.
bool ReadXmlTagNode(xmlTextReaderPtr reader, const QString& prefix, bool splitParts, TAITagList& list,
                    QList<Open>& open)
{
    const QString name = FromXml(xmlTextReaderConstLocalName(reader));
    switch (xmlTextReaderNodeType(reader)) {
    case XML_READER_TYPE_ELEMENT:
        // An empty element gets no end node, so it must not go on the stack: it would stay there
        // and take the text that belongs to its parent.
        if (xmlTextReaderIsEmptyElement(reader)) {
            ReadAttributes(reader, prefix, list);
            break;
        }
        if (splitParts || name == QLatin1String("StartWIP") || name == QLatin1String("PostWIP"))
            ReadAttributes(reader, prefix, list);
        open.append({name, {}});
        break;
    case XML_READER_TYPE_TEXT:
    case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        // Text belongs to the innermost open element, so text on both sides of a child is joined:
        // <A>x<B>y</B>z</A> stores B as "y", then A as "xz".
        if (!open.isEmpty())
            open.last().text += FromXml(xmlTextReaderConstValue(reader));
        break;
    case XML_READER_TYPE_CDATA: {
        // A document carried inside another: its values join the list under the same prefix.
        const QByteArray inner = FromXml(xmlTextReaderConstValue(reader)).trimmed().toUtf8();
        // The text was trimmed because an XML declaration must stand at the very start. A fault in
        // the inner document stops the outer reading as well.
        return ReadXmlTags(inner, prefix, splitParts, list);
    }
    case XML_READER_TYPE_END_ELEMENT:
        if (!open.isEmpty())
            Content(open.takeLast(), prefix, splitParts, list);
        break;
    default:
        break;
    }
    return true;
}

} // namespace

bool ReadXmlTags(const QByteArray& bytes, const QString& prefix, bool splitParts, TAITagList& list)
{
    if (bytes.isEmpty())
        return true;
    std::unique_ptr<xmlTextReader, decltype(&xmlFreeTextReader)> reader(
        xmlReaderForMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        &xmlFreeTextReader);
    if (!reader)
        return false;
    QList<Open> open;
    int rc = 0;
    while ((rc = xmlTextReaderRead(reader.get())) == 1) {
        if (!ReadXmlTagNode(reader.get(), prefix, splitParts, list, open))
            return false;
    }
    // The reader answers 1 for a node, 0 at the regular end and a negative number on a fault, so
    // only 0 means that the whole document was read.
    return rc == 0;
}
