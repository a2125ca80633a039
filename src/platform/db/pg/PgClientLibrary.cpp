// The database server's client library is not linked into the program: it brings some twenty libraries of its
// own (Kerberos, LDAP, SASL, TLS...) that the loader would map and relocate on every start, while most
// workstations keep their data on this machine and never reach a server. Its functions are defined here instead
// and each one looks up the library's own on its first call, so the library is loaded the first time a
// workstation whose settings name a server connects to it.
//
// The library is loaded through platform/syslib/SystemLibrary, which finds it by its fixed name (its ABI version) in
// the system's library folders; nothing a user or a data file says can choose another file. When it cannot be
// loaded a connection fails as libpq's own failures do: no connection, its status bad, and its error message
// saying why.
//
// The definitions are hidden: outside this program (or a test program) nothing sees them, so the library's calls
// among its own functions can never land here.
#include "platform/syslib/SystemLibrary.h"

#include <cstdio> // libpq-fe.h's own includes stay visible: only its functions are declared hidden below
#include <cstdlib>
#include <cstring>
#include <postgres_ext.h>
#include <string>

#pragma GCC visibility push(hidden)
#include <libpq-fe.h>
#pragma GCC visibility pop

namespace
{

constexpr char kLibraryName[] = "libpq.so.5";

const kyx::SystemLibrary& Library()
{
    static const kyx::SystemLibrary library(kLibraryName);
    return library;
}

// Why the library could not be loaded, worded like libpq's own messages (which end with a line break); empty
// when it is loaded. libpq hands its messages out as char*, which the caller never writes to.
char* LoadError()
{
    static std::string error = Library().Reason().empty()
                                   ? std::string()
                                   : std::string("the database server's client library ") + kLibraryName +
                                         " cannot be loaded: " + Library().Reason() + "\n";
    return error.data();
}

template <typename Function> Function Resolve(const char* name)
{
    return Library().Resolve<Function>(name);
}

} // namespace

// Each function resolves its counterpart once (a function-local static: safe from any thread) and gives the
// value libpq gives for a missing connection or result when the library is not there.
#define KYX_PQ_CALL(Ret, Name, Params, Args, Fallback)                                                                 \
    Ret Name Params                                                                                                    \
    {                                                                                                                  \
        static const auto function = Resolve<decltype(&Name)>(#Name);                                                  \
        return function ? function Args : Fallback;                                                                    \
    }
#define KYX_PQ_VOID(Name, Params, Args)                                                                                \
    void Name Params                                                                                                   \
    {                                                                                                                  \
        static const auto function = Resolve<decltype(&Name)>(#Name);                                                  \
        if (function)                                                                                                  \
            function Args;                                                                                             \
    }

extern "C" {

KYX_PQ_CALL(PGconn*, PQconnectStart, (const char* conninfo), (conninfo), nullptr)
KYX_PQ_CALL(PGconn*, PQconnectStartParams, (const char* const* keywords, const char* const* values, int expand_dbname),
            (keywords, values, expand_dbname), nullptr)
KYX_PQ_CALL(PostgresPollingStatusType, PQconnectPoll, (PGconn * conn), (conn), PGRES_POLLING_FAILED)
KYX_PQ_CALL(PGconn*, PQconnectdb, (const char* conninfo), (conninfo), nullptr)
KYX_PQ_CALL(PGconn*, PQconnectdbParams, (const char* const* keywords, const char* const* values, int expand_dbname),
            (keywords, values, expand_dbname), nullptr)
KYX_PQ_VOID(PQfinish, (PGconn * conn), (conn))
KYX_PQ_CALL(PQconninfoOption*, PQconndefaults, (void), (), nullptr)
KYX_PQ_VOID(PQconninfoFree, (PQconninfoOption * connOptions), (connOptions))
KYX_PQ_CALL(int, PQresetStart, (PGconn * conn), (conn), 0)
KYX_PQ_CALL(PostgresPollingStatusType, PQresetPoll, (PGconn * conn), (conn), PGRES_POLLING_FAILED)
KYX_PQ_VOID(PQreset, (PGconn * conn), (conn))
KYX_PQ_CALL(PGcancel*, PQgetCancel, (PGconn * conn), (conn), nullptr)
KYX_PQ_VOID(PQfreeCancel, (PGcancel * cancel), (cancel))
KYX_PQ_CALL(int, PQcancel, (PGcancel * cancel, char* errbuf, int errbufsize), (cancel, errbuf, errbufsize), 0)
KYX_PQ_CALL(char*, PQdb, (const PGconn* conn), (conn), nullptr)
KYX_PQ_CALL(char*, PQuser, (const PGconn* conn), (conn), nullptr)
KYX_PQ_CALL(char*, PQpass, (const PGconn* conn), (conn), nullptr)
KYX_PQ_CALL(char*, PQhost, (const PGconn* conn), (conn), nullptr)
KYX_PQ_CALL(char*, PQhostaddr, (const PGconn* conn), (conn), nullptr)
KYX_PQ_CALL(char*, PQport, (const PGconn* conn), (conn), nullptr)
KYX_PQ_CALL(ConnStatusType, PQstatus, (const PGconn* conn), (conn), CONNECTION_BAD)
KYX_PQ_CALL(PGTransactionStatusType, PQtransactionStatus, (const PGconn* conn), (conn), PQTRANS_UNKNOWN)
KYX_PQ_CALL(const char*, PQparameterStatus, (const PGconn* conn, const char* paramName), (conn, paramName), nullptr)
KYX_PQ_CALL(int, PQprotocolVersion, (const PGconn* conn), (conn), 0)
KYX_PQ_CALL(int, PQserverVersion, (const PGconn* conn), (conn), 0)
KYX_PQ_CALL(char*, PQerrorMessage, (const PGconn* conn), (conn), LoadError())
KYX_PQ_CALL(int, PQsocket, (const PGconn* conn), (conn), -1)
KYX_PQ_CALL(int, PQbackendPID, (const PGconn* conn), (conn), 0)
KYX_PQ_CALL(PGpipelineStatus, PQpipelineStatus, (const PGconn* conn), (conn), PGpipelineStatus{})
KYX_PQ_CALL(int, PQconnectionNeedsPassword, (const PGconn* conn), (conn), 0)
KYX_PQ_CALL(int, PQconnectionUsedPassword, (const PGconn* conn), (conn), 0)
KYX_PQ_CALL(int, PQclientEncoding, (const PGconn* conn), (conn), 0)
KYX_PQ_CALL(int, PQsetClientEncoding, (PGconn * conn, const char* encoding), (conn, encoding), 0)
KYX_PQ_CALL(PGVerbosity, PQsetErrorVerbosity, (PGconn * conn, PGVerbosity verbosity), (conn, verbosity), PGVerbosity{})
KYX_PQ_CALL(PGContextVisibility, PQsetErrorContextVisibility, (PGconn * conn, PGContextVisibility show_context),
            (conn, show_context), PGContextVisibility{})
KYX_PQ_CALL(PQnoticeReceiver, PQsetNoticeReceiver, (PGconn * conn, PQnoticeReceiver proc, void* arg), (conn, proc, arg),
            PQnoticeReceiver{})
KYX_PQ_CALL(PQnoticeProcessor, PQsetNoticeProcessor, (PGconn * conn, PQnoticeProcessor proc, void* arg),
            (conn, proc, arg), PQnoticeProcessor{})
KYX_PQ_CALL(PGresult*, PQexec, (PGconn * conn, const char* query), (conn, query), nullptr)
KYX_PQ_CALL(PGresult*, PQexecParams,
            (PGconn * conn, const char* command, int nParams, const Oid* paramTypes, const char* const* paramValues,
             const int* paramLengths, const int* paramFormats, int resultFormat),
            (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat), nullptr)
KYX_PQ_CALL(PGresult*, PQprepare,
            (PGconn * conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes),
            (conn, stmtName, query, nParams, paramTypes), nullptr)
KYX_PQ_CALL(PGresult*, PQexecPrepared,
            (PGconn * conn, const char* stmtName, int nParams, const char* const* paramValues, const int* paramLengths,
             const int* paramFormats, int resultFormat),
            (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat), nullptr)
KYX_PQ_CALL(int, PQsendQuery, (PGconn * conn, const char* query), (conn, query), 0)
KYX_PQ_CALL(int, PQsendQueryParams,
            (PGconn * conn, const char* command, int nParams, const Oid* paramTypes, const char* const* paramValues,
             const int* paramLengths, const int* paramFormats, int resultFormat),
            (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat), 0)
KYX_PQ_CALL(int, PQsendPrepare,
            (PGconn * conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes),
            (conn, stmtName, query, nParams, paramTypes), 0)
KYX_PQ_CALL(int, PQsendQueryPrepared,
            (PGconn * conn, const char* stmtName, int nParams, const char* const* paramValues, const int* paramLengths,
             const int* paramFormats, int resultFormat),
            (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat), 0)
KYX_PQ_CALL(int, PQsetSingleRowMode, (PGconn * conn), (conn), 0)
KYX_PQ_CALL(PGresult*, PQgetResult, (PGconn * conn), (conn), nullptr)
KYX_PQ_CALL(int, PQisBusy, (PGconn * conn), (conn), 0)
KYX_PQ_CALL(int, PQconsumeInput, (PGconn * conn), (conn), 0)
KYX_PQ_CALL(int, PQenterPipelineMode, (PGconn * conn), (conn), 0)
KYX_PQ_CALL(int, PQexitPipelineMode, (PGconn * conn), (conn), 0)
KYX_PQ_CALL(int, PQpipelineSync, (PGconn * conn), (conn), 0)
KYX_PQ_CALL(int, PQsendFlushRequest, (PGconn * conn), (conn), 0)
KYX_PQ_CALL(PGnotify*, PQnotifies, (PGconn * conn), (conn), nullptr)
KYX_PQ_CALL(int, PQputCopyData, (PGconn * conn, const char* buffer, int nbytes), (conn, buffer, nbytes), 0)
KYX_PQ_CALL(int, PQputCopyEnd, (PGconn * conn, const char* errormsg), (conn, errormsg), 0)
KYX_PQ_CALL(int, PQgetCopyData, (PGconn * conn, char** buffer, int async), (conn, buffer, async), 0)
KYX_PQ_CALL(int, PQsetnonblocking, (PGconn * conn, int arg), (conn, arg), 0)
KYX_PQ_CALL(int, PQisnonblocking, (const PGconn* conn), (conn), 0)
KYX_PQ_CALL(PGPing, PQping, (const char* conninfo), (conninfo), PQPING_NO_ATTEMPT)
KYX_PQ_CALL(PGPing, PQpingParams, (const char* const* keywords, const char* const* values, int expand_dbname),
            (keywords, values, expand_dbname), PQPING_NO_ATTEMPT)
KYX_PQ_CALL(int, PQflush, (PGconn * conn), (conn), 0)
KYX_PQ_CALL(ExecStatusType, PQresultStatus, (const PGresult* res), (res), PGRES_FATAL_ERROR)
KYX_PQ_CALL(char*, PQresStatus, (ExecStatusType status), (status), nullptr)
KYX_PQ_CALL(char*, PQresultErrorMessage, (const PGresult* res), (res), LoadError())
KYX_PQ_CALL(char*, PQresultErrorField, (const PGresult* res, int fieldcode), (res, fieldcode), nullptr)
KYX_PQ_CALL(int, PQntuples, (const PGresult* res), (res), 0)
KYX_PQ_CALL(int, PQnfields, (const PGresult* res), (res), 0)
KYX_PQ_CALL(char*, PQfname, (const PGresult* res, int field_num), (res, field_num), nullptr)
KYX_PQ_CALL(int, PQfnumber, (const PGresult* res, const char* field_name), (res, field_name), -1)
KYX_PQ_CALL(int, PQbinaryTuples, (const PGresult* res), (res), 0)
KYX_PQ_CALL(Oid, PQftable, (const PGresult* res, int field_num), (res, field_num), Oid{})
KYX_PQ_CALL(int, PQftablecol, (const PGresult* res, int field_num), (res, field_num), 0)
KYX_PQ_CALL(int, PQfformat, (const PGresult* res, int field_num), (res, field_num), 0)
KYX_PQ_CALL(Oid, PQftype, (const PGresult* res, int field_num), (res, field_num), Oid{})
KYX_PQ_CALL(int, PQfsize, (const PGresult* res, int field_num), (res, field_num), 0)
KYX_PQ_CALL(int, PQfmod, (const PGresult* res, int field_num), (res, field_num), 0)
KYX_PQ_CALL(char*, PQcmdStatus, (PGresult * res), (res), nullptr)
KYX_PQ_CALL(char*, PQoidStatus, (const PGresult* res), (res), nullptr)
KYX_PQ_CALL(Oid, PQoidValue, (const PGresult* res), (res), Oid{})
KYX_PQ_CALL(char*, PQcmdTuples, (PGresult * res), (res), nullptr)
KYX_PQ_CALL(char*, PQgetvalue, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num), nullptr)
KYX_PQ_CALL(int, PQgetlength, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num), 0)
KYX_PQ_CALL(int, PQgetisnull, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num), 0)
KYX_PQ_CALL(int, PQnparams, (const PGresult* res), (res), 0)
KYX_PQ_CALL(Oid, PQparamtype, (const PGresult* res, int param_num), (res, param_num), Oid{})
KYX_PQ_CALL(PGresult*, PQdescribePrepared, (PGconn * conn, const char* stmt), (conn, stmt), nullptr)
KYX_PQ_CALL(PGresult*, PQdescribePortal, (PGconn * conn, const char* portal), (conn, portal), nullptr)
KYX_PQ_CALL(int, PQsendDescribePrepared, (PGconn * conn, const char* stmt), (conn, stmt), 0)
KYX_PQ_CALL(int, PQsendDescribePortal, (PGconn * conn, const char* portal), (conn, portal), 0)
KYX_PQ_VOID(PQclear, (PGresult * res), (res))
KYX_PQ_CALL(PGresult*, PQcopyResult, (const PGresult* src, int flags), (src, flags), nullptr)
KYX_PQ_CALL(size_t, PQescapeStringConn, (PGconn * conn, char* to, const char* from, size_t length, int* error),
            (conn, to, from, length, error), size_t{})
KYX_PQ_CALL(char*, PQescapeLiteral, (PGconn * conn, const char* str, size_t len), (conn, str, len), nullptr)
KYX_PQ_CALL(char*, PQescapeIdentifier, (PGconn * conn, const char* str, size_t len), (conn, str, len), nullptr)
KYX_PQ_CALL(unsigned char*, PQescapeByteaConn,
            (PGconn * conn, const unsigned char* from, size_t from_length, size_t* to_length),
            (conn, from, from_length, to_length), nullptr)
KYX_PQ_CALL(unsigned char*, PQunescapeBytea, (const unsigned char* strtext, size_t* retbuflen), (strtext, retbuflen),
            nullptr)

// The error text of a failed parse is the caller's to free with PQfreemem, which frees what the library did not
// allocate with free() as libpq itself does.
PQconninfoOption* PQconninfoParse(const char* conninfo, char** errmsg)
{
    static const auto function = Resolve<decltype(&PQconninfoParse)>("PQconninfoParse");
    if (function)
        return function(conninfo, errmsg);
    if (errmsg)
        *errmsg = strdup(LoadError());
    return nullptr;
}

char* PQresultVerboseErrorMessage(const PGresult* res, PGVerbosity verbosity, PGContextVisibility show_context)
{
    static const auto function = Resolve<decltype(&PQresultVerboseErrorMessage)>("PQresultVerboseErrorMessage");
    return function ? function(res, verbosity, show_context) : strdup(LoadError());
}

void PQfreemem(void* ptr)
{
    static const auto function = Resolve<decltype(&PQfreemem)>("PQfreemem");
    if (function)
        function(ptr);
    else
        free(ptr);
}

} // extern "C"
