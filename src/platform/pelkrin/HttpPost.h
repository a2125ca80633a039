#pragma once
// One HTTP or HTTPS POST, made by the network module: a shared library beside the program that holds Qt's socket
// and TLS code, loaded the first time a web service is called. Most starts never call one, and the program itself
// links no socket library, so they do not pay for loading it.
//
// A missing or unusable module is an exchange that fails with the reason; nothing else of the program notices.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace kyx
{

// An HTTP proxy to go through; no host: straight to the service.
struct HttpProxy {
    QString host;
    quint16 port = 0;
    QString user;
    QString password;
};

struct HttpPostRequest {
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers; // name, value
    QByteArray body;
    HttpProxy proxy;
    int timeoutMs = 30000; // the whole exchange
};

struct HttpPostReply {
    int status = 0;        // the HTTP status; 0 when no answer came
    QByteArray body;       // what came, also with a status other than 200
    bool failed = false;   // the transfer failed (a status may still have come)
    bool timedOut = false; // it failed because the time was up
    QString error;         // the transfer's failure as the network layer words it
};

// Posts the request and waits for the whole answer on the calling thread (never the GUI thread: it waits).
HttpPostReply HttpPost(const HttpPostRequest& request);

// The module's one entry point. Its name carries the version of the two structures above: a module of another
// build, whose structures differ, is not found and so never called.
using HttpPostEntry = void (*)(const HttpPostRequest& request, HttpPostReply& reply);
inline constexpr char kHttpPostEntryName[] = "kyx_http_post_v1";
inline constexpr char kNetModuleFileName[] = "libkyx_qtnet.so";

// The entry of the module at path, or nullptr with the reason (a sentence) in problem. For HttpPost and its tests.
HttpPostEntry LoadHttpPostEntry(const QString& path, QString& problem);

} // namespace kyx
