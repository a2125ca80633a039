#pragma once
// Reads a spreadsheet back the way a spreadsheet program does: the workbook is opened as a zip archive (libzip)
// and its first sheet's XML parsed (libxml2); each cell's text comes from the shared strings, an inline string or
// its value. Tests compare what the clerk would see in the cells, not bytes of the file. Link PkgConfig::LIBZIP and
// PkgConfig::LIBXML2.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <optional>

namespace xlsxtest
{

inline std::optional<QByteArray> ZipEntry(const QString& zipFile, const char* entry)
{
    int error = 0;
    zip_t* archive = zip_open(zipFile.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (archive == nullptr)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    if (zip_file_t* file = zip_fopen(archive, entry, 0)) {
        bytes = QByteArray();
        char buffer[4096];
        zip_int64_t n = 0;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
            bytes->append(buffer, int(n));
        zip_fclose(file);
    }
    zip_close(archive);
    return bytes;
}

inline bool Named(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

inline QString TextOf(const xmlNode* node)
{
    xmlChar* text = xmlNodeGetContent(node);
    const QString result = QString::fromUtf8(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return result;
}

inline QString Attribute(const xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    const QString result = value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QString();
    xmlFree(value);
    return result;
}

template <class F> void Walk(const xmlNode* node, const F& f)
{
    for (; node != nullptr; node = node->next) {
        f(node);
        Walk(node->children, f);
    }
}

inline xmlDoc* Parse(const QByteArray& xml)
{
    return xmlReadMemory(xml.constData(), int(xml.size()), "sheet.xml", nullptr, XML_PARSE_NONET);
}

// Every cell of the first sheet, row by row, as "A1=text"; nothing when the file is no workbook.
inline std::optional<QStringList> Cells(const QString& file)
{
    const std::optional<QByteArray> sheet = ZipEntry(file, "xl/worksheets/sheet1.xml");
    if (!sheet)
        return std::nullopt;
    QStringList shared;
    if (const std::optional<QByteArray> strings = ZipEntry(file, "xl/sharedStrings.xml"))
        if (xmlDoc* doc = Parse(*strings)) {
            Walk(xmlDocGetRootElement(doc), [&](const xmlNode* n) {
                if (Named(n, "si"))
                    shared << TextOf(n);
            });
            xmlFreeDoc(doc);
        }
    xmlDoc* doc = Parse(*sheet);
    if (doc == nullptr)
        return std::nullopt;
    QStringList cells;
    Walk(xmlDocGetRootElement(doc), [&](const xmlNode* n) {
        if (!Named(n, "c"))
            return;
        const QString type = Attribute(n, "t");
        QString text;
        for (const xmlNode* child = n->children; child != nullptr; child = child->next) {
            if (type == QLatin1String("s") && Named(child, "v"))
                text = shared.value(TextOf(child).toInt());
            else if (Named(child, "v") || Named(child, "is"))
                text = TextOf(child);
        }
        cells << Attribute(n, "r") + QLatin1Char('=') + text;
    });
    xmlFreeDoc(doc);
    return cells;
}

// A cell as a spreadsheet program reads it: a number with the format it is shown in, or a text.
struct TypedCell {
    QString ref;
    bool number = false;
    QString value;  // the number as stored, or the text
    QString format; // the number format ("$#,##0.00"), empty for "General" and for texts
};

// The format texts of the cell styles (xl/styles.xml): style index to format, the built-in formats by their ids.
inline QStringList StyleFormats(const QString& file)
{
    QMap<QString, QString> formats{{QStringLiteral("1"), QStringLiteral("0")},
                                   {QStringLiteral("2"), QStringLiteral("0.00")},
                                   {QStringLiteral("3"), QStringLiteral("#,##0")},
                                   {QStringLiteral("4"), QStringLiteral("#,##0.00")}};
    QStringList styles;
    const std::optional<QByteArray> xml = ZipEntry(file, "xl/styles.xml");
    xmlDoc* doc = xml ? Parse(*xml) : nullptr;
    if (doc == nullptr)
        return styles;
    Walk(xmlDocGetRootElement(doc), [&](const xmlNode* n) {
        if (Named(n, "numFmt"))
            formats.insert(Attribute(n, "numFmtId"), Attribute(n, "formatCode"));
        else if (Named(n, "xf") && n->parent && Named(n->parent, "cellXfs"))
            styles << Attribute(n, "numFmtId");
    });
    xmlFreeDoc(doc);
    for (QString& style : styles)
        style = formats.value(style);
    return styles;
}

// Every cell of the first sheet with its type and format; nothing when the file is no workbook.
inline std::optional<QList<TypedCell>> TypedCells(const QString& file)
{
    const std::optional<QStringList> texts = Cells(file);
    const std::optional<QByteArray> sheet = ZipEntry(file, "xl/worksheets/sheet1.xml");
    xmlDoc* doc = texts && sheet ? Parse(*sheet) : nullptr;
    if (doc == nullptr)
        return std::nullopt;
    const QStringList styles = StyleFormats(file);
    QList<TypedCell> cells;
    Walk(xmlDocGetRootElement(doc), [&](const xmlNode* n) {
        if (!Named(n, "c"))
            return;
        TypedCell cell;
        cell.ref = Attribute(n, "r");
        const QString type = Attribute(n, "t");
        cell.number = type.isEmpty() || type == QLatin1String("n");
        cell.value = texts->value(int(cells.size())).section(QLatin1Char('='), 1);
        if (cell.number)
            cell.format = styles.value(Attribute(n, "s").toInt());
        cells << cell;
    });
    xmlFreeDoc(doc);
    return cells;
}

} // namespace xlsxtest
