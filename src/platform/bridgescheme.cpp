/*
 * Registers the bridge's private URL scheme and turns each GET request on it into a function name
 * and two script values: the name comes from the path, the command number and text from the query.
 * Anything malformed is denied; the rest gets an empty body before the call is emitted with the
 * initiating frame's origin.
 */
#include "bridgescheme.h"

#include "services/uIniprocess.h"

#include <QBuffer>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

QByteArray BridgeScheme::name()
{
    return QByteArrayLiteral("orvane-bridge");
}

void BridgeScheme::registerScheme()
{
    QWebEngineUrlScheme scheme(name());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // The scheme is treated as secure and CORS-enabled, and the page's content security policy is
    // not applied to it, so any frame can reach it.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled
                    | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);
}

namespace {

// Four hexadecimal digits a UTF-16 code unit, so any text, lone surrogates included, arrives
// exactly as the page had it.
bool decodeText(const QString &digits, QString &text)
{
    // For example, "00410042" gives "AB". An empty string gives empty text, so a call without s
    // carries "", and five digits fail.
    if (digits.size() % 4 != 0)
        return false;
    text.clear();
    text.reserve(digits.size() / 4);
    for (qsizetype i = 0; i < digits.size(); i += 4) {
        bool ok = false;
        const uint unit = QStringView(digits).mid(i, 4).toUInt(&ok, 16);
        if (!ok)
            return false;
        text.append(QChar(char16_t(unit)));
    }
    return true;
}

} // namespace

bool BridgeScheme::parseCall(const QUrl &url, QString &functionName, QList<V8Value> &arguments)
{
    if (url.scheme() != QString::fromLatin1(name()) || url.host() != u"call")
        return false;
    functionName = url.path().mid(1);
    const QUrlQuery query(url);
    V8Value commandId;
    // Without i, the first value stays non-integer and the handler sends no command. An i that is
    // present but not an integer rejects the whole call.
    if (query.hasQueryItem(QStringLiteral("i"))) {
        commandId.intValue = query.queryItemValue(QStringLiteral("i")).toInt(&commandId.isInt);
        if (!commandId.isInt)
            return false;
    }
    V8Value text;
    if (!decodeText(query.queryItemValue(QStringLiteral("s")), text.stringValue))
        return false;
    arguments = {commandId, text};
    return true;
}

BridgeSchemeHandler::BridgeSchemeHandler(QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
{}

void BridgeSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    QString functionName;
    QList<V8Value> arguments;
    if (job->requestMethod() != "GET"
        || !BridgeScheme::parseCall(job->requestUrl(), functionName, arguments)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString origin = originOf(job->initiator().toString());
    auto *empty = new QBuffer(job);
    job->reply(QByteArrayLiteral("text/plain"), empty);
    Q_EMIT callReceived(functionName, arguments, origin);
}
