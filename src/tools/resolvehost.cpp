/*
 * Resolves the host named by typed text without blocking and reports the outcome as the engine's
 * network error numbers. hostToResolve picks the host, resolveHostOf starts QHostInfo's lookup,
 * and netErrorOf turns the lookup's result into a number before done runs.
 */
#include "resolvehost.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QMetaObject>
#include <QUrl>

namespace {

// The system resolver gives a verdict on the name (not found) or fails itself.
int netErrorOf(const QHostInfo &info)
{
    switch (info.error()) {
    case QHostInfo::NoError:
        // An answer with no error but no address counts as not resolved.
        return info.addresses().isEmpty() ? netErrNameNotResolved : netOk;
    case QHostInfo::HostNotFound:
        return netErrNameNotResolved;
    case QHostInfo::UnknownError:
        break;
    }
    return netErrNameResolutionFailed;
}

} // namespace

QString hostToResolve(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.host().isEmpty())
        return url.host();
    // Text without a scheme is read as a web address. A local path becomes a file URL, and that
    // gives no host to resolve.
    const QUrl guessed = QUrl::fromUserInput(address.trimmed());
    return guessed.scheme() == QLatin1String("file") ? QString() : guessed.host();
}

void resolveHostOf(const QString &address,
                   QObject *context,
                   std::function<void(int result, const QStringList &resolvedIps)> done)
{
    const QString host = hostToResolve(address);
    if (host.isEmpty()) {
        // Queued, so done runs later and never inside this call, as it would after a real lookup.
        QMetaObject::invokeMethod(
                context,
                [done = std::move(done)] { done(netErrInvalidUrl, {}); },
                Qt::QueuedConnection);
        return;
    }
    QHostInfo::lookupHost(host, context, [done = std::move(done)](const QHostInfo &info) {
        const int result = netErrorOf(info);
        QStringList ips;
        if (result == netOk) {
            for (const QHostAddress &ip : info.addresses())
                ips.append(ip.toString());
        }
        done(result, ips);
    });
}
