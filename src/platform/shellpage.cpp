/*
 * Sets up the browser's page. The constructor loads two bridge scripts from resources and
 * registers them to run at document creation in every frame: one in the page's own world, one in
 * the application world. The navigation override refuses the bridge scheme in any frame and
 * reports sub-frame navigations.
 */
#include "shellpage.h"

#include "bridgescheme.h"

#include <QFile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

QWebEngineScript bridgeScript(const QString &resource, QWebEngineScript::ScriptWorldId world)
{
    QFile file(resource);
    // A missing resource ends the program through qFatal before any page loads.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The page bridge's script %s is missing", qPrintable(resource));
    QWebEngineScript script;
    script.setName(resource);
    script.setSourceCode(QString::fromUtf8(file.readAll()));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world);
    script.setRunsOnSubFrames(true);
    return script;
}

} // namespace

ShellPage::ShellPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    scripts().insert(
            bridgeScript(QStringLiteral(":/bridge/bridge_main.js"), QWebEngineScript::MainWorld));
    scripts().insert(bridgeScript(QStringLiteral(":/bridge/bridge_isolated.js"),
                                  QWebEngineScript::ApplicationWorld));
}

bool ShellPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // This check comes first, so a refused bridge-scheme navigation in a sub-frame is never
    // reported.
    if (url.scheme() == QString::fromLatin1(BridgeScheme::name()))
        return false;
    // This is emitted before the base class decides, so it fires even if that navigation is then
    // refused.
    if (!isMainFrame)
        Q_EMIT frameNavigated(url);
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}
