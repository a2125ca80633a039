/*
 * Runs a DMS document through an XSLT style sheet and then walks the resulting XML, handing on one
 * list of name and text pairs per REGT element. TransformXml parses the style sheet and the
 * source, applies the one to the other under locked preferences and serializes the result;
 * ReadRegtElements streams such output without building a tree. Both open an ErrorScope first,
 * which gathers the libraries' messages through a thread-local pointer so that a failure can be
 * reported with its reason.
 */
#include "integration/XmlTransform.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <memory>

namespace kyx::import
{

namespace
{

// NONET keeps the parser from fetching anything over the network; NOCDATA turns CDATA sections
// into ordinary text nodes.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA;

// The messages libxml2 and libxslt give while one call of this thread runs.
thread_local QString* t_errors = nullptr;

// The libraries may deliver one message in several calls, so the pieces are appended. A piece
// longer than the buffer is cut at 1023 bytes.
void CollectError(void*, const char* format, ...)
{
    if (t_errors == nullptr)
        return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    *t_errors += QString::fromUtf8(buffer);
}

// Must stay where it was built, since t_errors points at its own text member. Scopes must not nest
// on a thread: the end of the inner one would reset the handlers and the pointer, and the outer
// one would collect nothing more.
struct ErrorScope {
    QString text;
    explicit ErrorScope()
    {
        t_errors = &text;
        xmlSetGenericErrorFunc(nullptr, CollectError);
        xsltSetGenericErrorFunc(nullptr, CollectError);
    }
    ~ErrorScope()
    {
        xmlSetGenericErrorFunc(nullptr, nullptr);
        xsltSetGenericErrorFunc(nullptr, nullptr);
        t_errors = nullptr;
    }
    QString Reason(const QString& fallback) const
    {
        // The messages carry line breaks; simplified makes one line of them for the log or the
        // clerk.
        const QString t = text.simplified();
        return t.isEmpty() ? fallback : fallback + QStringLiteral(": ") + t;
    }
};

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct StyleFree {
    void operator()(xsltStylesheet* s) const { xsltFreeStylesheet(s); }
};
struct PrefsFree {
    void operator()(xsltSecurityPrefs* p) const { xsltFreeSecurityPrefs(p); }
};
struct ContextFree {
    void operator()(xsltTransformContext* c) const { xsltFreeTransformContext(c); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// A parsed document without a document type declaration, or nullptr with the reason.
Doc ParseSafe(xmlDoc* parsed, const QString& what, const ErrorScope& errors, QString& error)
{
    // Takes ownership at once, so a refused document is freed on each return below. A null pointer
    // means that the parse failed, and its messages are already in errors.
    Doc doc(parsed);
    if (!doc) {
        error = errors.Reason(QStringLiteral("%1 is not well-formed XML").arg(what));
        return nullptr;
    }
    if (doc->intSubset != nullptr || doc->extSubset != nullptr) {
        error = QStringLiteral("%1 declares a document type; such documents are refused").arg(what);
        return nullptr;
    }
    return doc;
}

std::unique_ptr<xsltSecurityPrefs, PrefsFree> LockedPrefs()
{
    std::unique_ptr<xsltSecurityPrefs, PrefsFree> prefs(xsltNewSecurityPrefs());
    for (const xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                            XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid);
    return prefs;
}

} // namespace

namespace
{

using Style = std::unique_ptr<xsltStylesheet, StyleFree>;

// The style sheet of the file, its output forced to UTF-8; nullptr with the reason.
Style LoadImportStyleSheet(const QString& styleSheetFile, const ErrorScope& errors, QString& error)
{
    const QByteArray path = styleSheetFile.toLocal8Bit();
    Doc styleDoc = ParseSafe(xmlReadFile(path.constData(), nullptr, kParseOptions), QStringLiteral("The style sheet"),
                             errors, error);
    if (!styleDoc)
        return nullptr;
    // On success the style sheet takes over the document and frees it with itself; on failure the
    // document stays ours. The release therefore comes only after the null check, as an earlier
    // one would leak and a missing one would free it twice.
    Style style(xsltParseStylesheetDoc(styleDoc.get()));
    if (!style) {
        error = errors.Reason(QStringLiteral("The style sheet is no XSLT style sheet"));
        return nullptr;
    }
    styleDoc.release(); // owned by the style sheet now
    // The encoding string belongs to the style sheet, which frees it with xmlFree, so the
    // replacement has to come from libxml2's allocator too.
    xmlFree(style->encoding);
    style->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));
    return style;
}

// The transform's output document as text into r.
void WriteTransformOutput(xmlDoc* result, xsltStylesheet* style, TTransformResult& r)
{
    xmlChar* text = nullptr;
    int size = 0;
    // An empty result is a success with a null text and size 0, which gives an empty output. Only
    // this function sets ok.
    if (xsltSaveResultToString(&text, &size, result, style) != 0) {
        r.error = QStringLiteral("The transform's output could not be written");
        return;
    }
    r.output = QByteArray(reinterpret_cast<const char*>(text), size);
    xmlFree(text);
    r.ok = true;
}

} // namespace

TTransformResult TransformXml(const QByteArray& xml, const QString& styleSheetFile)
{
    TTransformResult r;
    ErrorScope errors;
    const Style style = LoadImportStyleSheet(styleSheetFile, errors, r.error);
    if (!style)
        return r;
    Doc source = ParseSafe(xmlReadMemory(xml.constData(), int(xml.size()), "dms.xml", nullptr, kParseOptions),
                           QStringLiteral("The DMS document"), errors, r.error);
    if (!source)
        return r;
    const auto prefs = LockedPrefs();
    // The context refers to the style sheet, the source and the preferences. It is declared after
    // them so that it is destroyed before them.
    std::unique_ptr<xsltTransformContext, ContextFree> context(xsltNewTransformContext(style.get(), source.get()));
    if (!context || xsltSetCtxtSecurityPrefs(prefs.get(), context.get()) != 0) {
        r.error = QStringLiteral("The transform could not be prepared");
        return r;
    }
    // Warnings from the two parses must not count against the transform, which fails on any
    // collected text. An xsl:message arrives through the same handler, so a style sheet that emits
    // one fails the transform as well.
    errors.text.clear();
    Doc result(xsltApplyStylesheetUser(style.get(), source.get(), nullptr, nullptr, nullptr, context.get()));
    // Any complaint during the transform (a document refused by the security preferences among them) fails it:
    // a partial output would stage deals with values missing.
    if (!result || context->state != XSLT_STATE_OK || !errors.text.trimmed().isEmpty()) {
        r.error = errors.Reason(QStringLiteral("The transform failed"));
        return r;
    }
    WriteTransformOutput(result.get(), style.get(), r);
    return r;
}

namespace
{

// Where the read of the REGT elements stands: the record being gathered and the child element being read.
struct TRegtScan {
    TRegtPairs pairs;
    // Depth of the open REGT element, or -1 outside one. Its direct children are the nodes at
    // regtDepth + 1.
    int regtDepth = -1;
    QString child, text;

    // One node of the document; a REGT element that ends hands its pairs to onRecord.
    void Take(xmlTextReaderPtr reader, int type, const std::function<void(const TRegtPairs&)>& onRecord)
    {
        const int depth = xmlTextReaderDepth(reader);
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader)));
        const bool regt = name.compare(QLatin1String("REGT"), Qt::CaseInsensitive) == 0;
        // An empty element such as <REGT/> gives no end node, so its start node has to close the
        // record too. It is then handed on with no pairs.
        const bool regtEnd = (type == XML_READER_TYPE_END_ELEMENT ||
                              (type == XML_READER_TYPE_ELEMENT && xmlTextReaderIsEmptyElement(reader))) &&
                             regt;
        // Only the outermost REGT opens a record. One nested inside it is read as an ordinary
        // child or as deeper content, and its end does not match regtDepth.
        if (type == XML_READER_TYPE_ELEMENT && regtDepth < 0 && regt) {
            regtDepth = depth;
            pairs.clear();
        } else if (type == XML_READER_TYPE_ELEMENT && regtDepth >= 0 && depth == regtDepth + 1) {
            // With REGT at depth 1, <Control>12</Control> at depth 2 sets child to Control,
            // gathers 12 and appends the pair at its end node. A child name that occurs twice
            // gives two pairs.
            child = name;
            text.clear();
        } else if ((type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA) && !child.isEmpty()) {
            // Text of deeper elements is added to the direct child that contains them. Nodes of
            // blanks alone have a different node type and are not gathered.
            text += QString::fromUtf8(reinterpret_cast<const char*>(xmlTextReaderConstValue(reader)));
        } else if (type == XML_READER_TYPE_END_ELEMENT && regtDepth >= 0 && depth == regtDepth + 1) {
            if (!text.isEmpty())
                pairs.append({child, text});
            child.clear();
        }
        // Comes after the branches above, so that an empty REGT has been opened before it is
        // closed here.
        if (regtEnd && regtDepth >= 0 && depth == regtDepth) {
            onRecord(pairs);
            regtDepth = -1;
        }
    }
};

} // namespace

bool ReadRegtElements(const QByteArray& xml, const std::function<void(const TRegtPairs&)>& onRecord, QString& error)
{
    // The scope stays open while onRecord runs, so the callback must not call TransformXml or
    // ReadRegtElements itself.
    ErrorScope errors;
    xmlTextReaderPtr reader = xmlReaderForMemory(xml.constData(), int(xml.size()), "regt.xml", nullptr, kParseOptions);
    if (reader == nullptr) {
        error = QStringLiteral("XML Scanner could not initialized ");
        return false;
    }
    TRegtScan scan;
    int rc = 0;
    while ((rc = xmlTextReaderRead(reader)) == 1) {
        const int type = xmlTextReaderNodeType(reader);
        // The declaration precedes the root element, so no record has been handed on when the
        // document is refused here.
        if (type == XML_READER_TYPE_DOCUMENT_TYPE) {
            error = QStringLiteral("The document declares a document type; such documents are refused");
            xmlFreeTextReader(reader);
            return false;
        }
        scan.Take(reader, type, onRecord);
    }
    xmlFreeTextReader(reader);
    // The reader returns 1 per node, 0 at the regular end and a negative value on a fault.
    if (rc != 0) {
        error = errors.Reason(QStringLiteral("The transformed document is not well-formed"));
        return false;
    }
    return true;
}

} // namespace kyx::import
