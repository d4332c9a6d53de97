#include "chromiumbrowser.h"

#include "bridgescheme.h"
#include "shellpage.h"
#include "tools/devtoolsinspect.h"
#include "tools/maintenance.h"
#include "tools/resolvehost.h"

#include <QImage>
#include <QVBoxLayout>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineScript>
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
    m_devToolsView->setPage(new QWebEnginePage(m_profile, m_devToolsView));
    host->layout()->addWidget(m_devToolsView);
    QWebEnginePage *devToolsPage = m_devToolsView->page();
    m_page->setDevToolsPage(devToolsPage);
    if (isNoElementPoint(point))
        return;
    connect(
            devToolsPage, &QWebEnginePage::loadFinished, devToolsPage,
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
    if (m_page)
        m_page->setDevToolsPage(nullptr);
    delete m_devToolsView->page();
    delete m_devToolsView;
}

void ChromiumBrowser::CloseBrowser()
{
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

void ChromiumBrowser::IncZoomStep()
{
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
