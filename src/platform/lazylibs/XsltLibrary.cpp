// The style-sheet library is loaded by the first DMS import that applies a dealer's style sheet, not by every
// start (it brings the XML library with it). Its functions the program calls are defined here.
#include "platform/lazylibs/LazyForward.h"

#pragma GCC visibility push(hidden)
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#pragma GCC visibility pop

namespace
{
const kyx::SystemLibrary& Library()
{
    static const kyx::SystemLibrary library("libxslt.so.1");
    return library;
}
} // namespace
#define KYX_LAZY_LIBRARY Library

extern "C" {

KYX_LAZY_FUNCTION(xmlDocPtr, xsltApplyStylesheetUser,
                  (xsltStylesheetPtr style, xmlDocPtr doc, const char** params, const char* output, FILE* profile,
                   xsltTransformContextPtr context),
                  (style, doc, params, output, profile, context), nullptr)
KYX_LAZY_PROCEDURE(xsltFreeSecurityPrefs, (xsltSecurityPrefsPtr prefs), (prefs))
KYX_LAZY_PROCEDURE(xsltFreeStylesheet, (xsltStylesheetPtr style), (style))
KYX_LAZY_PROCEDURE(xsltFreeTransformContext, (xsltTransformContextPtr context), (context))
KYX_LAZY_FUNCTION(xsltSecurityPrefsPtr, xsltNewSecurityPrefs, (void), (), nullptr)
KYX_LAZY_FUNCTION(xsltTransformContextPtr, xsltNewTransformContext, (xsltStylesheetPtr style, xmlDocPtr doc),
                  (style, doc), nullptr)
KYX_LAZY_FUNCTION(xsltStylesheetPtr, xsltParseStylesheetDoc, (xmlDocPtr doc), (doc), nullptr)
KYX_LAZY_FUNCTION(int, xsltSaveResultToString,
                  (xmlChar * *text, int* length, xmlDocPtr result, xsltStylesheetPtr style),
                  (text, length, result, style), -1)
// Given to the library as the check that forbids: without the library nothing runs, so forbidding is the answer.
KYX_LAZY_FUNCTION(int, xsltSecurityForbid,
                  (xsltSecurityPrefsPtr prefs, xsltTransformContextPtr context, const char* value),
                  (prefs, context, value), 0)
KYX_LAZY_FUNCTION(int, xsltSetCtxtSecurityPrefs, (xsltSecurityPrefsPtr prefs, xsltTransformContextPtr context),
                  (prefs, context), -1)
KYX_LAZY_PROCEDURE(xsltSetGenericErrorFunc, (void* context, xmlGenericErrorFunc handler), (context, handler))
KYX_LAZY_FUNCTION(int, xsltSetSecurityPrefs,
                  (xsltSecurityPrefsPtr prefs, xsltSecurityOption option, xsltSecurityCheck check),
                  (prefs, option, check), -1)

} // extern "C"
