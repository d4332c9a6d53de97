/*
 * Reads and writes the program's INI settings file through a PrivateProfile. Each getter reads its
 * key afresh with a fallback, and each setter goes through write, which raises ServiceError when
 * the file refuses the value. The Deployment section is only read. Deployment() fills every empty
 * key from the built-in defaults and derives the trusted origins, either from the listed entries
 * or from the two login addresses, all normalized by originOf and kept once each.
 */
#include "uIniprocess.h"

#include "platform/orvanehome.h"
#include "services/serviceerror.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString ConfigSection = u"Config"_s;
const QString ClientShowSection = u"ClientShow"_s;
const QString DeploymentSection = u"Deployment"_s;

const QString DefaultStartURL = u"http://127.0.0.1:8765/wechat/memberAdmin/login.html"_s;
const QString DefaultAlternateURL = u"http://localhost:8765/wechat/memberAdmin/login.html"_s;
const QString DefaultPasswordKey = u"47203518"_s;
const QString DefaultDefaultAuthCode = u"808"_s;

// The port a browser leaves out of an origin for this scheme; -1 for any other scheme, which
// equals what QUrl::port() gives for an address without a port.
int defaultPort(const QString &scheme)
{
    if (scheme == u"http" || scheme == u"ws")
        return 80;
    if (scheme == u"https" || scheme == u"wss")
        return 443;
    return -1;
}

// Every key of "Deployment" that is missing or empty takes its default: an empty address,
// password key or auth code would only lock the counter out, and an empty origin list
// would trust no page at all.
QString deploymentValue(const PrivateProfile &ini, const QString &key, const QString &defaultValue)
{
    const QString value = ini.readString(DeploymentSection, key, QString());
    return value.isEmpty() ? defaultValue : value;
}

void appendOrigin(QStringList &origins, const QString &url)
{
    const QString origin = originOf(url);
    if (!origin.isEmpty() && !origins.contains(origin))
        origins.append(origin);
}

} // namespace

TIniprocess::TIniprocess()
    : TIniprocess(QDir(orvaneHomeDir()).filePath(u"Softconfig.ini"_s))
{}

// The path is made absolute here, against the working directory at construction, so filePath() and
// the write error keep naming the same file later.
TIniprocess::TIniprocess(const QString &filePath)
    : FIniFile(QFileInfo(filePath).absoluteFilePath())
{}

TIniprocess::~TIniprocess() = default;

QString TIniprocess::filePath() const
{
    return FIniFile.filePath();
}

QString TIniprocess::PayMoney() const
{
    return FIniFile.readString(ConfigSection, u"PayMoney"_s, u"0"_s);
}

void TIniprocess::setPayMoney(const QString &value)
{
    write(ConfigSection, u"PayMoney"_s, value);
}

QString TIniprocess::UserCode() const
{
    return FIniFile.readString(ConfigSection, u"UserCode"_s, u"boss"_s);
}

void TIniprocess::setUserCode(const QString &value)
{
    write(ConfigSection, u"UserCode"_s, value);
}

QString TIniprocess::UserPass() const
{
    return FIniFile.readString(ConfigSection, u"Pass"_s, QString());
}

void TIniprocess::setUserPass(const QString &value)
{
    write(ConfigSection, u"Pass"_s, value);
}

// A missing AuthCode falls back to the deployment's DefaultAuthCode, and that falls back to the
// built-in one when it is also empty.
QString TIniprocess::AuthCode() const
{
    return FIniFile.readString(
            ConfigSection,
            u"AuthCode"_s,
            deploymentValue(FIniFile, u"DefaultAuthCode"_s, DefaultDefaultAuthCode));
}

void TIniprocess::setAuthCode(const QString &value)
{
    write(ConfigSection, u"AuthCode"_s, value);
}

int TIniprocess::Showcomi() const
{
    return FIniFile.readInteger(ClientShowSection, u"Com"_s, 2);
}

int TIniprocess::ShowcomBaud() const
{
    return FIniFile.readInteger(ClientShowSection, u"baud"_s, 2400);
}

QString TIniprocess::ShowDevice() const
{
    return FIniFile.readString(ClientShowSection, u"Device"_s, QString());
}

DeploymentSettings TIniprocess::Deployment() const
{
    DeploymentSettings settings;
    settings.StartURL = deploymentValue(FIniFile, u"StartURL"_s, DefaultStartURL);
    settings.AlternateURL = deploymentValue(FIniFile, u"AlternateURL"_s, DefaultAlternateURL);
    settings.PasswordKey = deploymentValue(FIniFile, u"PasswordKey"_s, DefaultPasswordKey);
    settings.DefaultAuthCode
            = deploymentValue(FIniFile, u"DefaultAuthCode"_s, DefaultDefaultAuthCode);

    const QString trusted = deploymentValue(FIniFile, u"TrustedOrigins"_s, QString());
    if (trusted.isEmpty()) {
        appendOrigin(settings.TrustedOrigins, settings.StartURL);
        appendOrigin(settings.TrustedOrigins, settings.AlternateURL);
    } else {
        // Spelled as the browser spells them, so "HTTP://Shop:80" still matches its pages;
        // an entry without a host is no origin and is dropped.
        for (const QString &entry : trusted.simplified().split(u' '))
            appendOrigin(settings.TrustedOrigins, entry);
    }
    return settings;
}

// A failed write raises ServiceError with the absolute path of the file instead of returning a
// status.
void TIniprocess::write(const QString &section, const QString &key, const QString &value)
{
    if (!FIniFile.writeString(section, key, value))
        throw ServiceError(u"Unable to write to %1"_s.arg(filePath()));
}

QString originOf(const QString &url)
{
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return {};
    QUrl origin;
    origin.setScheme(parsed.scheme().toLower());
    origin.setHost(parsed.host().toLower());
    // Scheme and host are lowered so differently spelled addresses compare equal. The port is set
    // only when it differs from the scheme's default, and an absent port (-1) leaves it unset.
    const int port = parsed.port();
    if (port != defaultPort(origin.scheme()))
        origin.setPort(port);
    return QString::fromLatin1(origin.toEncoded());
}
