#include "chromiumbrowser.h"

#include "bridgescheme.h"
#include "devtoolsprotocol.h"
#include "shellpage.h"

#include <QAuthenticator>
#include <QVBoxLayout>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

ChromiumBrowser::ChromiumBrowser(QWebEngineProfile *profile, BridgeSchemeHandler *bridge,
                                 QObject *parent)
    : QObject(parent)
    , m_profile(profile)
    , m_engineReady([] { return true; })
{
    connect(bridge, &BridgeSchemeHandler::callReceived, this, &ChromiumBrowser::handleBridgeCall);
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
    if (m_view || !m_engineReady())
        return false;
    m_view = new QWebEngineView(host);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_page = new ShellPage(m_profile, m_view);
    m_view->setPage(m_page);
    auto *layout = qobject_cast<QVBoxLayout *>(host->layout());
    if (!layout) {
        layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(m_view);
    connectPage();
    attachPreferencesAndCapture();
    m_page->load(QUrl(QStringLiteral("about:blank")));
    // Creation completes asynchronously, as the engine's own does.
    QMetaObject::invokeMethod(
            this,
            [this] {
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
    m_devToolsView->setPage(m_devTools ? m_devTools->createFrontEndPage(m_devToolsView)
                                       : new QWebEnginePage(m_profile, m_devToolsView));
    host->layout()->addWidget(m_devToolsView);
    m_page->setDevToolsPage(m_devToolsView->page());
    Q_UNUSED(point);
}

void ChromiumBrowser::CloseDevTools(QWidget *host)
{
    Q_UNUSED(host);
    if (!m_devToolsView)
        return;
    if (m_page)
        m_page->setDevToolsPage(nullptr);
    delete m_devToolsView->page();
    delete m_devToolsView;
}

void ChromiumBrowser::CloseBrowser()
{
    delete m_devTools;
    CloseDevTools(nullptr);
    // The page goes before its view, and both before the profile.
    delete m_page;
    delete m_view;
}

void ChromiumBrowser::connectPage()
{
    QWebEnginePage *page = m_page;
    connect(page, &QWebEnginePage::urlChanged, this,
            [this, page](const QUrl &url) { Q_EMIT AddressChange(page, url); });
    connect(static_cast<ShellPage *>(page), &ShellPage::frameNavigated, this,
            [this, page](const QUrl &url) { Q_EMIT AddressChange(page, url); });
    connect(page, &QWebEnginePage::titleChanged, this,
            [this, page](const QString &title) { Q_EMIT TitleChange(page, title); });
    connect(page, &QWebEnginePage::loadStarted, this, [this] { emitLoadingState(true); });
    connect(page, &QWebEnginePage::loadFinished, this, [this] { emitLoadingState(false); });
    connect(page, &QWebEnginePage::linkHovered, this,
            [this, page](const QString &url) { Q_EMIT StatusMessage(page, url); });
    connect(page, &QWebEnginePage::fullScreenRequested, this,
            [this, page](QWebEngineFullScreenRequest request) {
                request.accept();
                Q_EMIT FullScreenModeChange(page, request.toggleOn());
            });
}

void ChromiumBrowser::emitLoadingState(bool isLoading)
{
    if (!m_page)
        return;
    const QWebEngineHistory *history = m_page->history();
    Q_EMIT LoadingStateChange(m_page, isLoading, history->canGoBack(), history->canGoForward());
}

void ChromiumBrowser::handleBridgeCall(const QString &functionName,
                                       const QList<V8Value> &arguments, const QString &origin)
{
    std::optional<PageCommandMessage> message;
    m_extensionHandler.Execute(functionName, arguments, message);
    if (message && m_page)
        Q_EMIT ProcessMessageReceived(m_page, *message, origin);
}

// Preferences (proxy and custom request header) and header capture.

void ChromiumBrowser::attachPreferencesAndCapture()
{
    m_page->setUrlRequestInterceptor(m_headerInterceptor);
    // The window shows no page icon; without this the engine would fetch one after every page,
    // and the header capture would show its request.
    m_page->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    connect(m_page,
            &QWebEnginePage::proxyAuthenticationRequired,
            this,
            &ChromiumBrowser::answerProxyAuthentication);
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_lastProxyAnswer = {}; });
    // Every run starts with the settings the component has, a direct connection at first.
    applyProxyPreference(proxyPreference(proxySettings()));

    m_devTools = new DevToolsProtocol(m_page, this);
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
    return {ProxyType, ProxyScheme, ProxyServer, ProxyPort, ProxyScriptURL, ProxyByPassList};
}

QString ChromiumBrowser::UpdatePreferences()
{
    if (!m_page || !m_devTools)
        return {};
    const QString notApplied = applyProxyPreference(proxyPreference(proxySettings()));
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
    if (ProxyType != 3 || asking == m_lastProxyAnswer) {
        m_lastProxyAnswer = {};
        return;
    }
    m_lastProxyAnswer = asking;
    authenticator->setUser(ProxyUsername);
    authenticator->setPassword(ProxyPassword);
}
