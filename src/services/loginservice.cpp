#include "loginservice.h"

#include "des_unit.h"
#include "serviceerror.h"
#include "uIniprocess.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace {

// A script string literal that holds `text` unchanged: everything outside printable ASCII,
// and every character that could end or change the literal, is written as a \uXXXX escape,
// so quotes, backslashes, line breaks, U+2028/U+2029 and lone surrogates all arrive as text.
QString scriptStringLiteral(const QString &text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    literal += u'"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = u >= 0x20 && u < 0x7f && u != u'"' && u != u'\'' && u != u'\\'
                           && u != u'<' && u != u'>';
        if (plain)
            literal += c;
        else
            literal += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
    }
    literal += u'"';
    return literal;
}

QString setValueStatement(const QString &elementId, const QString &value)
{
    return QStringLiteral("document.getElementById(%1).value=%2;")
            .arg(scriptStringLiteral(elementId), scriptStringLiteral(value));
}

struct Credentials
{
    QString usercode;
    QString authcode;
    QString userpass;
};

// A member's text: strings as they are, numbers and Booleans in their JSON form; null, objects
// and arrays count as not sent.
QString memberText(const nlohmann::json &object, const char *name)
{
    const auto it = object.find(name);
    if (it == object.end())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number() || it->is_boolean())
        return QString::fromStdString(it->dump());
    return {};
}

// The first JSON value of the text; what follows it is ignored. Text that holds no JSON object
// changes nothing. The error message carries no part of the text, which may hold a password.
Credentials parseCredentials(const QString &credentialJson)
{
    std::istringstream stream(credentialJson.toStdString());
    nlohmann::json value;
    try {
        stream >> value;
    } catch (const nlohmann::json::exception &) {
        throw ServiceError(QStringLiteral("The credential text is not JSON"));
    }
    if (!value.is_object())
        throw ServiceError(QStringLiteral("The credential text is not a JSON object"));
    return {memberText(value, "usercode"),
            memberText(value, "authcode"),
            memberText(value, "userpass")};
}

void saveCodes(TIniprocess &ini, const Credentials &credentials)
{
    if (!credentials.usercode.isEmpty())
        ini.setUserCode(credentials.usercode);
    if (!credentials.authcode.isEmpty())
        ini.setAuthCode(credentials.authcode);
}

} // namespace

QString BuildFillScript(const QString &authCode, const QString &userCode, const QString *password)
{
    QString script = setValueStatement(QStringLiteral("AuthCode"), authCode)
                     + setValueStatement(QStringLiteral("UserCode"), userCode);
    if (password)
        script += setValueStatement(QStringLiteral("UserPassword"), *password);
    return script;
}

QString FillLoginScript(const TIniprocess &ini, const QString &passwordKey)
{
    const QString authCode = ini.AuthCode();
    const QString userCode = ini.UserCode();
    const QString stored = ini.UserPass();
    if (stored.isEmpty())
        return BuildFillScript(authCode, userCode, nullptr);
    const QString password = DesDecryptHex(stored, passwordKey);
    return BuildFillScript(authCode, userCode, &password);
}

void SaveLoginCodes(TIniprocess &ini, const QString &credentialJson)
{
    saveCodes(ini, parseCredentials(credentialJson));
    ini.setUserPass(QString());
}

void SaveLoginCredentials(TIniprocess &ini,
                          const QString &credentialJson,
                          const QString &passwordKey)
{
    const Credentials credentials = parseCredentials(credentialJson);
    saveCodes(ini, credentials);
    if (credentials.userpass.isEmpty())
        ini.setUserPass(QString());
    else
        ini.setUserPass(DesEncryptHex(credentials.userpass, passwordKey));
}
