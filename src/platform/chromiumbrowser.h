#pragma once

#include "bridge/pagecommand.h"
#include "bridge/uJsCallBack.h"
#include "platform/customheaderinterceptor.h"
#include "platform/proxypreference.h"
#include "platform/resourceheaders.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class BridgeSchemeHandler;
class DevToolsProtocol;
class QAuthenticator;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

// The shell's browser component over Qt WebEngine: creates the browser in a host widget,
// offers the operations the window calls, and reports the browser's events as signals whose
// first argument is the page they concern.
class ChromiumBrowser : public QObject
{
    Q_OBJECT

public:
    ChromiumBrowser(QWebEngineProfile *profile, BridgeSchemeHandler *bridge,
                    QObject *parent = nullptr);
    ~ChromiumBrowser() override;

    // Browser creation is refused while this says the engine is not ready.
    void setEngineReadyCheck(std::function<bool()> check);

    // Asks for the browser as a child of `host`, showing about:blank; AfterCreated follows.
    // False when the engine is not ready or the browser already exists.
    bool CreateBrowser(QWidget *host);
    bool Initialized() const;
    bool IsSameBrowser(const QWebEnginePage *browser) const;
    QWebEnginePage *browser() const;
    QWebEngineView *view() const;

    // Each does nothing while the browser does not exist.
    void LoadURL(const QString &url);
    void GoBack();
    void GoForward();
    void Reload();
    void StopLoad();
    QString DocumentURL() const;
    // Runs a script in the main frame's page world; nothing comes back.
    void ExecuteJavaScript(const QString &script);

    // Opens the engine's developer tools filling `host`, inspecting the element at `point`
    // (in page coordinates) unless it is the no-element point; nothing when already open.
    void ShowDevTools(const QPoint &point, QWidget *host);
    // Closes the developer tools and takes their view out of `host`.
    void CloseDevTools(QWidget *host);

    // Releases the view and its page; the profile can be released after this.
    void CloseBrowser();

Q_SIGNALS:
    void AfterCreated(QWebEnginePage *browser);
    void AddressChange(QWebEnginePage *browser, const QUrl &url);
    void TitleChange(QWebEnginePage *browser, const QString &title);
    void LoadingStateChange(QWebEnginePage *browser, bool isLoading, bool canGoBack,
                            bool canGoForward);
    void StatusMessage(QWebEnginePage *browser, const QString &value);
    void FullScreenModeChange(QWebEnginePage *browser, bool fullscreen);
    // A page command message from a frame of the browser, with that frame's true origin.
    void ProcessMessageReceived(QWebEnginePage *browser, const PageCommandMessage &message,
                                const QString &origin);

private:
    void handleBridgeCall(const QString &functionName, const QList<V8Value> &arguments,
                          const QString &origin);
    void connectPage();
    void emitLoadingState(bool isLoading);

    QWebEngineProfile *m_profile;
    TTestExtensionHandler m_extensionHandler;
    QPointer<QWebEngineView> m_view;
    QPointer<QWebEnginePage> m_page;
    QPointer<QWebEngineView> m_devToolsView;
    std::function<bool()> m_engineReady;

    // Preferences (proxy and custom request header) and header capture.
public:
    // The proxy settings; UpdatePreferences applies them. The password lives only here.
    int ProxyType = 0;
    TCefProxyScheme ProxyScheme = psHTTP;
    QString ProxyServer;
    int ProxyPort = 80;
    QString ProxyUsername;
    QString ProxyPassword;
    QString ProxyScriptURL;
    QString ProxyByPassList;
    // The custom request header, added from the next request on.
    QString CustomHeaderName() const;
    void setCustomHeaderName(const QString &name);
    QString CustomHeaderValue() const;
    void setCustomHeaderValue(const QString &value);
    // Applies the proxy settings to the engine for the following requests; PreferencesUpdated
    // comes when it uses them. Gives what the engine could not apply, for the user (empty when
    // it applied everything).
    QString UpdatePreferences();
    // The protocol client attached to the browser's page; null while there is no browser.
    DevToolsProtocol *devTools() const;

Q_SIGNALS:
    // A request of the page is about to go out, or a response came in, with its headers.
    void BeforeResourceLoad(QWebEnginePage *browser, bool isMainFrame, const HttpHeaders &headers);
    void ResourceResponse(QWebEnginePage *browser, bool isMainFrame, const HttpHeaders &headers);
    void PreferencesUpdated(QWebEnginePage *browser);

private:
    void attachPreferencesAndCapture();
    ProxySettings proxySettings() const;
    void answerProxyAuthentication(const QUrl &requestUrl,
                                   QAuthenticator *authenticator,
                                   const QString &proxyHost);

    CustomHeaderInterceptor *m_headerInterceptor = new CustomHeaderInterceptor(this);
    QPointer<DevToolsProtocol> m_devTools;
    std::pair<QUrl, QString> m_lastProxyAnswer;
};
