/*
 * Turns captured headers into "Name=Value" lines and joins already formatted request and response
 * lines into the header viewer's text, one line per entry, with no escaping of either part.
 */
#include "headercapture.h"

QStringList HeaderLines(const HttpHeaders &headers)
{
    QStringList lines;
    lines.reserve(headers.size());
    for (const auto &[name, value] : headers)
        lines.append(name + u'=' + value);
    return lines;
}

QString HeaderViewerText(const QStringList &request, const QStringList &response)
{
    const QString rule(26, u'-');
    QStringList lines{rule, QStringLiteral("Request headers : "), rule};
    lines += request;
    lines += {QString(), rule, QStringLiteral("Response headers : "), rule};
    lines += response;
    return lines.join(u'\n');
}
