/*
 * Puts one QWebEngineView and its ShellPage behind the calls the window uses and re-emits engine
 * events as signals naming the page. CreateBrowser builds both, wires page signals, the request
 * interceptor, the proxy settings and the protocol client, then loads about:blank and reports
 * AfterCreated from the event loop. Views, pages and the client sit in QPointers, so operations
 * check for a vanished page. CloseBrowser, also run by the destructor, waits for a running print
 * before releasing them.
 */
#include "chromiumbrowser.h"

#include "bridgescheme.h"
#include "devtoolsprotocol.h"
#include "shellpage.h"
#include "tools/devtoolsinspect.h"
#include "tools/maintenance.h"
#include "tools/resolvehost.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QImage>
#include <QPrinter>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

ChromiumBrowser::ChromiumBrowser(QWebEngineProfile *profile,
                                 BridgeSchemeHandler *bridge,
                                 QObject *parent)
    : QObject(parent)
    , m_profile(profile)
    , m_engineReady([] { return true; })
{
    connect(bridge, &BridgeSchemeHandler::callReceived, this, &ChromiumBrowser::handleBridgeCall);
    // Downloads are a profile signal, so requests from any page of this profile arrive here, not
    // only from this browser's page.
    connect(profile,
            &QWebEngineProfile::downloadRequested,
            this,
            &ChromiumBrowser::handleDownloadRequested);
}

ChromiumBrowser::~ChromiumBrowser()
{
    CloseBrowser();
}

void ChromiumBrowser::setEngineReadyCheck(std::function<bool()> check)
{
    m_engineReady = std::move(check);
}

bool ChromiumBrowser::CreateBrowser(QWidget *host)
{
    // A second call while the view exists is refused. After CloseBrowser the QPointers are null,
    // and a new browser can be made.
    if (m_view || !m_engineReady())
        return false;
    m_view = new QWebEngineView(host);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_page = new ShellPage(m_profile, m_view);
    QWebEngineSettings *settings = m_page->settings();
    // Pages may enter full screen; the window follows them.
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    // WebRTC keeps to the public interface, the nearest the engine offers to sending no UDP
    // around a proxy.
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    m_view->setPage(m_page);
    // An existing vertical layout of the host is reused, so the view joins what it already holds.
    // Otherwise a margin-free one is made so the view fills the host.
    auto *layout = qobject_cast<QVBoxLayout *>(host->layout());
    if (!layout) {
        layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(m_view);
    // Both run before the first load, so its address, loading state, request header and proxy
    // already apply to about:blank.
    connectPage();
    attachPreferencesAndCapture();
    m_page->load(QUrl(QStringLiteral("about:blank")));
    // Creation completes asynchronously, as the engine's own does.
    QMetaObject::invokeMethod(
            this,
            [this] {
                // The page may be released before the queued call runs; the QPointer is then null
                // and AfterCreated is not sent.
                if (m_page)
                    Q_EMIT AfterCreated(m_page);
            },
            Qt::QueuedConnection);
    return true;
}

bool ChromiumBrowser::Initialized() const
{
    return !m_page.isNull();
}

bool ChromiumBrowser::IsSameBrowser(const QWebEnginePage *browser) const
{
    return Initialized() && browser == m_page;
}

QWebEnginePage *ChromiumBrowser::browser() const
{
    return m_page;
}

QWebEngineView *ChromiumBrowser::view() const
{
    return m_view;
}

void ChromiumBrowser::LoadURL(const QString &url)
{
    if (m_page)
        m_page->load(QUrl(url));
}

void ChromiumBrowser::GoBack()
{
    if (m_page && m_page->history()->canGoBack())
        m_page->triggerAction(QWebEnginePage::Back);
}

void ChromiumBrowser::GoForward()
{
    if (m_page && m_page->history()->canGoForward())
        m_page->triggerAction(QWebEnginePage::Forward);
}

void ChromiumBrowser::Reload()
{
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Reload);
}

void ChromiumBrowser::StopLoad()
{
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Stop);
}

QString ChromiumBrowser::DocumentURL() const
{
    return m_page ? m_page->url().toString() : QString();
}

void ChromiumBrowser::ExecuteJavaScript(const QString &script)
{
    if (m_page)
        m_page->runJavaScript(script, QWebEngineScript::MainWorld);
}

void ChromiumBrowser::ShowDevTools(const QPoint &point, QWidget *host)
{
    if (!m_page || m_devToolsView)
        return;
    m_devToolsView = new QWebEngineView(host);
    // The protocol client supplies the front end when one exists; otherwise a plain page of the
    // same profile serves as the developer tools page.
    m_devToolsView->setPage(m_devTools ? m_devTools->createFrontEndPage(m_devToolsView)
                                       : new QWebEnginePage(m_profile, m_devToolsView));
    // The host must already have a layout, since it is dereferenced here.
    host->layout()->addWidget(m_devToolsView);
    QWebEnginePage *devToolsPage = m_devToolsView->page();
    m_page->setDevToolsPage(devToolsPage);
    if (isNoElementPoint(point))
        return;
    // The element can be inspected only once the front end has loaded. The single-shot connection
    // inspects once, or not at all if that first load fails.
    connect(
            devToolsPage,
            &QWebEnginePage::loadFinished,
            devToolsPage,
            [devToolsPage, point](bool ok) {
                if (ok)
                    inspectElementAt(devToolsPage, point);
            },
            Qt::SingleShotConnection);
}

void ChromiumBrowser::CloseDevTools(QWidget *host)
{
    Q_UNUSED(host);
    if (!m_devToolsView)
        return;
    // The page's link to the developer tools page is cut before that page is deleted.
    if (m_page)
        m_page->setDevToolsPage(nullptr);
    delete m_devToolsView->page();
    // m_devToolsView is a QPointer, so it is null afterwards and ShowDevTools can open the tools
    // again.
    delete m_devToolsView;
}

void ChromiumBrowser::CloseBrowser()
{
    // A second call, as from the destructor after an explicit one, finds every QPointer null and
    // deletes nothing more.
    waitForPrintJob();
    delete m_devTools;
    CloseDevTools(nullptr);
    // The page goes before its view, and both before the profile.
    delete m_page;
    delete m_view;
}

void ChromiumBrowser::connectPage()
{
    QWebEnginePage *page = m_page;
    // Each lambda captures the page pointer as it is now, so the signals name this page.
    connect(page, &QWebEnginePage::urlChanged, this, [this, page](const QUrl &url) {
        Q_EMIT AddressChange(page, url);
    });
    // The cast holds because CreateBrowser always makes the page a ShellPage. Address changes come
    // both from the page and from the frame navigations it reports.
    connect(static_cast<ShellPage *>(page),
            &ShellPage::frameNavigated,
            this,
            [this, page](const QUrl &url) { Q_EMIT AddressChange(page, url); });
    connect(page, &QWebEnginePage::titleChanged, this, [this, page](const QString &title) {
        Q_EMIT TitleChange(page, title);
    });
    connect(page, &QWebEnginePage::loadStarted, this, [this] { emitLoadingState(true); });
    connect(page, &QWebEnginePage::loadFinished, this, [this] { emitLoadingState(false); });
    connect(page, &QWebEnginePage::linkHovered, this, [this, page](const QString &url) {
        Q_EMIT StatusMessage(page, url);
    });
    connect(page,
            &QWebEnginePage::fullScreenRequested,
            this,
            [this, page](QWebEngineFullScreenRequest request) {
                // Every full-screen request, entering or leaving, is accepted here; the window
                // follows FullScreenModeChange.
                request.accept();
                Q_EMIT FullScreenModeChange(page, request.toggleOn());
            });
    connectPrinting();
}

void ChromiumBrowser::emitLoadingState(bool isLoading)
{
    if (!m_page)
        return;
    const QWebEngineHistory *history = m_page->history();
    Q_EMIT LoadingStateChange(m_page, isLoading, history->canGoBack(), history->canGoForward());
}

void ChromiumBrowser::handleBridgeCall(const QString &functionName,
                                       const QList<V8Value> &arguments,
                                       const QString &origin)
{
    std::optional<PageCommandMessage> message;
    // Only the message matters here. A call that names no known command produces none and is
    // dropped, as is any call after the page is gone. The origin is passed on unchanged.
    m_extensionHandler.Execute(functionName, arguments, message);
    if (message && m_page)
        Q_EMIT ProcessMessageReceived(m_page, *message, origin);
}

// Downloads, printing and PDF.
void ChromiumBrowser::Print(std::unique_ptr<QPrinter> printer)
{
    // A running print keeps m_printer set until printFinished resets it, so a second request is
    // ignored and its printer is destroyed on return.
    if (!m_view || m_printer)
        return;
    m_printer = std::move(printer);
    m_view->print(m_printer.get());
}

void ChromiumBrowser::PrintToPDF(const QString &path, const QString &title, const QString &url)
{
    Q_UNUSED(title);
    Q_UNUSED(url);
    if (m_page)
        m_page->printToPdf(path);
}

void ChromiumBrowser::handleDownloadRequested(QWebEngineDownloadRequest *downloadItem)
{
    // The engine resumes a broken download by itself and then asks again for the same
    // download: it goes on into the target already chosen.
    const auto continued = m_continuedDownloads.constFind(downloadItem->id());
    if (continued != m_continuedDownloads.constEnd()) {
        downloadItem->setDownloadDirectory(continued->first);
        downloadItem->setDownloadFileName(continued->second);
        downloadItem->accept();
    } else {
        Q_EMIT BeforeDownload(
                downloadItem->page(), downloadItem, downloadItem->suggestedFileName());
    }
    // Only a continued download reports its progress; a dropped one ends without a word.
    if (downloadItem->state() != QWebEngineDownloadRequest::DownloadInProgress)
        return;
    // Recorded only after the handler accepted, keyed by the download's number, so a later request
    // with that number reuses the chosen folder and name.
    m_continuedDownloads.insert(
            downloadItem->id(),
            {downloadItem->downloadDirectory(), downloadItem->downloadFileName()});
    // The item outlives its page (the profile cancels it when it goes): the page is held here.
    const QPointer<QWebEnginePage> page = downloadItem->page();
    // Progress keeps being reported after the page is gone; the QPointer then delivers a null
    // page.
    const auto update = [this, page, downloadItem] {
        Q_EMIT DownloadUpdated(page, downloadItem);
    };
    connect(downloadItem, &QWebEngineDownloadRequest::receivedBytesChanged, this, update);
    connect(downloadItem, &QWebEngineDownloadRequest::totalBytesChanged, this, update);
    connect(downloadItem, &QWebEngineDownloadRequest::stateChanged, this, update);
}

void ChromiumBrowser::connectPrinting()
{
    // Pages print without their backgrounds, on paper and into PDF files alike.
    m_page->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, false);
    // The file name argument is dropped; the signal reports only success.
    connect(m_page,
            &QWebEnginePage::pdfPrintingFinished,
            this,
            [this](const QString &, bool success) { Q_EMIT PdfPrintFinished(success); });
    QWebEnginePage *page = m_page;
    connect(m_page, &QWebEnginePage::printRequested, this, [this, page] {
        Q_EMIT PrintRequested(page);
    });
    // Clearing the printer here lifts Print's one-at-a-time guard and releases the printer that
    // waitForPrintJob waits on.
    connect(m_view, &QWebEngineView::printFinished, this, [this] { m_printer.reset(); });
}

void ChromiumBrowser::waitForPrintJob()
{
    // The engine prints on a thread of its own, which uses the printer until it reports back
    // through the view.
    if (!m_printer || !m_view)
        return;
    // A nested event loop runs until printFinished. This connection is made after the one that
    // resets m_printer, so the printer is released before the loop quits.
    QEventLoop loop;
    connect(m_view, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
    loop.exec();
}

void ChromiumBrowser::IncZoomStep()
{
    // The new factor is applied only when the step reports that it moved.
    if (m_page && m_zoomSteps.increment())
        m_page->setZoomFactor(m_zoomSteps.factor());
}

void ChromiumBrowser::DecZoomStep()
{
    if (m_page && m_zoomSteps.decrement())
        m_page->setZoomFactor(m_zoomSteps.factor());
}

void ChromiumBrowser::ResetZoomStep()
{
    if (!m_page)
        return;
    m_zoomSteps.reset();
    m_page->setZoomFactor(m_zoomSteps.factor());
}

void ChromiumBrowser::ResolveHost(const QString &url)
{
    if (!m_page || url.isEmpty())
        return;
    resolveHostOf(url, this, [this](int result, const QStringList &resolvedIps) {
        Q_EMIT ResolvedHostAvailable(result, resolvedIps);
    });
}

void ChromiumBrowser::RetrieveHTML()
{
    if (m_page)
        m_page->toHtml([this](const QString &text) { Q_EMIT TextResultAvailable(text); });
}

void ChromiumBrowser::RetrieveText()
{
    if (m_page)
        m_page->toPlainText([this](const QString &text) { Q_EMIT TextResultAvailable(text); });
}

void ChromiumBrowser::setDevToolsCommand(DevToolsCommand command)
{
    m_devToolsCommand = std::move(command);
}

void ChromiumBrowser::RetrieveFrames(std::function<void(const QList<FrameEntry> &frames)> done)
{
    if (m_page)
        requestFrames(m_devToolsCommand, std::move(done));
}

void ChromiumBrowser::SavePreferences(const QString &fileName)
{
    if (m_page && !fileName.isEmpty())
        Q_EMIT PrefsAvailable(writePreferencesFile(fileName, preferenceLines(*m_page)));
}

bool ChromiumBrowser::TakeSnapshot(QImage &bitmap)
{
    if (!m_view)
        return false;
    bitmap = m_view->grab().toImage();
    return !bitmap.isNull();
}

// Preferences (proxy and custom request header) and header capture.

void ChromiumBrowser::attachPreferencesAndCapture()
{
    // The interceptor is set on this page, not on the profile, so only this browser's requests get
    // the custom header.
    m_page->setUrlRequestInterceptor(m_headerInterceptor);
    // The window shows no page icon; without this the engine would fetch one after every page,
    // and the header capture would show its request.
    m_page->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    connect(m_page,
            &QWebEnginePage::proxyAuthenticationRequired,
            this,
            &ChromiumBrowser::answerProxyAuthentication);
    // Each new load forgets the last proxy answer, so a fresh navigation can supply credentials
    // once more.
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_lastProxyAnswer = {}; });
    // Every run starts with the settings the component has, a direct connection at first.
    applyProxyPreference(proxyPreference(proxySettings()));

    m_devTools = new DevToolsProtocol(m_page, this);
    // Frame listing sends its commands through this protocol client. The header events object is
    // parented to the client and goes with it.
    setDevToolsCommand(std::bind_front(&DevToolsProtocol::sendCommand, m_devTools.data()));
    auto *headers = new ResourceHeaderEvents(m_devTools, m_devTools);
    QWebEnginePage *page = m_page;
    connect(headers,
            &ResourceHeaderEvents::requestHeaders,
            this,
            [this, page](bool isMainFrame, const HttpHeaders &requestHeaders) {
                Q_EMIT BeforeResourceLoad(page, isMainFrame, requestHeaders);
            });
    connect(headers,
            &ResourceHeaderEvents::responseHeaders,
            this,
            [this, page](bool isMainFrame, const HttpHeaders &responseHeaders) {
                Q_EMIT ResourceResponse(page, isMainFrame, responseHeaders);
            });
}

QString ChromiumBrowser::CustomHeaderName() const
{
    return m_headerInterceptor->header().name;
}

void ChromiumBrowser::setCustomHeaderName(const QString &name)
{
    // Each setter replaces the whole pair, taking the other half from the current header. With
    // name "X-Test" and an empty value, nothing is sent until the value is set.
    m_headerInterceptor->setHeader({name, CustomHeaderValue()});
}

QString ChromiumBrowser::CustomHeaderValue() const
{
    return m_headerInterceptor->header().value;
}

void ChromiumBrowser::setCustomHeaderValue(const QString &value)
{
    m_headerInterceptor->setHeader({CustomHeaderName(), value});
}

ProxySettings ChromiumBrowser::proxySettings() const
{
    // Username and password stay out of this bundle; they are used only when a proxy asks for
    // authentication.
    return {ProxyType, ProxyScheme, ProxyServer, ProxyPort, ProxyScriptURL, ProxyByPassList};
}

QString ChromiumBrowser::UpdatePreferences()
{
    if (!m_page || !m_devTools)
        return {};
    const QString notApplied = applyProxyPreference(proxyPreference(proxySettings()));
    // The page is captured as a QPointer, so a refresh that completes after the page is gone emits
    // nothing.
    refreshProxyResolution(m_devTools, [this, page = QPointer<QWebEnginePage>(m_page)] {
        if (page)
            Q_EMIT PreferencesUpdated(page);
    });
    return notApplied;
}

DevToolsProtocol *ChromiumBrowser::devTools() const
{
    return m_devTools;
}

void ChromiumBrowser::answerProxyAuthentication(const QUrl &requestUrl,
                                                QAuthenticator *authenticator,
                                                const QString &proxyHost)
{
    // Only fixed servers get the credentials, and a request asked again has had them refused:
    // it is left to fail rather than asked forever.
    const std::pair<QUrl, QString> asking{requestUrl, proxyHost};
    // With ProxyType 3, the first ask for a given address and proxy host gets the credentials and
    // is remembered. The same pair asking again gets none and clears the memory, so the request
    // fails, and a third ask gets them again.
    if (ProxyType != 3 || asking == m_lastProxyAnswer) {
        m_lastProxyAnswer = {};
        return;
    }
    m_lastProxyAnswer = asking;
    authenticator->setUser(ProxyUsername);
    authenticator->setPassword(ProxyPassword);
}
