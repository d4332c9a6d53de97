#pragma once

#include <QDialog>

#include <functional>

class ChromiumBrowser;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// The preferences dialog: the proxy through which the browser reaches the network and one custom
// request header. Created once and kept; every showing is filled afresh.
class TPreferencesFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TPreferencesFrm(QWidget *parent = nullptr);

    // Where tests answer the dialog instead of a person: the next showing calls `answer` with the
    // filled dialog, shows nothing and gives the result that `answer` returns.
    using Answer = std::function<int(TPreferencesFrm &dialog)>;
    static void setNextAnswer(Answer answer);

    // Shows the dialog modally, centred on the screen; QDialog::Accepted only for "Ok".
    int ShowModal();

    QGroupBox *GroupBox1;
    QLabel *ProxyTypeLbl;
    QComboBox *ProxyTypeCbx;
    QLabel *ProxyServerLbl;
    QComboBox *ProxySchemeCb;
    QLineEdit *ProxyServerEdt;
    QLabel *ProxyPortLbl;
    QLineEdit *ProxyPortEdt;
    QLabel *ProxyUsernameLbl;
    QLineEdit *ProxyUsernameEdt;
    QLabel *ProxyPasswordLbl;
    QLineEdit *ProxyPasswordEdt;
    QLabel *ProxyScriptURLLbl;
    QLineEdit *ProxyScriptURLEdt;
    QLabel *ProxyByPassListLbl;
    QLineEdit *ProxyByPassListEdt;
    QGroupBox *GroupBox2;
    QLabel *HeaderNameLbl;
    QLineEdit *HeaderNameEdt;
    QLabel *HeaderValueLbl;
    QLineEdit *HeaderValueEdt;
    QPushButton *Button1;
    QPushButton *Button2;

protected:
    // Neither Enter nor Escape closes the dialog: only its buttons and its title bar do.
    void keyPressEvent(QKeyEvent *event) override;
};

// Fills `dialog` from the browser component's proxy and custom header settings, shows it, and on
// "Ok" writes the fields back and applies them. A port that is not an integer is reported and
// stops the write-back where it stands. What the engine cannot apply is reported too.
void EditBrowserPreferences(TPreferencesFrm &dialog, ChromiumBrowser &browser, QWidget *owner);
