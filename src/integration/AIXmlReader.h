#pragma once
// The reading of the DMS's and the host's XML replies into one name/value list, on libxml2's xmlTextReader.
// Names are prefix + element or attribute name; they compare without regard to case; assigning a name again
// replaces its value and assigning an empty value removes the name.
//
// What is read: the text of every element (whitespace runs made one blank, trimmed); the attributes of empty
// elements, and of "StartWIP" and "PostWIP" start tags (of every start tag when splitParts is set, the R&R
// replies); the text of "Echo" (of every element with splitParts) also split at blanks into name=value parts,
// up to the first empty part; a CDATA section read as an XML document of its own with the same prefix. No
// entity is expanded and nothing is fetched from the network.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class TAITagList
{
public:
    void Set(const QString& name, const QString& value);
    QString Value(const QString& name) const;
    bool Contains(const QString& name) const { return Find(name) >= 0; }
    bool IsEmpty() const { return m_items.isEmpty(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear() { m_items.clear(); }

private:
    qsizetype Find(const QString& name) const;
    QList<QPair<QString, QString>> m_items;
};

// Reads bytes as one XML document into list. An empty input reads nothing and answers true; a document that
// is not well-formed answers false (what was read before the fault stays in the list).
bool ReadXmlTags(const QByteArray& bytes, const QString& prefix, bool splitParts, TAITagList& list);
