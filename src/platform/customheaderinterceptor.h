#pragma once

#include <QString>
#include <QWebEngineUrlRequestInterceptor>

#include <atomic>
#include <memory>

// One HTTP request header that the shell adds to every request of the main browser.
struct CustomHeader
{
    QString name;
    QString value;
};

// Adds the custom header to every request of the page it is set on, in every frame and for every
// kind of resource, while both its name and its value are non-empty. The pair is replaced as one
// value, so a request never sees the name of one pair with the value of another.
class CustomHeaderInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit CustomHeaderInterceptor(QObject *parent = nullptr);

    CustomHeader header() const;
    void setHeader(const CustomHeader &header);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    std::atomic<std::shared_ptr<const CustomHeader>> m_header;
};
