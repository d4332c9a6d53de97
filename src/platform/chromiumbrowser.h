#pragma once

#include "bridge/pagecommand.h"
#include "bridge/uJsCallBack.h"
#include "platform/customheaderinterceptor.h"
#include "platform/proxypreference.h"
#include "platform/resourceheaders.h"
#include "tools/frametree.h"
#include "tools/zoomsteps.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

class BridgeSchemeHandler;
class QPrinter;
class QWebEngineDownloadRequest;
class QImage;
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
    ChromiumBrowser(QWebEngineProfile *profile,
                    BridgeSchemeHandler *bridge,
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

    // Developer and maintenance tools; each does nothing while the browser does not exist.
    // One zoom step up or down (not past the ends), or back to 100 percent.
    void IncZoomStep();
    void DecZoomStep();
    void ResetZoomStep();
    // Resolves the host of `url` (not empty); ResolvedHostAvailable follows once.
    void ResolveHost(const QString &url);
    // The main frame's HTML source or text; TextResultAvailable follows with it.
    void RetrieveHTML();
    void RetrieveText();
    // The protocol client of the page, through which the frames are listed.
    void setDevToolsCommand(DevToolsCommand command);
    // Every frame of the page; `done` runs once, or never when they cannot be had.
    void RetrieveFrames(std::function<void(const QList<FrameEntry> &frames)> done);
    // Writes the browser's preferences to `fileName` (not empty); PrefsAvailable follows.
    void SavePreferences(const QString &fileName);
    // The pixels the browser shows; false when there is no browser or the copy fails.
    bool TakeSnapshot(QImage &bitmap);

Q_SIGNALS:
    void AfterCreated(QWebEnginePage *browser);
    void AddressChange(QWebEnginePage *browser, const QUrl &url);
    void TitleChange(QWebEnginePage *browser, const QString &title);
    void
    LoadingStateChange(QWebEnginePage *browser, bool isLoading, bool canGoBack, bool canGoForward);
    void StatusMessage(QWebEnginePage *browser, const QString &value);
    void FullScreenModeChange(QWebEnginePage *browser, bool fullscreen);
    // A page command message from a frame of the browser, with that frame's true origin.
    void ProcessMessageReceived(QWebEnginePage *browser,
                                const PageCommandMessage &message,
                                const QString &origin);
    // Results of the developer and maintenance tools.
    void ResolvedHostAvailable(int result, const QStringList &resolvedIps);
    void TextResultAvailable(const QString &aText);
    void PrefsAvailable(bool aResultOK);

private:
    void handleBridgeCall(const QString &functionName,
                          const QList<V8Value> &arguments,
                          const QString &origin);
    void connectPage();
    void emitLoadingState(bool isLoading);

    QWebEngineProfile *m_profile;
    TTestExtensionHandler m_extensionHandler;
    QPointer<QWebEngineView> m_view;
    QPointer<QWebEnginePage> m_page;
    QPointer<QWebEngineView> m_devToolsView;
    std::function<bool()> m_engineReady;

    // Downloads, printing and PDF.
public:
    // Prints the page on `printer`, kept until the engine is done with it; nothing while the
    // browser does not exist or another print is running.
    void Print(std::unique_ptr<QPrinter> printer);
    // Renders the page into the PDF file `path`; PdfPrintFinished follows. The title and the
    // address would only show in a header and footer, which the shell's PDF files do not have.
    void PrintToPDF(const QString &path, const QString &title, const QString &url);

Q_SIGNALS:
    // The handler answers at once: accept() with a target to continue, anything else drops it.
    void BeforeDownload(QWebEnginePage *browser,
                        QWebEngineDownloadRequest *downloadItem,
                        const QString &suggestedName);
    // Progress and end of a download that was continued.
    void DownloadUpdated(QWebEnginePage *browser, QWebEngineDownloadRequest *downloadItem);
    void PdfPrintFinished(bool aResultOK);
    // The page called window.print().
    void PrintRequested(QWebEnginePage *browser);

private:
    void handleDownloadRequested(QWebEngineDownloadRequest *downloadItem);
    void connectPrinting();
    void waitForPrintJob();

    std::unique_ptr<QPrinter> m_printer;
    // Target folder and file name of each download continued in this run, by its number.
    QHash<quint32, std::pair<QString, QString>> m_continuedDownloads;
    // Developer and maintenance tools.
    ZoomSteps m_zoomSteps;
    DevToolsCommand m_devToolsCommand;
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
