// The XML library is loaded by the first XML read (a DMS import through a map file, a web service's answer), not by
// every start. Its functions the program calls are defined here, and its `xmlFree`, which the library gives as a
// variable: the program's own variable calls the library's when it is first used.
#include "platform/lazylibs/LazyForward.h"

#pragma GCC visibility push(hidden)
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlstring.h>
#pragma GCC visibility pop

namespace
{
const kyx::SystemLibrary& Library()
{
    static const kyx::SystemLibrary library("libxml2.so.2");
    return library;
}

void FreeThroughLibrary(void* memory)
{
    static const auto libraryFree = Library().Resolve<xmlFreeFunc*>("xmlFree");
    if (libraryFree != nullptr && *libraryFree != nullptr)
        (*libraryFree)(memory);
}
} // namespace
#define KYX_LAZY_LIBRARY Library

extern "C" {

xmlFreeFunc xmlFree = FreeThroughLibrary;

KYX_LAZY_FUNCTION(xmlNodePtr, xmlDocGetRootElement, (const xmlDoc* doc), (doc), nullptr)
KYX_LAZY_PROCEDURE(xmlFreeDoc, (xmlDocPtr doc), (doc))
KYX_LAZY_PROCEDURE(xmlFreeTextReader, (xmlTextReaderPtr reader), (reader))
KYX_LAZY_FUNCTION(xmlChar*, xmlNodeGetContent, (const xmlNode* node), (node), nullptr)
KYX_LAZY_FUNCTION(xmlDocPtr, xmlReadFile, (const char* url, const char* encoding, int options), (url, encoding, options),
                  nullptr)
KYX_LAZY_FUNCTION(xmlDocPtr, xmlReadMemory,
                  (const char* buffer, int size, const char* url, const char* encoding, int options),
                  (buffer, size, url, encoding, options), nullptr)
KYX_LAZY_FUNCTION(xmlTextReaderPtr, xmlReaderForMemory,
                  (const char* buffer, int size, const char* url, const char* encoding, int options),
                  (buffer, size, url, encoding, options), nullptr)
KYX_LAZY_PROCEDURE(xmlSetGenericErrorFunc, (void* context, xmlGenericErrorFunc handler), (context, handler))
KYX_LAZY_FUNCTION(xmlChar*, xmlStrdup, (const xmlChar* text), (text), nullptr)
KYX_LAZY_FUNCTION(const xmlChar*, xmlTextReaderConstLocalName, (xmlTextReaderPtr reader), (reader), nullptr)
KYX_LAZY_FUNCTION(const xmlChar*, xmlTextReaderConstValue, (xmlTextReaderPtr reader), (reader), nullptr)
KYX_LAZY_FUNCTION(int, xmlTextReaderDepth, (xmlTextReaderPtr reader), (reader), -1)
KYX_LAZY_FUNCTION(int, xmlTextReaderIsEmptyElement, (xmlTextReaderPtr reader), (reader), -1)
KYX_LAZY_FUNCTION(int, xmlTextReaderMoveToElement, (xmlTextReaderPtr reader), (reader), -1)
KYX_LAZY_FUNCTION(int, xmlTextReaderMoveToNextAttribute, (xmlTextReaderPtr reader), (reader), -1)
KYX_LAZY_FUNCTION(int, xmlTextReaderNodeType, (xmlTextReaderPtr reader), (reader), -1)
KYX_LAZY_FUNCTION(int, xmlTextReaderRead, (xmlTextReaderPtr reader), (reader), -1)

} // extern "C"
