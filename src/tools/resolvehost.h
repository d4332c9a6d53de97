#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// The engine's network error numbers that host resolution reports.
enum NetError : int {
    netOk = 0,
    netErrNameNotResolved = -105,
    netErrNameResolutionFailed = -137,
    netErrInvalidUrl = -300,
};

// The host to resolve for what the user typed: the address's host, or the host of the text read
// as a web address when it has no scheme ("shop.example:8080/login"); empty when it names none.
QString hostToResolve(const QString &address);

// Resolves the host of `address` without blocking; `done` runs once on `context`'s thread with
// netOk and the addresses, or with the error number and no address. An address without a host
// gives netErrInvalidUrl.
void resolveHostOf(const QString &address,
                   QObject *context,
                   std::function<void(int result, const QStringList &resolvedIps)> done);
