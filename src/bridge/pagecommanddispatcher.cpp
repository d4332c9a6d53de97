/*
 * Accepts page commands only from configured origins and maps each command name to a service call.
 * The constructor normalizes the trusted origins with originOf. dispatch first checks the origin
 * the engine reports and then runs the command inside a try block. Every exception is logged and
 * swallowed, so none escapes into the caller. Unknown command names do nothing.
 */
#include "pagecommanddispatcher.h"

#include "services/serviceerror.h"
#include "services/uIniprocess.h"

#include <QDebug>

#include <exception>

PageCommandDispatcher::PageCommandDispatcher(PageCommandServices &services,
                                             QStringList trustedOrigins)
    : m_services(services)
{
    // Kept in the form the engine reports origins in, so "HTTP://Shop:80/" matches too.
    for (const QString &origin : trustedOrigins) {
        const QString normalized = originOf(origin);
        // Origins that normalize to an empty string are dropped, so they can never match.
        if (!normalized.isEmpty())
            m_trustedOrigins.append(normalized);
    }
}

// An exact string match against the normalized list; letter case and ports must already match what
// the engine reports.
bool PageCommandDispatcher::isTrusted(const QString &origin) const
{
    // An opaque origin ("null": sandboxed frames, data: documents) is never trusted.
    return !origin.isEmpty() && origin != u"null" && m_trustedOrigins.contains(origin);
}

// An untrusted call is logged with its name and origin, and its arguments are never run.
void PageCommandDispatcher::dispatch(const PageCommandMessage &message, const QString &origin)
{
    if (!isTrusted(origin)) {
        qWarning().noquote() << QStringLiteral(
                                        "Page command %1 from untrusted origin \"%2\" ignored")
                                        .arg(message.name, origin);
        return;
    }
    // Service errors carry fixed texts and paths only; credential values never reach the log.
    try {
        run(message);
    } catch (const ServiceError &error) {
        qWarning().noquote()
                << QStringLiteral("Page command %1 failed: %2").arg(message.name, error.message());
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("Page command %1 failed: %2")
                                        .arg(message.name, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Page command %1 failed").arg(message.name);
    }
}

void PageCommandDispatcher::run(const PageCommandMessage &message)
{
    // value(0) gives an empty string when the command came without arguments.
    const QString argument = message.arguments.value(0);
    if (message.name == PageCommand::GetPayMoney) {
        // An empty amount is ignored, so the display keeps its last value.
        if (!argument.isEmpty())
            m_services.ShowPayAmount(argument);
    } else if (message.name == PageCommand::LoginPageLoad) {
        m_services.FillLoginForm();
    } else if (message.name == PageCommand::LoginButtonClick) {
        m_services.SaveLoginCodes(argument);
    } else if (message.name == PageCommand::SaveUserPw) {
        m_services.SaveLoginCredentials(argument);
    } else if (message.name == PageCommand::PayButtonClick
               || message.name == PageCommand::CancelPay) {
        // Paying and cancelling both reset the customer display.
        m_services.ResetCustomerDisplay();
    }
}
