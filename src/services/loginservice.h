#pragma once

#include <QString>

class TIniprocess;

// Login auto-fill and credential saving over the settings file and the cipher.

// The script that sets the elements "AuthCode", "UserCode" and (only when a password is given)
// "UserPassword" of the page to the given texts, each as an escaped string literal.
QString BuildFillScript(const QString &authCode, const QString &userCode, const QString *password);

// The fill script from the saved values; raises ServiceError when the saved password is not
// hexadecimal text (then nothing is to be filled).
QString FillLoginScript(const TIniprocess &ini, const QString &passwordKey);

// Save the user and authorization codes from the credential JSON and forget the password.
void SaveLoginCodes(TIniprocess &ini, const QString &credentialJson);
// Save the codes and the password (encrypted under passwordKey) from the credential JSON.
void SaveLoginCredentials(TIniprocess &ini,
                          const QString &credentialJson,
                          const QString &passwordKey);
