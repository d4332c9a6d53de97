/*
 * Declares the shell's main window. It hosts the browser component, builds a navigation bar, a
 * status bar and a tools menu, and implements the shop services that the page command dispatcher
 * calls through the privately inherited PageCommandServices interface. Browser events reach it
 * through the Chromium1 handlers, and posted OrvaneMessageEvent messages reach it through event().
 * Tests find its child widgets and actions with findChild by object name, so those names are part
 * of what tests rely on.
 */
#pragma once

#include "bridge/pagecommanddispatcher.h"
#include "platform/resourceheaders.h"

#include <QMainWindow>
#include <QPoint>
#include <QStringList>

#include <memory>

class ChromiumBrowser;
class CustomerDisplay;
class QComboBox;
class QKeyEvent;
class QLabel;
class QAction;
class QMenu;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTimer;
class QUrl;
class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineProfile;
class BridgeSchemeHandler;
class TIniprocess;
class TOpenDialog;
class TSaveDialog;
class TPreferencesFrm;
class TSimpleTextViewerFrm;

// The shell's one window: the shop's application in the browser, a status bar, a hidden
// navigation bar, and the shop services that the pages reach through the page bridge.
// Its handlers are thin: the work is done by the services and the browser component.
class TOrvaneFrm : public QMainWindow, private PageCommandServices
{
    Q_OBJECT

public:
    // The tests create the profile and bridge first and pass them in. The fixture's teardown calls
    // ReleaseBrowser before releasing the profile, and only then destroys the window.
    TOrvaneFrm(QWebEngineProfile *profile, BridgeSchemeHandler *bridge, QWidget *parent = nullptr);
    ~TOrvaneFrm() override;

    ChromiumBrowser *browserComponent() const { return Chromium1; }
    // Both return references to the live members, so a holder sees any later changes to the lists.
    const QStringList &requestHeaders() const { return FRequest; }
    const QStringList &responseHeaders() const { return FResponse; }
    int DLLshowComi() const;

    // Writes to StatusPanel1, the same panel that download progress uses; a canceled download
    // leaves this text in place.
    void ShowStatusText(const QString &aText);
    void AddURL(const QString &aURL);
    // Shuts the browser down (page and view released); the profile can go after this.
    void ReleaseBrowser();

    // The inspection point that inspects no element.
    static QPoint noElementPoint();

protected:
    // Besides normal events, this receives posted OrvaneMessageEvent types. For msgShowDevTools,
    // wParam carries x in its high 16 bits and y in its low 16, so (300, 200) arrives as 19661000.
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createLayout();
    void createNavigationBar();
    void createStatusBar();
    void createToolsMenu();
    void connectBrowserEvents();

    void FormShow();
    void FormDestroy();
    void Timer1Timer();
    void Chromium1AfterCreated(QWebEnginePage *browser);
    void handleAfterCreated();

    void BackBtnClick();
    void ForwardBtnClick();
    void ReloadBtnClick();
    void StopBtnClick();
    void GoBtnClick();
    void ConfigBtnClick();
    void Chromium1AddressChange(QWebEnginePage *browser, const QUrl &url);
    void Chromium1TitleChange(QWebEnginePage *browser, const QString &title);
    void Chromium1LoadingStateChange(QWebEnginePage *browser,
                                     bool isLoading,
                                     bool canGoBack,
                                     bool canGoForward);
    void Chromium1StatusMessage(QWebEnginePage *browser, const QString &value);
    void Chromium1FullScreenModeChange(QWebEnginePage *browser, bool fullscreen);
    bool ApplicationEvents1Message(QKeyEvent *event);
    void HandleKeyDown(const QKeyEvent *event, bool &handled);
    void HandleKeyUp(const QKeyEvent *event, bool &handled);

    void Chromium1ProcessMessageReceived(QWebEnginePage *browser,
                                         const PageCommandMessage &message,
                                         const QString &origin);

    // The shop services the page commands reach.
    void FillLoginForm() override;
    void SaveLoginCodes(const QString &credentialJson) override;
    void SaveLoginCredentials(const QString &credentialJson) override;
    void ShowPayAmount(const QString &amountText) override;
    void ResetCustomerDisplay() override;
    void OpenCustomerDisplay();
    void CloseCustomerDisplay();

    // Docks the tools into Splitter1 at a quarter of the frame width and selects the element at
    // the point. Showing it again while it is open restores the quarter width and keeps the one
    // tools view.
    void ShowDevToolsAt(const QPoint &point);
    // Collapses DevTools to zero width and removes its tools view, so the next show makes a new
    // one.
    void HideDevToolsPanel();

    // Downloads, printing and PDF.
    void Chromium1BeforeDownload(QWebEnginePage *browser,
                                 QWebEngineDownloadRequest *downloadItem,
                                 const QString &suggestedName);
    // Shows "target : N%" when the total is known, "target : N bytes received" when it is not,
    // then "target completed" or "target canceled".
    void Chromium1DownloadUpdated(QWebEnginePage *browser, QWebEngineDownloadRequest *downloadItem);
    void Print1Click();
    // Reuses SaveDialog1, so it offers the file name the last download left there, with the PDF
    // filter and default extension pdf.
    void PrintinPDF1Click();
    void Chromium1PdfPrintFinished(bool aResultOK);
    void Chromium1PrintRequested(QWebEnginePage *browser);
    // Developer and maintenance tools.
    void connectDeveloperTools();
    // Sets DevTools1's caption to Show DevTools or Hide DevTools each time the menu opens.
    void PopupMenu1Popup();
    void DevTools1Click();
    void Openfile1Click();
    // Zoom moves through fixed steps from 0.25 to 5.0 and stays put at either end.
    void Inczoom1Click();
    void Deczoom1Click();
    void Resetzoom1Click();
    // Cancel falls back to the start address and empty input shows nothing. A name that fails to
    // resolve reports the engine's error code, for example -105.
    void Resolvehost1Click();
    void Chromium1ResolvedHostAvailable(int result, const QStringList &resolvedIps);
    void Chromium1TextResultAvailable(const QString &aText);
    void Chromium1PrefsAvailable(bool aResultOK);
    void CopyHtmlMsg();
    void CopyAllTextMsg();
    void CopyFrameIdsMsg();
    void CopyFrameNamesMsg();
    void SavePreferencesMsg();
    void TakeSnapshotMsg();

    QStringList FResponse;
    QStringList FRequest;
    TIniprocess *FIni = nullptr;

    QWidget *NavControlPnl = nullptr;
    QWidget *NavButtonPnl = nullptr;
    QPushButton *BackBtn = nullptr;
    QPushButton *ForwardBtn = nullptr;
    QPushButton *ReloadBtn = nullptr;
    QPushButton *StopBtn = nullptr;
    QWidget *URLEditPnl = nullptr;
    QComboBox *URLCbx = nullptr;
    QWidget *ConfigPnl = nullptr;
    QPushButton *GoBtn = nullptr;
    QPushButton *ConfigBtn = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *CEFWindowParent1 = nullptr;
    QWidget *DevTools = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusPanel0 = nullptr;
    QLabel *StatusPanel1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *DevTools1 = nullptr;
    QAction *Openfile1 = nullptr;
    QAction *Print1 = nullptr;
    QAction *PrintinPDF1 = nullptr;
    QMenu *Zoom1 = nullptr;
    QAction *Inczoom1 = nullptr;
    QAction *Deczoom1 = nullptr;
    QAction *Resetzoom1 = nullptr;
    QAction *Preferences1 = nullptr;
    QAction *Resolvehost1 = nullptr;
    // Shared by downloads and PDF printing, so its FileName carries over from one to the other.
    std::unique_ptr<TSaveDialog> SaveDialog1;
    std::unique_ptr<TOpenDialog> OpenDialog1;
    QTimer *Timer1 = nullptr;
    ChromiumBrowser *Chromium1 = nullptr;
    CustomerDisplay *m_customerDisplay = nullptr;
    std::unique_ptr<PageCommandDispatcher> m_dispatcher;
    bool m_shown = false;

    // Preferences, header capture and the text viewer.
    void createPreferencesAndViewer();
    void Preferences1Click();
    void Chromium1BeforeResourceLoad(QWebEnginePage *browser,
                                     bool isMainFrame,
                                     const HttpHeaders &headers);
    void Chromium1ResourceResponse(QWebEnginePage *browser,
                                   bool isMainFrame,
                                   const HttpHeaders &headers);
    void ShowResponseMsg();
    TPreferencesFrm *PreferencesFrm = nullptr;
    TSimpleTextViewerFrm *SimpleTextViewerFrm = nullptr;
};
