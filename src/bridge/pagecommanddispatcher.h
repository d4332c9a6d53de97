#pragma once

#include "pagecommand.h"

#include <QString>
#include <QStringList>

// What the page commands do; the main window provides them.
class PageCommandServices
{
public:
    virtual ~PageCommandServices() = default;
    virtual void ShowPayAmount(const QString &amountText) = 0;
    virtual void FillLoginForm() = 0;
    virtual void SaveLoginCodes(const QString &credentialJson) = 0;
    virtual void SaveLoginCredentials(const QString &credentialJson) = 0;
    virtual void ResetCustomerDisplay() = 0;
};

// Runs the shop service that a page command message names, for trusted origins only.
// An error a service raises never leaves dispatch(): it is reported on stderr.
class PageCommandDispatcher
{
public:
    PageCommandDispatcher(PageCommandServices &services, QStringList trustedOrigins);

    // `origin` is the true origin of the frame that sent the message, as the engine reports it.
    void dispatch(const PageCommandMessage &message, const QString &origin);

    bool isTrusted(const QString &origin) const;

private:
    void run(const PageCommandMessage &message);

    PageCommandServices &m_services;
    QStringList m_trustedOrigins;
};
