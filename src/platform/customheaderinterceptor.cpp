/*
 * Keeps the custom header as one immutable pair that setHeader swaps atomically. interceptRequest
 * loads it once per request and adds it only when name and value are both non-empty, so the empty
 * starting pair sends nothing.
 */
#include "customheaderinterceptor.h"

CustomHeaderInterceptor::CustomHeaderInterceptor(QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_header(std::make_shared<const CustomHeader>())
{}

CustomHeader CustomHeaderInterceptor::header() const
{
    return *m_header.load();
}

void CustomHeaderInterceptor::setHeader(const CustomHeader &header)
{
    m_header.store(std::make_shared<const CustomHeader>(header));
}

void CustomHeaderInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const std::shared_ptr<const CustomHeader> header = m_header.load();
    if (!header->name.isEmpty() && !header->value.isEmpty())
        info.setHttpHeader(header->name.toUtf8(), header->value.toUtf8());
}
