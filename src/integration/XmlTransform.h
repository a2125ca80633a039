#pragma once
// The style-sheet step of the XML import road and the reading of its output, on libxslt and libxml2.
//
// Both the DMS's XML and the style sheet are parsed without the network and without any document type
// declaration (so no entity, internal or external, is ever expanded); the transform runs under security
// preferences that forbid writing files, creating folders and reading or writing over the network. The output
// is UTF-8 with a matching declaration whatever the style sheet's xsl:output says.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace kyx::import
{

struct TTransformResult {
    bool ok = false;
    QByteArray output;
    QString error;
};

TTransformResult TransformXml(const QByteArray& xml, const QString& styleSheetFile);

using TRegtPairs = QList<QPair<QString, QString>>;

// Calls onRecord with the element name and text of each child of every REGT element, in order (children
// without text are left out). False with error when the document is not well-formed or declares a document
// type; what was read before the fault has been handed on.
bool ReadRegtElements(const QByteArray& xml, const std::function<void(const TRegtPairs&)>& onRecord, QString& error);

} // namespace kyx::import
