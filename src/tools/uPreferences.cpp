/*
 * Builds the preferences dialog in code at fixed positions and runs it. EditBrowserPreferences
 * copies the browser's proxy and custom header settings into the fields and shows the dialog
 * modally. When the dialog is accepted, it writes the fields back and asks the browser to apply
 * them. A queue of prepared answers can take the user's place: ShowModal takes the next answer
 * instead of showing the dialog.
 */
#include "uPreferences.h"

#include "dialogs.h"
#include "platform/chromiumbrowser.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>

#include <limits>

namespace {

// Shared by every dialog instance and kept for the whole program. setNextAnswer appends to it, and
// ShowModal takes answers from the front in order.
QList<TPreferencesFrm::Answer> &answers()
{
    static QList<TPreferencesFrm::Answer> queue;
    return queue;
}

// The label is sized to its caption after it is placed, so only its top-left position is fixed.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption, int x, int y)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

// Edits and lists share a height of 21 pixels; positions are relative to the parent, here a group
// box.
QLineEdit *makeEdit(QWidget *parent, const char *name, int x, int y, int width)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(x, y, width, 21);
    return edit;
}

QComboBox *
makeList(QWidget *parent, const char *name, int x, int y, int width, const QStringList &items)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setGeometry(x, y, width, 21);
    list->addItems(items);
    return list;
}

// Neither auto-default nor default, so Return never clicks a button; keyPressEvent also swallows
// that key.
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, int x, int y)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, y, 75, 25);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// A decimal integer with an optional sign that fits in 32 bits, nothing else.
bool toInteger(const QString &text, int &value)
{
    // The pattern refuses blanks and anything but digits after one leading sign. toLongLong then
    // checks the range, so "2147483648" is refused while "-2147483648" fits.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(text).hasMatch())
        return false;
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return false;
    // value is written only on success, so the caller's earlier value survives a refused text.
    value = int(number);
    return true;
}

} // namespace

TPreferencesFrm::TPreferencesFrm(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint
                      | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("PreferencesFrm"));
    setWindowTitle(QStringLiteral("Preferences"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    // Fixed size; with MSWindowsFixedSizeDialogHint the frame also offers no resizing on Windows.
    setFixedSize(428, 363);

    GroupBox1 = new QGroupBox(QStringLiteral(" Proxy "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 412, 223);
    ProxyTypeLbl = makeLabel(GroupBox1, "ProxyTypeLbl", QStringLiteral("Type"), 12, 27);
    // The item order is what ProxyType is read and stored as: EditBrowserPreferences copies the
    // index unchanged in both directions.
    ProxyTypeCbx = makeList(GroupBox1,
                            "ProxyTypeCbx",
                            108,
                            24,
                            292,
                            {QStringLiteral("Direct"),
                             QStringLiteral("Autodetect"),
                             QStringLiteral("System"),
                             QStringLiteral("Fixed servers"),
                             QStringLiteral("PAC script")});
    ProxyServerLbl = makeLabel(GroupBox1, "ProxyServerLbl", QStringLiteral("Server"), 12, 56);
    // Indexes 0, 1 and 2 stand for HTTP, SOCKS4 and SOCKS5; EditBrowserPreferences converts them
    // to and from the browser's scheme values.
    ProxySchemeCb = makeList(
            GroupBox1,
            "ProxySchemeCb",
            108,
            53,
            70,
            {QStringLiteral("HTTP"), QStringLiteral("SOCKS4"), QStringLiteral("SOCKS5")});
    ProxyServerEdt = makeEdit(GroupBox1, "ProxyServerEdt", 184, 53, 216);
    ProxyPortLbl = makeLabel(GroupBox1, "ProxyPortLbl", QStringLiteral("Port"), 12, 83);
    ProxyPortEdt = makeEdit(GroupBox1, "ProxyPortEdt", 108, 80, 292);
    // Only digits, at most five, so the port text is never negative and stays below 100000. An
    // empty text is still allowed and is refused later by toInteger.
    ProxyPortEdt->setMaxLength(5);
    ProxyPortEdt->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]*")), ProxyPortEdt));
    // Shown until EditBrowserPreferences puts the browser's port in its place.
    ProxyPortEdt->setText(QStringLiteral("80"));
    ProxyUsernameLbl
            = makeLabel(GroupBox1, "ProxyUsernameLbl", QStringLiteral("Username"), 12, 110);
    ProxyUsernameEdt = makeEdit(GroupBox1, "ProxyUsernameEdt", 108, 107, 292);
    ProxyPasswordLbl
            = makeLabel(GroupBox1, "ProxyPasswordLbl", QStringLiteral("Password"), 12, 137);
    ProxyPasswordEdt = makeEdit(GroupBox1, "ProxyPasswordEdt", 108, 134, 292);
    ProxyPasswordEdt->setEchoMode(QLineEdit::Password);
    ProxyPasswordEdt->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    ProxyScriptURLLbl
            = makeLabel(GroupBox1, "ProxyScriptURLLbl", QStringLiteral("Script URL"), 12, 164);
    ProxyScriptURLEdt = makeEdit(GroupBox1, "ProxyScriptURLEdt", 108, 161, 292);
    ProxyByPassListLbl
            = makeLabel(GroupBox1, "ProxyByPassListLbl", QStringLiteral("ByPass list"), 12, 191);
    ProxyByPassListEdt = makeEdit(GroupBox1, "ProxyByPassListEdt", 108, 188, 292);

    GroupBox2 = new QGroupBox(QStringLiteral(" Custom header "), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(8, 237, 412, 84);
    HeaderNameLbl = makeLabel(GroupBox2, "HeaderNameLbl", QStringLiteral("Name"), 12, 26);
    HeaderNameEdt = makeEdit(GroupBox2, "HeaderNameEdt", 108, 23, 292);
    HeaderValueLbl = makeLabel(GroupBox2, "HeaderValueLbl", QStringLiteral("Value"), 12, 53);
    HeaderValueEdt = makeEdit(GroupBox2, "HeaderValueEdt", 108, 50, 292);

    Button1 = makeButton(this, "Button1", QStringLiteral("Ok"), 232, 330);
    Button2 = makeButton(this, "Button2", QStringLiteral("Cancel"), 345, 330);
    // Ok and Cancel end the dialog with Accepted and Rejected, which exec returns through
    // ShowModal.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TPreferencesFrm::setNextAnswer(Answer answer)
{
    answers().append(std::move(answer));
}

int TPreferencesFrm::ShowModal()
{
    // A queued answer is called with the dialog, and its result takes the place of exec; the
    // dialog is then neither shown nor moved.
    if (!answers().isEmpty())
        return answers().takeFirst()(*this);
    // Centred on the primary screen's free area each time it is shown; without a screen it keeps
    // its position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return exec();
}

void TPreferencesFrm::keyPressEvent(QKeyEvent *event)
{
    // Escape, Return and Enter are swallowed, so only the buttons and the close box end the
    // dialog.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        break;
    default:
        QDialog::keyPressEvent(event);
    }
}

void EditBrowserPreferences(TPreferencesFrm &dialog, ChromiumBrowser &browser, QWidget *owner)
{
    // SOCKS4 and SOCKS5 map to indexes 1 and 2; any other scheme shows as HTTP.
    dialog.ProxySchemeCb->setCurrentIndex(browser.ProxyScheme == psSOCKS4   ? 1
                                          : browser.ProxyScheme == psSOCKS5 ? 2
                                                                            : 0);
    dialog.ProxyTypeCbx->setCurrentIndex(browser.ProxyType);
    dialog.ProxyServerEdt->setText(browser.ProxyServer);
    dialog.ProxyPortEdt->setText(QString::number(browser.ProxyPort));
    dialog.ProxyUsernameEdt->setText(browser.ProxyUsername);
    dialog.ProxyPasswordEdt->setText(browser.ProxyPassword);
    dialog.ProxyScriptURLEdt->setText(browser.ProxyScriptURL);
    dialog.ProxyByPassListEdt->setText(browser.ProxyByPassList);
    dialog.HeaderNameEdt->setText(browser.CustomHeaderName());
    dialog.HeaderValueEdt->setText(browser.CustomHeaderValue());

    // Anything but Accepted leaves the browser untouched.
    if (dialog.ShowModal() != QDialog::Accepted)
        return;

    browser.ProxyType = dialog.ProxyTypeCbx->currentIndex();
    browser.ProxyServer = dialog.ProxyServerEdt->text();
    const QString portText = dialog.ProxyPortEdt->text();
    int port = 0;
    // An empty port field, which the validator lets through, is refused here: it gives the message
    // "'' is not a valid integer value".
    if (!toInteger(portText, port)) {
        ShowMessage(owner, QStringLiteral("'%1' is not a valid integer value").arg(portText));
        return;
    }
    browser.ProxyPort = port;
    browser.ProxyUsername = dialog.ProxyUsernameEdt->text();
    browser.ProxyPassword = dialog.ProxyPasswordEdt->text();
    browser.ProxyScriptURL = dialog.ProxyScriptURLEdt->text();
    browser.ProxyByPassList = dialog.ProxyByPassListEdt->text();
    browser.setCustomHeaderName(dialog.HeaderNameEdt->text());
    browser.setCustomHeaderValue(dialog.HeaderValueEdt->text());
    // Index 1 gives SOCKS4, 2 gives SOCKS5 and anything else HTTP, the reverse of the mapping made
    // when the dialog opens.
    const int scheme = dialog.ProxySchemeCb->currentIndex();
    browser.ProxyScheme = scheme == 1 ? psSOCKS4 : scheme == 2 ? psSOCKS5 : psHTTP;

    // UpdatePreferences returns text about what it could not apply; an empty text means there is
    // nothing to report.
    const QString notApplied = browser.UpdatePreferences();
    if (!notApplied.isEmpty())
        ShowMessage(owner, notApplied);
}
