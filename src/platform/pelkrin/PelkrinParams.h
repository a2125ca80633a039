/*
 * Describes the data of each web call as a record that can walk its own fields. visitFields()
 * hands a visitor the wire name, the member itself and its direction, starting with the shared
 * head; the same walk therefore serves to build a request and to store an answer, and the visitor
 * decides by direction what to do. The order of the visitor calls is the order of the form fields.
 * A member that is not named in the walk is neither sent nor filled, so a new field needs both a
 * declaration and a visitor call.
 */
#pragma once
// The parameter records of the web-service library's six calls. Each record's fields, in the order declared
// here, are the contract: the library sends the request fields and writes the answer fields back into the same
// record. visitFields() names every field once, in that order, with its direction.
#include <QString>
#include <QStringList>

namespace kyx
{

// FormWriter acts on In and InOut, AnswerReader on Out and InOut, and neither acts on Local. An
// answer that carries a value for an In or Local field therefore cannot change it.
enum class WebFieldDir {
    In,    // sent to the service
    Out,   // written from the answer
    InOut, // both
    Local, // used by the library itself, never sent (proxy settings, file names)
};

// The eight proxy and region fields every record begins with.
struct TWebHead {
    // The switches and the port are text too. webFormRequest() reads the proxy members straight
    // from this base: it compares FUseProxyServer with "1" and converts FProxyPort to a number.
    QString FTestRegion, FShowXML, FUseProxyServer, FProxyServer, FProxyPort, FProxyByPass, FProxyUserName,
        FProxyPassword;

    // Each record calls this first, so FTestRegion and FShowXML open every form. A named parameter
    // is an lvalue even when declared V&&, so one visitor object passes through the head and then
    // the record's own fields.
    template <class V> void visitHead(V&& v)
    {
        v("FTestRegion", FTestRegion, WebFieldDir::In);
        v("FShowXML", FShowXML, WebFieldDir::In);
        // Local from here on: these settings describe the way to the service and reach the HTTP
        // request as its proxy, not the body.
        v("FUseProxyServer", FUseProxyServer, WebFieldDir::Local);
        v("FProxyServer", FProxyServer, WebFieldDir::Local);
        v("FProxyPort", FProxyPort, WebFieldDir::Local);
        v("FProxyByPass", FProxyByPass, WebFieldDir::Local);
        v("FProxyUserName", FProxyUserName, WebFieldDir::Local);
        v("FProxyPassword", FProxyPassword, WebFieldDir::Local);
    }
};

// The vehicle title history report (NMVTIS).
struct TNMVTISParams : TWebHead {
    QString FJurisdiction, FCMF, FCompName, FUserId, FHardwareId, FVantrelToken, FVantrelTicket, FVersion, FVIN,
        FJSIFormat, FTitleBrandFormat, FReportFormat, FOverride, FBatchNumber, FRequestedBy, FIPAddress,
        FPortNumber, FConsentSiteURL, FStatus, FMessage_;
    // Stays false when the answer does not carry it. It is the service's own value, apart from
    // WebCallResult::ok, which tells whether the exchange worked.
    bool FResult = false;
    // Visited as Local, so the caller's number is neither sent nor overwritten.
    int FRequestId = 0;

    template <class V> void visitFields(V&& v)
    {
        visitHead(v);
        using D = WebFieldDir;
        // The comma operator runs its operands from left to right, so several calls in one
        // statement keep the order of the form. The quoted names are what travels: renaming a
        // member is harmless, but changing its string changes the request or loses the answer
        // value.
        v("FJurisdiction", FJurisdiction, D::In), v("FCMF", FCMF, D::In), v("FCompName", FCompName, D::In);
        v("FUserId", FUserId, D::In), v("FHardwareId", FHardwareId, D::In);
        v("FVantrelToken", FVantrelToken, D::In), v("FVantrelTicket", FVantrelTicket, D::In);
        v("FVersion", FVersion, D::In), v("FVIN", FVIN, D::In), v("FJSIFormat", FJSIFormat, D::In);
        v("FTitleBrandFormat", FTitleBrandFormat, D::In), v("FReportFormat", FReportFormat, D::In);
        v("FOverride", FOverride, D::In), v("FBatchNumber", FBatchNumber, D::In);
        v("FRequestedBy", FRequestedBy, D::In), v("FIPAddress", FIPAddress, D::In);
        v("FPortNumber", FPortNumber, D::In), v("FConsentSiteURL", FConsentSiteURL, D::Out);
        // FStatus goes both ways in this record; in the others it is either Local or Out.
        v("FStatus", FStatus, D::InOut), v("FMessage_", FMessage_, D::Out), v("FResult", FResult, D::Out);
        v("FRequestId", FRequestId, D::Local);
    }
};

// VIN decoding.
struct TVinParams : TWebHead {
    // Figures such as FDoors and FCylinders are kept as text: a JSON number 4 is stored as "4",
    // and a value that is no number is kept as it came.
    QString FUserId, FCMF, FPassword, FVantrelTicket, FVantrelToken, FStatus, FLogEvent, FVehicleType, FVIN, FMake,
        FModel, FSeries, FSeriesName, FModelYear, FBody, FDoors, FFuel, FCylinders, FDisplacement, FBaseWeight,
        FBaseListPrice, FGVW, FWheels, FTonRating, FCID, FElapsedTime, FTicketStatus, FTicketErrorMessage, FVINError,
        FVINErrorMessage, FVINVersion, FAppRootKey, FJurisdiction, FVersion, FMessage_;
    bool FResult = false;

    template <class V> void visitFields(V&& v)
    {
        visitHead(v);
        using D = WebFieldDir;
        v("FUserId", FUserId, D::In), v("FCMF", FCMF, D::In), v("FPassword", FPassword, D::In);
        v("FVantrelTicket", FVantrelTicket, D::In), v("FVantrelToken", FVantrelToken, D::In);
        // As a Local field, FStatus keeps whatever the caller put there, even when the answer has
        // a value of that name.
        v("FStatus", FStatus, D::Local), v("FLogEvent", FLogEvent, D::In), v("FVehicleType", FVehicleType, D::Out);
        // The VIN is sent and then replaced by the one in the answer; when the answer has none,
        // the VIN that was sent stays.
        v("FVIN", FVIN, D::InOut), v("FMake", FMake, D::Out), v("FModel", FModel, D::Out);
        v("FSeries", FSeries, D::Out), v("FSeriesName", FSeriesName, D::Out), v("FModelYear", FModelYear, D::Out);
        v("FBody", FBody, D::Out), v("FDoors", FDoors, D::Out), v("FFuel", FFuel, D::Out);
        v("FCylinders", FCylinders, D::Out), v("FDisplacement", FDisplacement, D::Out);
        v("FBaseWeight", FBaseWeight, D::Out), v("FBaseListPrice", FBaseListPrice, D::Out);
        v("FGVW", FGVW, D::Out), v("FWheels", FWheels, D::Out), v("FTonRating", FTonRating, D::Out);
        v("FCID", FCID, D::Out), v("FElapsedTime", FElapsedTime, D::Out), v("FTicketStatus", FTicketStatus, D::Out);
        v("FTicketErrorMessage", FTicketErrorMessage, D::Out), v("FVINError", FVINError, D::Out);
        v("FVINErrorMessage", FVINErrorMessage, D::Out), v("FVINVersion", FVINVersion, D::Out);
        // The Out fields before these leave no gap in the form: FAppRootKey follows FVIN directly,
        // then FJurisdiction and FVersion.
        v("FAppRootKey", FAppRootKey, D::In), v("FJurisdiction", FJurisdiction, D::In);
        v("FVersion", FVersion, D::In), v("FMessage_", FMessage_, D::Out), v("FResult", FResult, D::Out);
    }
};

// Journal-entry posting from a request XML file into a response XML file.
struct TJEXParams : TWebHead {
    QString FJurisdiction, FStateCode, FUserId, FVersion, FCMF, FPassword, FAppRootKey, FVantrelTicket,
        FVantrelToken, FStatus, FLogEvent, FXMLPathNameRequest, FXMLPathNameResponse, FMessages;
    bool FResult = false;

    template <class V> void visitFields(V&& v)
    {
        visitHead(v);
        using D = WebFieldDir;
        v("FJurisdiction", FJurisdiction, D::In), v("FStateCode", FStateCode, D::In), v("FUserId", FUserId, D::In);
        v("FVersion", FVersion, D::In), v("FCMF", FCMF, D::In), v("FPassword", FPassword, D::In);
        v("FAppRootKey", FAppRootKey, D::In), v("FVantrelTicket", FVantrelTicket, D::In);
        v("FVantrelToken", FVantrelToken, D::In), v("FStatus", FStatus, D::Local), v("FLogEvent", FLogEvent, D::In);
        // Both paths belong to this machine. JEXPostRnR() opens the first to get the request text
        // and saves the answer's response.xml under the second, so both must be set before the
        // call.
        v("FXMLPathNameRequest", FXMLPathNameRequest, D::Local);
        v("FXMLPathNameResponse", FXMLPathNameResponse, D::Local);
        v("FMessages", FMessages, D::Out), v("FResult", FResult, D::Out);
    }
};

// Import of dealer-system deals by deal ids or stock numbers.
struct TDUQParams : TWebHead {
    QString FJurisdiction, FStateCode, FUserId, FVersion, FCMF, FPassword, FAppRootKey, FVantrelTicket,
        FVantrelToken, FStatus, FLogEvent, FDMS, FEnterpriseID, FStoreId, FCMFNum, FdealIdsOrStockNumbers,
        FDealIdType, FJobID, FCustomerType, FIsAsync, FMessages;
    bool FResult = false;
    // visitFields() does not name these two lists, so an exchange leaves them as they are. The
    // visitors of the library take QString, bool and int members; visiting a list would need a
    // further overload in each.
    QStringList FResultList, FDealExceptionList;

    template <class V> void visitFields(V&& v)
    {
        visitHead(v);
        using D = WebFieldDir;
        v("FJurisdiction", FJurisdiction, D::In), v("FStateCode", FStateCode, D::In), v("FUserId", FUserId, D::In);
        v("FVersion", FVersion, D::In), v("FCMF", FCMF, D::In), v("FPassword", FPassword, D::In);
        v("FAppRootKey", FAppRootKey, D::In), v("FVantrelTicket", FVantrelTicket, D::In);
        v("FVantrelToken", FVantrelToken, D::In), v("FStatus", FStatus, D::Local), v("FLogEvent", FLogEvent, D::In);
        v("FDMS", FDMS, D::In), v("FEnterpriseID", FEnterpriseID, D::In), v("FStoreId", FStoreId, D::In);
        // The lower-case d after the F is part of the wire name. Names are sent exactly as quoted
        // here, so the spelling has to stay.
        v("FCMFNum", FCMFNum, D::In), v("FdealIdsOrStockNumbers", FdealIdsOrStockNumbers, D::In);
        v("FDealIdType", FDealIdType, D::In), v("FJobID", FJobID, D::In), v("FCustomerType", FCustomerType, D::In);
        // FIsAsync is a text and travels as the caller set it, while FResult is a bool and is
        // converted on arrival.
        v("FIsAsync", FIsAsync, D::In), v("FMessages", FMessages, D::Out), v("FResult", FResult, D::Out);
    }
};

// Single sign-on to, and deals sent to, the Jof deal and title service.
struct TJOFParams : TWebHead {
    // FJOFUserId and FJofUserName are separate fields whose prefixes differ only in case, and the
    // answer is looked up by exact name. Take care to keep the two spellings apart.
    QString FJurisdiction, FStateCode, FUserId, FVersion, FCMF, FPassword, FAppRootKey, FVantrelTicket,
        FVantrelToken, FcommVersion, FVIN, FCustomerType, FDMS, FStoreId, FTransactionFields, FEnterpriseId,
        FErrorMessage, FOutputQueueGid, FJOFUserId, FUrl, FReturnUnchangedDeals, FImportJobGid, FDealerId,
        FExceptionMessages, FMessages, FStatus, FJofCustomerName, FJofUserName, FJofPassword;
    // The first two are filled from the answer, independently of each other. FDirectJOF is the
    // opposite case: a request field, sent as "True" or "False".
    bool FIsSuccessful = false, FResult = false, FDirectJOF = false;

    template <class V> void visitFields(V&& v)
    {
        visitHead(v);
        using D = WebFieldDir;
        v("FJurisdiction", FJurisdiction, D::In), v("FStateCode", FStateCode, D::In), v("FUserId", FUserId, D::In);
        v("FVersion", FVersion, D::In), v("FCMF", FCMF, D::In), v("FPassword", FPassword, D::In);
        v("FAppRootKey", FAppRootKey, D::In), v("FVantrelTicket", FVantrelTicket, D::In);
        v("FVantrelToken", FVantrelToken, D::In), v("FcommVersion", FcommVersion, D::In), v("FVIN", FVIN, D::In);
        v("FCustomerType", FCustomerType, D::In), v("FDMS", FDMS, D::In), v("FStoreId", FStoreId, D::In);
        v("FTransactionFields", FTransactionFields, D::In), v("FEnterpriseId", FEnterpriseId, D::In);
        v("FErrorMessage", FErrorMessage, D::Out), v("FOutputQueueGid", FOutputQueueGid, D::In);
        v("FJOFUserId", FJOFUserId, D::In), v("FUrl", FUrl, D::Out);
        v("FReturnUnchangedDeals", FReturnUnchangedDeals, D::In), v("FImportJobGid", FImportJobGid, D::In);
        v("FDealerId", FDealerId, D::In), v("FExceptionMessages", FExceptionMessages, D::Out);
        // Out in this record: a status set before the call is not sent, and it remains only if the
        // answer brings none.
        v("FMessages", FMessages, D::Out), v("FStatus", FStatus, D::Out);
        v("FJofCustomerName", FJofCustomerName, D::In), v("FJofUserName", FJofUserName, D::In);
        v("FJofPassword", FJofPassword, D::In), v("FIsSuccessful", FIsSuccessful, D::Out);
        v("FResult", FResult, D::Out), v("FDirectJOF", FDirectJOF, D::In);
    }
};

// "1" for True, "0" for False: how the records carry switches.
inline QString ConvertBooleanToWSParam(bool value)
{
    // Bool members go out as "True" and "False" instead; this form is for the text members.
    // FUseProxyServer needs it, since the proxy is used only when that text equals "1".
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace kyx
