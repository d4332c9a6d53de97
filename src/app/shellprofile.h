#pragma once

#include <QObject>
#include <QString>

class BridgeSchemeHandler;
class QWebEngineProfile;

// The engine profile the shell runs in: its cache under "<home>/Cache" (the HTTP cache in
// "Cache/Cache"), no session cookies kept across runs, and the page bridge's scheme handler.
class ShellProfile
{
public:
    explicit ShellProfile(const QString &homeDir);
    ~ShellProfile();
    ShellProfile(const ShellProfile &) = delete;
    ShellProfile &operator=(const ShellProfile &) = delete;

    QWebEngineProfile *profile() const { return m_profile; }
    BridgeSchemeHandler *bridge() const { return m_bridge; }
    // Releases the profile; every page of it must be gone.
    void release();

private:
    QWebEngineProfile *m_profile;
    BridgeSchemeHandler *m_bridge;
};
