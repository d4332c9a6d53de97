#pragma once

#include "platform/privateprofile.h"

#include <QString>
#include <QStringList>

// Settings that belong to a deployment; read from the section "Deployment" of
// Softconfig.ini, which the program never writes.
struct DeploymentSettings
{
    QString StartURL;
    QString AlternateURL;
    QString PasswordKey;
    QString DefaultAuthCode;
    // Origins (scheme://host[:port]) allowed to use the page bridge.
    QStringList TrustedOrigins;
};

// The settings accessor of Softconfig.ini: every read and every write goes to the file.
class TIniprocess
{
public:
    // Softconfig.ini in orvaneHomeDir().
    TIniprocess();
    explicit TIniprocess(const QString &filePath);
    ~TIniprocess();

    QString filePath() const;

    // Text properties of section "Config"; writes raise ServiceError("Unable to write to <path>").
    QString PayMoney() const;
    void setPayMoney(const QString &value);
    QString UserCode() const;
    void setUserCode(const QString &value);
    QString UserPass() const; // key "Pass"
    void setUserPass(const QString &value);
    QString AuthCode() const;
    void setAuthCode(const QString &value);

    // Section "ClientShow", read only.
    int Showcomi() const;
    int ShowcomBaud() const;
    // Optional "Device": the device path that port "COM<Showcomi>" stands for; empty when unset.
    QString ShowDevice() const;

    // Section "Deployment", read only; a missing key takes its default.
    DeploymentSettings Deployment() const;

private:
    void write(const QString &section, const QString &key, const QString &value);

    PrivateProfile FIniFile;
};

// The origin of url as a browser spells it: "scheme://host[:port]", lower case, the scheme's
// default port left out; empty for an invalid address or one without a host.
QString originOf(const QString &url);
