#pragma once

#include <QWebEnginePage>

// The browser's page: every frame gets the page bridge before any page script runs, and no
// frame may navigate to the bridge's private scheme.
class ShellPage : public QWebEnginePage
{
    Q_OBJECT

public:
    ShellPage(QWebEngineProfile *profile, QObject *parent = nullptr);

Q_SIGNALS:
    // A sub-frame is about to show another address.
    void frameNavigated(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
};
