// The network module: HTTP and HTTPS through Qt Network, in a shared library of its own that the program loads on
// its first web-service call (see HttpPost.h). Only its entry point is visible outside it.
#include "platform/pelkrin/HttpPost.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

extern "C" __attribute__((visibility("default"))) void kyx_http_post_v1(const kyx::HttpPostRequest& request,
                                                                         kyx::HttpPostReply& answer)
{
    QNetworkAccessManager manager;
    const kyx::HttpProxy& proxy = request.proxy;
    if (!proxy.host.isEmpty())
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host, proxy.port, proxy.user, proxy.password));
    else
        manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest post(request.url);
    for (const auto& [name, value] : request.headers)
        post.setRawHeader(name, value);
    post.setTransferTimeout(request.timeoutMs);
    QNetworkReply* reply = manager.post(post, request.body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(request.timeoutMs, &loop, [reply] { reply->abort(); });
    if (!reply->isFinished())
        loop.exec();
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->isOpen() ? reply->readAll() : QByteArray();
    if (reply->error() != QNetworkReply::NoError) {
        answer.failed = true;
        answer.timedOut = reply->error() == QNetworkReply::OperationCanceledError;
        answer.error = reply->errorString();
    }
    reply->deleteLater();
}
