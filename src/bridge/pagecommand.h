#pragma once

#include <QString>
#include <QStringList>

// A page command message: what one call of myextension.delphicallback becomes. One of six
// names, with an argument list that is empty or holds one text at index 0.
struct PageCommandMessage
{
    QString name;
    QStringList arguments;

    bool operator==(const PageCommandMessage &) const = default;
};

namespace PageCommand {
inline const QString LoginPageLoad = QStringLiteral("JSLOGINPAGELOAD");
inline const QString LoginButtonClick = QStringLiteral("JSLOGINBUTTONCLICK");
inline const QString GetPayMoney = QStringLiteral("JSGETPAYMONEY");
inline const QString PayButtonClick = QStringLiteral("JSPAYBUTTONCLICK");
inline const QString SaveUserPw = QStringLiteral("JSSAVEUSERPW");
inline const QString CancelPay = QStringLiteral("JSCANCELPAY");
} // namespace PageCommand
