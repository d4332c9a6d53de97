/*
 * Creates the named engine profile, stores its cache and persistent data under the home directory,
 * and installs the bridge scheme handler. release() deletes the profile and clears both pointers.
 * Because the destructor calls release() again, an earlier explicit release followed by
 * destruction only deletes a null pointer.
 */
#include "shellprofile.h"

#include "platform/bridgescheme.h"

#include <QWebEngineProfile>

ShellProfile::ShellProfile(const QString &homeDir)
    : m_profile(new QWebEngineProfile(QStringLiteral("Orvane")))
    , m_bridge(new BridgeSchemeHandler(m_profile))
{
    const QString cachePath = homeDir + QStringLiteral("/Cache");
    m_profile->setCachePath(cachePath);
    // The cache and persistent storage share one directory.
    m_profile->setPersistentStoragePath(cachePath);
    m_profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    // Persistent cookies are kept; session cookies end with the run.
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    m_profile->installUrlSchemeHandler(BridgeScheme::name(), m_bridge);
}

ShellProfile::~ShellProfile()
{
    release();
}

void ShellProfile::release()
{
    delete m_profile;
    m_profile = nullptr;
    // Only the pointer is cleared here; the handler itself is not deleted.
    m_bridge = nullptr;
}
