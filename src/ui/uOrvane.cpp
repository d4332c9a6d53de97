/*
 * Builds the browser's main window: a navigation bar, a splitter holding the page host and a
 * developer tools panel, a two-panel status bar and a tools menu, all wired to one
 * ChromiumBrowser. Browser creation starts on the first show and is retried on a single-shot timer
 * until it succeeds. Its AfterCreated signal becomes a posted message that enables the bar and
 * loads the start address from the settings. An application-wide event filter takes F12 and posts
 * show or hide messages, which event() routes together with the maintenance commands. Page
 * commands go to a dispatcher built from the trusted origins in the settings, and those origins
 * also gate filling the login form.
 */
#include "uOrvane.h"

#include "platform/chromiumbrowser.h"
#include "platform/directorytree.h"
#include "platform/orvanehome.h"
#include "services/customerdisplay.h"
#include "services/loginservice.h"
#include "services/serviceerror.h"
#include "services/uIniprocess.h"
#include "tools/dialogs.h"
#include "tools/downloads.h"
#include "tools/headercapture.h"
#include "tools/maintenance.h"
#include "tools/maintenancechannel.h"
#include "tools/printing.h"
#include "tools/uPreferences.h"
#include "tools/uSimpleTextViewer.h"
#include "windowmessages.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>

#include <climits>

namespace {

// F12 is the one key the application-wide filter takes; both its presses and its releases are
// swallowed.
constexpr int keyF12 = Qt::Key_F12;

// Places a 25 by 25 button at a fixed position inside its panel, with no layout. TabFocus keeps a
// mouse click from taking keyboard focus away from the page or the address box.
QPushButton *makeButton(QWidget *parent, const QString &caption, const QFont &font, int x, int y)
{
    auto *button = new QPushButton(caption, parent);
    button->setFont(font);
    button->setGeometry(x, y, 25, 25);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The navigation captions are symbols of the Webdings font; where it is missing the same
// symbols come from a font that has them as Unicode characters.
struct NavigationSymbols
{
    QFont font;
    QString back, forward, reload, stop;
};

// Chooses the captions by whether the Webdings family is installed, and returns each set of
// captions together with the font it was chosen for.
NavigationSymbols navigationSymbols()
{
    if (QFontDatabase::families().contains(QStringLiteral("Webdings"))) {
        QFont webdings(QStringLiteral("Webdings"));
        webdings.setPixelSize(19);
        return {webdings,
                QStringLiteral("3"),
                QStringLiteral("4"),
                QStringLiteral("q"),
                QStringLiteral("=")};
    }
    QFont symbols;
    symbols.setPixelSize(15);
    return {symbols,
            QStringLiteral("\u25C0"),
            QStringLiteral("\u25B6"),
            QStringLiteral("\u21BB"),
            QStringLiteral("\u2715")};
}

} // namespace

// Other event types are not taken. The range test treats every type from msgShowDevTools to
// msgTakeSnapshot as one of the window's messages, so the message numbers between them must belong
// to it.
bool isOrvaneMessage(int type)
{
    return (type >= msgShowDevTools && type <= msgTakeSnapshot) || type == msgAfterCreated;
}

// The order of steps matters. createLayout makes the menu actions that connectBrowserEvents and
// connectDeveloperTools connect, and the open dialog that connectDeveloperTools configures. The
// dispatcher reads FIni, so it comes last. Because the filter is installed on qApp, every key
// event of the application, including those of modal dialogs, reaches eventFilter.
TOrvaneFrm::TOrvaneFrm(QWebEngineProfile *profile, BridgeSchemeHandler *bridge, QWidget *parent)
    : QMainWindow(parent)
    , Chromium1(new ChromiumBrowser(profile, bridge, this))
    , m_customerDisplay(new CustomerDisplay(this))
{
    setWindowTitle(QStringLiteral("Tivanta"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    createLayout();
    resize(1184, 712);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // A single-shot 300 ms timer that retries creating the browser; see Timer1Timer.
    Timer1 = new QTimer(this);
    Timer1->setInterval(300);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TOrvaneFrm::Timer1Timer);
    connectBrowserEvents();
    connectDeveloperTools();
    createPreferencesAndViewer();
    qApp->installEventFilter(this);

    // FormCreate: the header lists start empty; the settings accessor reads the file on demand.
    FIni = new TIniprocess();
    m_dispatcher = std::make_unique<PageCommandDispatcher>(
            static_cast<PageCommandServices &>(*this), FIni->Deployment().TrustedOrigins);
}

TOrvaneFrm::~TOrvaneFrm()
{
    // The filter is removed first, so no key event reaches the window while it is being taken
    // apart.
    qApp->removeEventFilter(this);
    FormDestroy();
}

void TOrvaneFrm::createLayout()
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    createNavigationBar();
    column->addWidget(NavControlPnl);

    // The page host takes all extra width, with stretch factor 1 on index 0. Neither side can be
    // dragged down to nothing, and the tools panel starts hidden.
    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);
    CEFWindowParent1 = new QWidget(Splitter1);
    auto *hostLayout = new QVBoxLayout(CEFWindowParent1);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    DevTools = new QWidget(Splitter1);
    auto *devToolsLayout = new QVBoxLayout(DevTools);
    devToolsLayout->setContentsMargins(0, 0, 0, 0);
    DevTools->hide();
    Splitter1->addWidget(CEFWindowParent1);
    Splitter1->addWidget(DevTools);
    Splitter1->setStretchFactor(0, 1);
    column->addWidget(Splitter1, 1);
    setCentralWidget(central);
    createStatusBar();
    createToolsMenu();

    // The components carry their names, for the tools that find them and for tests.
    const std::pair<QObject *, const char *> names[] = {
            {NavControlPnl, "NavControlPnl"},
            {NavButtonPnl, "NavButtonPnl"},
            {BackBtn, "BackBtn"},
            {ForwardBtn, "ForwardBtn"},
            {ReloadBtn, "ReloadBtn"},
            {StopBtn, "StopBtn"},
            {URLEditPnl, "URLEditPnl"},
            {URLCbx, "URLCbx"},
            {ConfigPnl, "ConfigPnl"},
            {GoBtn, "GoBtn"},
            {ConfigBtn, "ConfigBtn"},
            {Splitter1, "Splitter1"},
            {CEFWindowParent1, "CEFWindowParent1"},
            {DevTools, "DevTools"},
            {StatusBar1, "StatusBar1"},
            {StatusPanel0, "StatusPanel0"},
            {StatusPanel1, "StatusPanel1"},
            {PopupMenu1, "PopupMenu1"},
            {DevTools1, "DevTools1"},
            {Openfile1, "Openfile1"},
            {Print1, "Print1"},
            {PrintinPDF1, "PrintinPDF1"},
            {Zoom1, "Zoom1"},
            {Inczoom1, "Inczoom1"},
            {Deczoom1, "Deczoom1"},
            {Resetzoom1, "Resetzoom1"},
            {Preferences1, "Preferences1"},
            {Resolvehost1, "Resolvehost1"},
    };
    for (const auto &[component, name] : names)
        component->setObjectName(QString::fromLatin1(name));
}

void TOrvaneFrm::createNavigationBar()
{
    NavControlPnl = new QWidget(this);
    NavControlPnl->setFixedHeight(41);
    auto *row = new QHBoxLayout(NavControlPnl);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // Fixed widths of 133 and 73 pixels hold the absolutely placed buttons; the address box
    // between them takes the rest of the row.
    NavButtonPnl = new QWidget(NavControlPnl);
    NavButtonPnl->setFixedWidth(133);
    const NavigationSymbols symbols = navigationSymbols();
    BackBtn = makeButton(NavButtonPnl, symbols.back, symbols.font, 8, 8);
    ForwardBtn = makeButton(NavButtonPnl, symbols.forward, symbols.font, 39, 8);
    ReloadBtn = makeButton(NavButtonPnl, symbols.reload, symbols.font, 70, 10);
    StopBtn = makeButton(NavButtonPnl, symbols.stop, symbols.font, 101, 8);
    row->addWidget(NavButtonPnl);

    URLEditPnl = new QWidget(NavControlPnl);
    auto *urlLayout = new QVBoxLayout(URLEditPnl);
    urlLayout->setContentsMargins(0, 9, 0, 8);
    URLCbx = new QComboBox(URLEditPnl);
    URLCbx->setEditable(true);
    // NoInsert keeps Enter from adding typed text to the list; entries are added only through
    // AddURL.
    URLCbx->setInsertPolicy(QComboBox::NoInsert);
    urlLayout->addWidget(URLCbx);
    row->addWidget(URLEditPnl, 1);

    ConfigPnl = new QWidget(NavControlPnl);
    ConfigPnl->setFixedWidth(73);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(17);
    arial.setBold(true);
    GoBtn = makeButton(ConfigPnl, QStringLiteral("\u25BA"), arial, 8, 8);
    ConfigBtn = makeButton(ConfigPnl, QStringLiteral("\u2261"), arial, 40, 8);
    row->addWidget(ConfigPnl);

    // The bar starts hidden and disabled; handleAfterCreated enables it once the browser exists,
    // and leaving full screen shows it.
    NavControlPnl->hide();
    NavControlPnl->setEnabled(false);

    connect(BackBtn, &QPushButton::clicked, this, &TOrvaneFrm::BackBtnClick);
    connect(ForwardBtn, &QPushButton::clicked, this, &TOrvaneFrm::ForwardBtnClick);
    connect(ReloadBtn, &QPushButton::clicked, this, &TOrvaneFrm::ReloadBtnClick);
    connect(StopBtn, &QPushButton::clicked, this, &TOrvaneFrm::StopBtnClick);
    connect(GoBtn, &QPushButton::clicked, this, &TOrvaneFrm::GoBtnClick);
    connect(ConfigBtn, &QPushButton::clicked, this, &TOrvaneFrm::ConfigBtnClick);
}

void TOrvaneFrm::createToolsMenu()
{
    PopupMenu1 = new QMenu(this);
    DevTools1 = PopupMenu1->addAction(QStringLiteral("DevTools"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N4"));
    Openfile1 = PopupMenu1->addAction(QStringLiteral("Open file..."));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N2"));
    Print1 = PopupMenu1->addAction(QStringLiteral("Print"));
    PrintinPDF1 = PopupMenu1->addAction(QStringLiteral("Print to PDF"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    Zoom1 = PopupMenu1->addMenu(QStringLiteral("Zoom"));
    Inczoom1 = Zoom1->addAction(QStringLiteral("Inc zoom"));
    Deczoom1 = Zoom1->addAction(QStringLiteral("Dec zoom"));
    Resetzoom1 = Zoom1->addAction(QStringLiteral("Reset zoom"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Preferences1 = PopupMenu1->addAction(QStringLiteral("Preferences..."));
    Resolvehost1 = PopupMenu1->addAction(QStringLiteral("Resolve host..."));
    // The save dialog is shared by the snapshot, preferences, download and PDF commands, so the
    // commands in this file set its extension and filter before each use.
    SaveDialog1 = std::make_unique<TSaveDialog>();
    OpenDialog1 = std::make_unique<TOpenDialog>();
}

void TOrvaneFrm::createStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setFixedWidth(100);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setFixedWidth(500);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1);
    setStatusBar(StatusBar1);
}

void TOrvaneFrm::connectBrowserEvents()
{
    connect(Chromium1, &ChromiumBrowser::AfterCreated, this, &TOrvaneFrm::Chromium1AfterCreated);
    connect(Chromium1, &ChromiumBrowser::AddressChange, this, &TOrvaneFrm::Chromium1AddressChange);
    connect(Chromium1, &ChromiumBrowser::TitleChange, this, &TOrvaneFrm::Chromium1TitleChange);
    connect(Chromium1,
            &ChromiumBrowser::LoadingStateChange,
            this,
            &TOrvaneFrm::Chromium1LoadingStateChange);
    connect(Chromium1, &ChromiumBrowser::StatusMessage, this, &TOrvaneFrm::Chromium1StatusMessage);
    connect(Chromium1,
            &ChromiumBrowser::FullScreenModeChange,
            this,
            &TOrvaneFrm::Chromium1FullScreenModeChange);
    connect(Chromium1,
            &ChromiumBrowser::ProcessMessageReceived,
            this,
            &TOrvaneFrm::Chromium1ProcessMessageReceived);
    // Downloads, printing and PDF.
    connect(Chromium1,
            &ChromiumBrowser::BeforeDownload,
            this,
            &TOrvaneFrm::Chromium1BeforeDownload);
    connect(Chromium1,
            &ChromiumBrowser::DownloadUpdated,
            this,
            &TOrvaneFrm::Chromium1DownloadUpdated);
    connect(Chromium1,
            &ChromiumBrowser::PdfPrintFinished,
            this,
            &TOrvaneFrm::Chromium1PdfPrintFinished);
    connect(Chromium1,
            &ChromiumBrowser::PrintRequested,
            this,
            &TOrvaneFrm::Chromium1PrintRequested);
    connect(Print1, &QAction::triggered, this, &TOrvaneFrm::Print1Click);
    connect(PrintinPDF1, &QAction::triggered, this, &TOrvaneFrm::PrintinPDF1Click);
}

int TOrvaneFrm::DLLshowComi() const
{
    return m_customerDisplay->DLLshowComi();
}

// A point with both coordinates at INT_MIN, passed when the tools are opened from the menu and not
// at a point of the page.
QPoint TOrvaneFrm::noElementPoint()
{
    return {INT_MIN, INT_MIN};
}

void TOrvaneFrm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // FormShow runs on the first show only. Entering or leaving full screen shows the window again
    // through showMaximized or showNormal, and without the flag that would start a second browser
    // creation.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TOrvaneFrm::FormShow()
{
    // The customer display is opened before the browser, and a failure there is only logged, so
    // the browser still starts.
    OpenCustomerDisplay();
    ShowStatusText(QStringLiteral("Initializing browser. Please wait..."));
    // When creation succeeds at once, GoBtnClick loads whatever the address box holds; otherwise
    // the timer tries again after 300 ms.
    if (Chromium1->CreateBrowser(CEFWindowParent1))
        GoBtnClick();
    else
        Timer1->start();
}

void TOrvaneFrm::Timer1Timer()
{
    // The timer is stopped before trying, so a restart below is a fresh 300 ms wait. Loading also
    // goes ahead when creation reports failure but the browser is already initialized; otherwise
    // the loop goes on.
    Timer1->stop();
    if (Chromium1->CreateBrowser(CEFWindowParent1) || Chromium1->Initialized())
        GoBtnClick();
    else
        Timer1->start();
}

void TOrvaneFrm::Chromium1AfterCreated(QWebEnginePage *browser)
{
    // The work is posted instead of done here, so it runs from the event loop after the browser's
    // own signal has returned; event() routes msgAfterCreated to handleAfterCreated.
    if (Chromium1->IsSameBrowser(browser))
        QCoreApplication::postEvent(this, new OrvaneMessageEvent(msgAfterCreated));
}

void TOrvaneFrm::handleAfterCreated()
{
    const DeploymentSettings deployment = FIni->Deployment();
    NavControlPnl->setEnabled(true);
    // The alternate address is added only while the list is empty. AddURL then adds the start
    // address unless it is listed already, and shows it. Example: an empty list ends as
    // AlternateURL followed by StartURL, with StartURL in the edit field.
    if (URLCbx->count() == 0)
        URLCbx->addItem(deployment.AlternateURL);
    AddURL(deployment.StartURL);
    Chromium1->LoadURL(deployment.StartURL);
}

void TOrvaneFrm::FormDestroy()
{
    // FIni is set to null after it is deleted. The header lists are cleared and the display closed
    // before the cache folder under the home directory is removed.
    delete FIni;
    FIni = nullptr;
    FResponse.clear();
    FRequest.clear();
    CloseCustomerDisplay();
    DeleteDirectoryTree(orvaneHomeDir() + QStringLiteral("/Cache/Cache"));
}

void TOrvaneFrm::ReleaseBrowser()
{
    // The retry timer is stopped first, so it cannot create the browser again after it has been
    // closed. The tools panel is closed before the browser.
    Timer1->stop();
    HideDevToolsPanel();
    Chromium1->CloseBrowser();
}

void TOrvaneFrm::ShowStatusText(const QString &aText)
{
    StatusPanel1->setText(aText);
}

void TOrvaneFrm::AddURL(const QString &aURL)
{
    if (URLCbx->findText(aURL, Qt::MatchFixedString) < 0)
        URLCbx->addItem(aURL);
    URLCbx->setEditText(aURL);
}

bool TOrvaneFrm::event(QEvent *event)
{
    const int type = event->type();
    // Only the window's own message types are taken here; everything else, including ordinary Qt
    // events, goes to QMainWindow.
    if (!isOrvaneMessage(type))
        return QMainWindow::event(event);
    // The cast relies on events of these types being posted as OrvaneMessageEvent.
    const auto *message = static_cast<OrvaneMessageEvent *>(event);
    switch (type) {
    case msgAfterCreated:
        handleAfterCreated();
        break;
    case msgShowDevTools:
        // wParam packs the point, with x in the high 16 bits and y in the low 16. Example:
        // 0x00C80064 gives x 200 and y 100.
        ShowDevToolsAt(
                QPoint(int((message->wParam() >> 16) & 0xFFFF), int(message->wParam() & 0xFFFF)));
        break;
    case msgHideDevTools:
        HideDevToolsPanel();
        break;
    // Developer and maintenance tools.
    case msgCopyHtml:
        CopyHtmlMsg();
        break;
    case msgCopyFrameIds:
        CopyFrameIdsMsg();
        break;
    case msgCopyFrameNames:
        CopyFrameNamesMsg();
        break;
    case msgSavePreferences:
        SavePreferencesMsg();
        break;
    case msgCopyAllText:
        CopyAllTextMsg();
        break;
    case msgTakeSnapshot:
        TakeSnapshotMsg();
        break;
    case msgShowResponse:
        ShowResponseMsg();
        break;
    default:
        break;
    }
    // Every message in the range is reported as handled, including a type that has no case.
    return true;
}

void TOrvaneFrm::BackBtnClick()
{
    Chromium1->GoBack();
}

void TOrvaneFrm::ForwardBtnClick()
{
    Chromium1->GoForward();
}

void TOrvaneFrm::ReloadBtnClick()
{
    Chromium1->Reload();
}

void TOrvaneFrm::StopBtnClick()
{
    Chromium1->StopLoad();
}

void TOrvaneFrm::GoBtnClick()
{
    // Loads the address box's current text as it stands, whether typed or picked.
    Chromium1->LoadURL(URLCbx->currentText());
}

void TOrvaneFrm::ConfigBtnClick()
{
    // The button's geometry is relative to ConfigPnl, so its bottom-left corner is mapped through
    // the panel. Example: a button at (40, 8) that is 25 high puts the menu at panel point (40,
    // 33).
    const QPoint corner(ConfigBtn->x(), ConfigBtn->y() + ConfigBtn->height());
    PopupMenu1->popup(ConfigPnl->mapToGlobal(corner));
}

void TOrvaneFrm::Chromium1AddressChange(QWebEnginePage *browser, const QUrl &url)
{
    // Each address this browser reaches goes through AddURL, so the box follows navigation.
    if (Chromium1->IsSameBrowser(browser))
        AddURL(url.toString());
}

void TOrvaneFrm::Chromium1TitleChange(QWebEnginePage *browser, const QString &title)
{
    // The caption stays "Tivanta" whatever the page's title.
    Q_UNUSED(browser);
    Q_UNUSED(title);
}

void TOrvaneFrm::Chromium1LoadingStateChange(QWebEnginePage *browser,
                                             bool isLoading,
                                             bool canGoBack,
                                             bool canGoForward)
{
    // Events of other browsers are ignored. Reload and Stop are enabled opposite to each other, so
    // only one of them can be used at a time.
    if (!Chromium1->IsSameBrowser(browser))
        return;
    BackBtn->setEnabled(canGoBack);
    ForwardBtn->setEnabled(canGoForward);
    StatusPanel0->setText(isLoading ? QStringLiteral("Loading...") : QStringLiteral("Finished"));
    ReloadBtn->setEnabled(!isLoading);
    StopBtn->setEnabled(isLoading);
}

void TOrvaneFrm::Chromium1StatusMessage(QWebEnginePage *browser, const QString &value)
{
    if (Chromium1->IsSameBrowser(browser))
        ShowStatusText(value);
}

void TOrvaneFrm::Chromium1FullScreenModeChange(QWebEnginePage *browser, bool fullscreen)
{
    if (!Chromium1->IsSameBrowser(browser))
        return;
    // Setting window flags hides a Qt window, so each branch ends with a show call. A maximized
    // window is made normal before it goes frameless.
    if (fullscreen) {
        NavControlPnl->hide();
        StatusBar1->hide();
        if (isMaximized())
            showNormal();
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        showMaximized();
    } else {
        setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                       | Qt::WindowCloseButtonHint);
        showNormal();
        NavControlPnl->show();
        StatusBar1->show();
    }
}

bool TOrvaneFrm::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees key events of every object in the application, and its verdict is returned
    // directly: true swallows the event, while false lets it go on to its target.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        return ApplicationEvents1Message(static_cast<QKeyEvent *>(event));
    return QMainWindow::eventFilter(watched, event);
}

bool TOrvaneFrm::ApplicationEvents1Message(QKeyEvent *event)
{
    // With Alt held the system reports a system key, which neither road takes.
    if (event->modifiers() & Qt::AltModifier)
        return false;
    bool handled = false;
    // F12 is taken on both press and release, so the focused widget sees neither.
    if (event->type() == QEvent::KeyPress)
        HandleKeyDown(event, handled);
    else
        HandleKeyUp(event, handled);
    return handled;
}

void TOrvaneFrm::HandleKeyDown(const QKeyEvent *event, bool &handled)
{
    // The press is only swallowed; the panel is toggled on the release.
    if (event->key() == keyF12)
        handled = true;
}

void TOrvaneFrm::HandleKeyUp(const QKeyEvent *event, bool &handled)
{
    if (event->key() != keyF12)
        return;
    handled = true;
    // A held key repeats its press, not its release.
    if (event->isAutoRepeat())
        return;
    // The toggle is posted instead of done inside the filter, so the panel changes after the key
    // event has been dealt with. The panel's visibility at release time decides which message is
    // posted.
    if (DevTools->isVisible())
        QCoreApplication::postEvent(this, new OrvaneMessageEvent(msgHideDevTools));
    else
        QCoreApplication::postEvent(this, new OrvaneMessageEvent(msgShowDevTools));
}

void TOrvaneFrm::Chromium1ProcessMessageReceived(QWebEnginePage *browser,
                                                 const PageCommandMessage &message,
                                                 const QString &origin)
{
    Q_UNUSED(browser);
    // The browser argument is ignored; each page command goes to the dispatcher together with the
    // origin it came from.
    m_dispatcher->dispatch(message, origin);
}

void TOrvaneFrm::FillLoginForm()
{
    // Saved credentials go only into a main frame of a trusted origin.
    const QString mainFrameOrigin = originOf(Chromium1->DocumentURL());
    // A refused page is logged with its origin, and no script is run in it.
    if (!m_dispatcher->isTrusted(mainFrameOrigin)) {
        qWarning().noquote() << QStringLiteral("Login form not filled: the page's origin \"%1\" "
                                               "is not trusted")
                                        .arg(mainFrameOrigin);
        return;
    }
    // The script is built from the settings, with the deployment's password key passed in.
    Chromium1->ExecuteJavaScript(FillLoginScript(*FIni, FIni->Deployment().PasswordKey));
}

void TOrvaneFrm::SaveLoginCodes(const QString &credentialJson)
{
    ::SaveLoginCodes(*FIni, credentialJson);
}

void TOrvaneFrm::SaveLoginCredentials(const QString &credentialJson)
{
    ::SaveLoginCredentials(*FIni, credentialJson, FIni->Deployment().PasswordKey);
}

void TOrvaneFrm::ShowPayAmount(const QString &amountText)
{
    m_customerDisplay->ShowPayAmount(amountText);
}

void TOrvaneFrm::ResetCustomerDisplay()
{
    m_customerDisplay->ResetCustomerDisplay();
}

void TOrvaneFrm::OpenCustomerDisplay()
{
    try {
        // A display that fails to open is logged and does not stop the window from showing.
        m_customerDisplay->OpenCustomerDisplay(*FIni);
    } catch (const ServiceError &error) {
        qWarning().noquote() << error.message();
    }
}

void TOrvaneFrm::CloseCustomerDisplay()
{
    // Runs while the window is destroyed: a display that fails its last reset is closed anyway.
    try {
        m_customerDisplay->CloseCustomerDisplay();
    } catch (const ServiceError &error) {
        qWarning().noquote() << error.message();
    }
}

void TOrvaneFrm::ShowDevToolsAt(const QPoint &point)
{
    DevTools->show();
    // A quarter of the window's outer width, each time, also when the tools are open already.
    const int width = frameGeometry().width() / 4;
    // Example: a frame 1184 wide gives a 296-wide panel, and the page keeps the splitter width
    // less 296 and the 5-pixel handle.
    Splitter1->setSizes({Splitter1->width() - width - Splitter1->handleWidth(), width});
    Chromium1->ShowDevTools(point, DevTools);
}

void TOrvaneFrm::HideDevToolsPanel()
{
    // The browser's tools are closed before the panel is hidden, and the panel's width goes to
    // zero; ShowDevToolsAt sets both sizes anew on the next show.
    Chromium1->CloseDevTools(DevTools);
    DevTools->hide();
    DevTools->resize(0, DevTools->height());
}

void TOrvaneFrm::connectDeveloperTools()
{
    // The filter lists description and pattern pairs separated by bars, with several patterns
    // joined by semicolons.
    OpenDialog1->Filter = QStringLiteral("HTML files|*.htm;*.html|Text files|*.txt|PDF files|*.pdf|"
                                         "Image files|*.jpg;*.jpeg;*.png;*.bmp;*.gif");
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TOrvaneFrm::PopupMenu1Popup);
    connect(DevTools1, &QAction::triggered, this, &TOrvaneFrm::DevTools1Click);
    connect(Openfile1, &QAction::triggered, this, &TOrvaneFrm::Openfile1Click);
    connect(Inczoom1, &QAction::triggered, this, &TOrvaneFrm::Inczoom1Click);
    connect(Deczoom1, &QAction::triggered, this, &TOrvaneFrm::Deczoom1Click);
    connect(Resetzoom1, &QAction::triggered, this, &TOrvaneFrm::Resetzoom1Click);
    connect(Resolvehost1, &QAction::triggered, this, &TOrvaneFrm::Resolvehost1Click);
    connect(Chromium1,
            &ChromiumBrowser::ResolvedHostAvailable,
            this,
            &TOrvaneFrm::Chromium1ResolvedHostAvailable);
    connect(Chromium1,
            &ChromiumBrowser::TextResultAvailable,
            this,
            &TOrvaneFrm::Chromium1TextResultAvailable);
    connect(Chromium1,
            &ChromiumBrowser::PrefsAvailable,
            this,
            &TOrvaneFrm::Chromium1PrefsAvailable);
    // Other programs of the user post the maintenance messages through it; the window owns it.
    new MaintenanceChannel(this);
}

void TOrvaneFrm::PopupMenu1Popup()
{
    // The caption is set just before the menu opens, so it follows the panel's current state.
    DevTools1->setText(DevTools->isVisible() ? QStringLiteral("Hide DevTools")
                                             : QStringLiteral("Show DevTools"));
}

void TOrvaneFrm::DevTools1Click()
{
    // Opened from the menu, the tools get noElementPoint instead of a page point.
    if (DevTools->isVisible())
        HideDevToolsPanel();
    else
        ShowDevToolsAt(noElementPoint());
}

void TOrvaneFrm::Openfile1Click()
{
    // The address is built from the path as a file URL, so that "#", "%" and blanks in the
    // name stay part of the path.
    if (OpenDialog1->Execute(this))
        Chromium1->LoadURL(localFileAddress(OpenDialog1->FileName));
}

void TOrvaneFrm::Inczoom1Click()
{
    Chromium1->IncZoomStep();
}

void TOrvaneFrm::Deczoom1Click()
{
    Chromium1->DecZoomStep();
}

void TOrvaneFrm::Resetzoom1Click()
{
    Chromium1->ResetZoomStep();
}

void TOrvaneFrm::Resolvehost1Click()
{
    // The input is prefilled with the start address, and an empty answer resolves nothing.
    const QString address = InputBox(this,
                                     QStringLiteral("Resolve host"),
                                     QStringLiteral("URL :"),
                                     FIni->Deployment().StartURL);
    if (!address.isEmpty())
        Chromium1->ResolveHost(address);
}

void TOrvaneFrm::Chromium1ResolvedHostAvailable(int result, const QStringList &resolvedIps)
{
    if (result == 0)
        ShowMessage(this, QStringLiteral("Resolved IPs : ") + resolvedIps.join(u','));
    else
        ShowMessage(this,
                    QStringLiteral("There was a problem resolving the host.\r\nError code : ")
                            + QString::number(result));
}

void TOrvaneFrm::Chromium1TextResultAvailable(const QString &aText)
{
    // A text result from the browser replaces the clipboard contents.
    QGuiApplication::clipboard()->setText(aText);
}

void TOrvaneFrm::Chromium1PrefsAvailable(bool aResultOK)
{
    ShowMessage(this,
                aResultOK ? QStringLiteral("The preferences file was generated successfully")
                          : QStringLiteral("There was a problem generating the preferences "
                                           "file."));
}

void TOrvaneFrm::CopyHtmlMsg()
{
    Chromium1->RetrieveHTML();
}

void TOrvaneFrm::CopyAllTextMsg()
{
    Chromium1->RetrieveText();
}

void TOrvaneFrm::CopyFrameIdsMsg()
{
    // The frames come back through the callback, and only then is the clipboard filled.
    Chromium1->RetrieveFrames([](const QList<FrameEntry> &frames) {
        QGuiApplication::clipboard()->setText(frameIdentifierLines(frames));
    });
}

void TOrvaneFrm::CopyFrameNamesMsg()
{
    Chromium1->RetrieveFrames([](const QList<FrameEntry> &frames) {
        QGuiApplication::clipboard()->setText(frameNameLines(frames));
    });
}

void TOrvaneFrm::SavePreferencesMsg()
{
    // This command sets its own extension and filter on the shared save dialog each time; an empty
    // file name saves nothing.
    SaveDialog1->DefaultExt = QStringLiteral("txt");
    SaveDialog1->Filter = QStringLiteral("Text files (*.txt)|*.TXT");
    if (SaveDialog1->Execute(this) && !SaveDialog1->FileName.isEmpty())
        Chromium1->SavePreferences(SaveDialog1->FileName);
}

void TOrvaneFrm::TakeSnapshotMsg()
{
    SaveDialog1->DefaultExt = QStringLiteral("bmp");
    SaveDialog1->Filter = QStringLiteral("Bitmap files (*.bmp)|*.BMP");
    if (!SaveDialog1->Execute(this) || SaveDialog1->FileName.isEmpty())
        return;
    QImage bitmap;
    // The image is written only when the browser reports that a snapshot was taken.
    if (Chromium1->TakeSnapshot(bitmap))
        saveSnapshot(bitmap, SaveDialog1->FileName);
}

// Downloads, printing and PDF.
void TOrvaneFrm::Chromium1BeforeDownload(QWebEnginePage *browser,
                                         QWebEngineDownloadRequest *downloadItem,
                                         const QString &suggestedName)
{
    // Only downloads of this browser that come with a request object are offered for saving.
    if (Chromium1->IsSameBrowser(browser) && downloadItem)
        SaveDownloadAs(*SaveDialog1, this, *downloadItem, suggestedName);
}

void TOrvaneFrm::Chromium1DownloadUpdated(QWebEnginePage *browser,
                                          QWebEngineDownloadRequest *downloadItem)
{
    if (!Chromium1->IsSameBrowser(browser) || !downloadItem)
        return;
    // Status text is shown only when DownloadStatusText returns some for the download's values.
    if (const std::optional<QString> text = DownloadStatusText(DownloadValuesOf(*downloadItem)))
        ShowStatusText(*text);
}

void TOrvaneFrm::Print1Click()
{
    PrintPage(*Chromium1, this);
}

void TOrvaneFrm::PrintinPDF1Click()
{
    PrintPageToPdf(*Chromium1, *SaveDialog1, this);
}

void TOrvaneFrm::Chromium1PdfPrintFinished(bool aResultOK)
{
    ShowMessage(this, PdfPrintResultText(aResultOK));
}

// A page's own print button prints as the tools menu does.
void TOrvaneFrm::Chromium1PrintRequested(QWebEnginePage *browser)
{
    if (Chromium1->IsSameBrowser(browser))
        Print1Click();
}

// Preferences, header capture and the text viewer.

void TOrvaneFrm::createPreferencesAndViewer()
{
    // Both windows are created once, with the main window as parent, and kept for every later
    // showing.
    PreferencesFrm = new TPreferencesFrm(this);
    SimpleTextViewerFrm = new TSimpleTextViewerFrm(this);
    connect(Preferences1, &QAction::triggered, this, &TOrvaneFrm::Preferences1Click);
    connect(Chromium1,
            &ChromiumBrowser::BeforeResourceLoad,
            this,
            &TOrvaneFrm::Chromium1BeforeResourceLoad);
    connect(Chromium1,
            &ChromiumBrowser::ResourceResponse,
            this,
            &TOrvaneFrm::Chromium1ResourceResponse);
}

void TOrvaneFrm::Preferences1Click()
{
    EditBrowserPreferences(*PreferencesFrm, *Chromium1, this);
}

void TOrvaneFrm::Chromium1BeforeResourceLoad(QWebEnginePage *browser,
                                             bool isMainFrame,
                                             const HttpHeaders &headers)
{
    // Only main-frame requests of this browser are kept. Each one replaces the previous lines, so
    // FRequest holds the headers of the last such request.
    if (Chromium1->IsSameBrowser(browser) && isMainFrame)
        FRequest = HeaderLines(headers);
}

void TOrvaneFrm::Chromium1ResourceResponse(QWebEnginePage *browser,
                                           bool isMainFrame,
                                           const HttpHeaders &headers)
{
    // Each main-frame response of this browser replaces FResponse on its own, independently of
    // FRequest.
    if (Chromium1->IsSameBrowser(browser) && isMainFrame)
        FResponse = HeaderLines(headers);
}

void TOrvaneFrm::ShowResponseMsg()
{
    // The request and response lines are combined into the viewer text at the moment the viewer is
    // shown.
    SimpleTextViewerFrm->Memo1->setPlainText(HeaderViewerText(FRequest, FResponse));
    SimpleTextViewerFrm->ShowModal();
}
