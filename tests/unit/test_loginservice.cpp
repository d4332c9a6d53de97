/*
 * Tests the login helpers that carry codes and a password between a web page's login form and the
 * Softconfig.ini settings file. BuildFillScript and FillLoginScript produce JavaScript, and
 * runFillScript runs it in a QJSEngine against a fake document so the test can read what each form
 * field would receive. SaveLoginCredentials and SaveLoginCodes take the page's JSON text and write
 * the codes, plus a password encrypted by DesEncryptHex and stored as hex, through a TIniprocess.
 * Each fixture test uses its own temporary folder. Failures surface as ServiceError, and the tests
 * check the message and that the file text is left as it was.
 */
#include "services/des_unit.h"
#include "services/loginservice.h"
#include "services/serviceerror.h"
#include "services/uIniprocess.h"
#include "support/coreapplication.h"

#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The same key must be given to both the save and fill helpers; the tests only rely on that
// pairing, not on the key's value.
const QString passwordKey = QStringLiteral("47203518");

// Runs a fill script against a stand-in document and returns the three elements' values;
// "untouched" where the script did not set one.
struct FilledForm
{
    QString authCode, userCode, password;
    // Set from the script's pwned flag. Only the prelude's alert() sets that flag, so true means
    // injected code ran.
    bool otherScriptRan = false;
};

FilledForm runFillScript(const QString &script)
{
    ensureCoreApplication();
    QJSEngine engine;
    // getElementById looks ids up in elements, so any other id yields undefined. Assigning .value
    // to undefined throws, and the isError check below catches it.
    engine.evaluate(QStringLiteral(
            "var pwned = false; var elements = {AuthCode: {value: 'untouched'},"
            " UserCode: {value: 'untouched'}, UserPassword: {value: 'untouched'}};"
            "var document = {getElementById: function (id) { return elements[id]; }};"
            "function alert() { pwned = true; }"));
    const QJSValue result = engine.evaluate(script);
    // A failed evaluation is reported but the field values are still read, so the failure output
    // shows what was set before the error.
    EXPECT_FALSE(result.isError()) << result.toString().toStdString();
    const QJSValue elements = engine.globalObject().property(QStringLiteral("elements"));
    return {elements.property(QStringLiteral("AuthCode"))
                    .property(QStringLiteral("value"))
                    .toString(),
            elements.property(QStringLiteral("UserCode"))
                    .property(QStringLiteral("value"))
                    .toString(),
            elements.property(QStringLiteral("UserPassword"))
                    .property(QStringLiteral("value"))
                    .toString(),
            engine.globalObject().property(QStringLiteral("pwned")).toBool()};
}

class LoginServiceTest : public ::testing::Test
{
protected:
    // m_ini is built from this path in its initialiser, so m_dir must be declared, and thus
    // constructed, before m_ini.
    QString iniPath() const { return m_dir.filePath(QStringLiteral("Softconfig.ini")); }
    QString iniText() const
    {
        QFile file(iniPath());
        // An absent file yields an empty string. That lets a test compare the text before and
        // after a call even when nothing was ever written.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    TIniprocess m_ini{iniPath()};
};

} // namespace

TEST(FillScript, AnySavedValueArrivesUnchangedAndRunsNothingElse)
{
    // The values include quotes and backslashes, attempts to close the literal and call alert, the
    // line breaks U+2028 and U+2029 that JavaScript treats as line terminators, a script end tag,
    // a lone surrogate, NUL, and a null QString. Every one must arrive in its field unchanged.
    const QString values[] = {
            QStringLiteral("plain"),
            QStringLiteral("quote\" apostrophe' backslash\\ end"),
            QStringLiteral("\"); alert(1); (\""),
            QStringLiteral("'); alert(1); ('"),
            QStringLiteral("line\nbreak\rreturn\ttab"),
            QString::fromUtf16(u"separators\u2028and\u2029"),
            QStringLiteral("</script><script>alert(1)</script>"),
            QString::fromUtf16(u"unicode \u00e9\u4e2d\U0001F600"),
            QString(QChar(0xD800)) + QStringLiteral("lone surrogate"),
            QString(QChar(0)) + QStringLiteral("nul"),
            QString(),
    };
    for (const QString &value : values) {
        // Appending '!' and '2' makes the three fields differ, so a script that put a value into
        // the wrong field would fail.
        const QString password = value + QStringLiteral("!");
        const FilledForm form = runFillScript(BuildFillScript(value, value + u'2', &password));
        EXPECT_EQ(form.authCode, value) << value.toStdString();
        EXPECT_EQ(form.userCode, value + u'2');
        EXPECT_EQ(form.password, password);
        EXPECT_FALSE(form.otherScriptRan);
    }
}

TEST(FillScript, HasNoPasswordStatementWithoutPassword)
{
    // A null password pointer must produce no password statement at all. The script must still
    // start directly with the first getElementById call.
    const QString script = BuildFillScript(QStringLiteral("808"), QStringLiteral("boss"), nullptr);
    EXPECT_FALSE(script.contains(QStringLiteral("UserPassword")));
    EXPECT_TRUE(script.startsWith(QStringLiteral("document.getElementById(")));
    EXPECT_EQ(runFillScript(script).password, QStringLiteral("untouched"));
}

TEST_F(LoginServiceTest, WithoutSettingsFileFillsDefaultsAndNoPassword)
{
    // When no settings file exists, the user code falls back to "boss" and the auth code to the
    // deployment default. Filling must not create the file.
    const FilledForm form = runFillScript(FillLoginScript(m_ini, passwordKey));
    EXPECT_EQ(form.authCode, m_ini.Deployment().DefaultAuthCode);
    EXPECT_EQ(form.userCode, QStringLiteral("boss"));
    EXPECT_EQ(form.password, QStringLiteral("untouched"));
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_F(LoginServiceTest, SavedCredentialsComeBackExactly)
{
    const QString json = QStringLiteral(
            R"({"usercode":"o\"neil\\x","authcode":"123","userpass":"p\u00e4ss\nw'rd"} trailing)");
    SaveLoginCredentials(m_ini, json, passwordKey);

    const QString stored = m_ini.UserPass();
    EXPECT_EQ(stored, DesEncryptHex(QString::fromUtf16(u"p\u00e4ss\nw'rd"), passwordKey));
    // The stored hex is upper case, and the Pass= line in the file holds exactly that text.
    EXPECT_EQ(stored, stored.toUpper());
    EXPECT_TRUE(iniText().contains(QStringLiteral("Pass=") + stored));

    const FilledForm form = runFillScript(FillLoginScript(m_ini, passwordKey));
    EXPECT_EQ(form.userCode, QStringLiteral("o\"neil\\x"));
    EXPECT_EQ(form.authCode, QStringLiteral("123"));
    EXPECT_EQ(form.password, QString::fromUtf16(u"p\u00e4ss\nw'rd"));
}

TEST_F(LoginServiceTest, LoginWithoutRememberingForgetsThePassword)
{
    SaveLoginCredentials(
            m_ini,
            QStringLiteral(R"({"usercode":"ann","authcode":"111","userpass":"secret"})"),
            passwordKey);
    // SaveLoginCodes ignores the password and clears Pass. An empty usercode keeps the saved "ann"
    // while authcode 222 replaces 111. With Pass empty, the fill script sets no password.
    SaveLoginCodes(m_ini,
                   QStringLiteral(R"({"usercode":"","authcode":"222","userpass":"ignored"})"));
    EXPECT_EQ(m_ini.UserCode(), QStringLiteral("ann"));
    EXPECT_EQ(m_ini.AuthCode(), QStringLiteral("222"));
    EXPECT_TRUE(iniText().contains(QStringLiteral("Pass=\r\n"))
                || iniText().contains(QStringLiteral("Pass=\n")));
    EXPECT_EQ(runFillScript(FillLoginScript(m_ini, passwordKey)).password,
              QStringLiteral("untouched"));
}

TEST_F(LoginServiceTest, CredentialJsonIsReadByExactMemberNames)
{
    struct Row
    {
        const char *json;
        const char *userCode;
        const char *authCode;
    };
    // Member names are case-sensitive, so capitalised names fall back to "boss" and "808". Numbers
    // and booleans are stored as their JSON text, while null and arrays fall back to the defaults.
    // When two objects follow each other, only the first is read.
    const Row rows[] = {
            {R"({"UserCode":"capitals","AuthCode":"999"})", "boss", "808"},
            {R"({"usercode":12345,"authcode":true})", "12345", "true"},
            {R"({"usercode":null,"authcode":["x"]})", "boss", "808"},
            {R"({"usercode":"first"} {"usercode":"second"})", "first", "808"},
    };
    for (const Row &row : rows) {
        // Removing the file between rows makes each row start from defaults instead of the
        // previous row's values.
        QFile::remove(iniPath());
        SaveLoginCodes(m_ini, QString::fromUtf8(row.json));
        EXPECT_EQ(m_ini.UserCode(), QString::fromUtf8(row.userCode)) << row.json;
        EXPECT_EQ(m_ini.AuthCode(), QString::fromUtf8(row.authCode)) << row.json;
    }
}

TEST_F(LoginServiceTest, TextThatIsNoJsonObjectChangesNothing)
{
    SaveLoginCredentials(
            m_ini, QStringLiteral(R"({"usercode":"ann","userpass":"secret"})"), passwordKey);
    const QString before = iniText();
    // These cover non-JSON text, empty text, an array and a bare string. Most contain "secret", so
    // an error message that echoed its input would be caught. Both save calls must throw, and the
    // file must stay byte-for-byte the same.
    for (const QString &text : {QStringLiteral("not json secret"),
                                QStringLiteral(""),
                                QStringLiteral("[1,2]"),
                                QStringLiteral("\"secret\"")}) {
        try {
            SaveLoginCodes(m_ini, text);
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const ServiceError &error) {
            EXPECT_FALSE(error.message().contains(QStringLiteral("secret")));
        }
        EXPECT_THROW(SaveLoginCredentials(m_ini, text, passwordKey), ServiceError);
        EXPECT_EQ(iniText(), before);
    }
}

TEST_F(LoginServiceTest, PasswordEndingInNulKeepsOldPasswordButSavesCodes)
{
    SaveLoginCredentials(m_ini, QStringLiteral(R"({"userpass":"old"})"), passwordKey);
    const QString oldPass = m_ini.UserPass();
    // The ServiceError comes from the password ending in NUL. The usercode from the same call is
    // still saved, so the codes are written before the password is checked, and the old password
    // stays.
    EXPECT_THROW(
            SaveLoginCredentials(m_ini,
                                 QStringLiteral(R"({"usercode":"bob","userpass":"new\u0000"})"),
                                 passwordKey),
            ServiceError);
    EXPECT_EQ(m_ini.UserCode(), QStringLiteral("bob"));
    EXPECT_EQ(m_ini.UserPass(), oldPass);
}

TEST_F(LoginServiceTest, StoredPasswordThatIsNotHexFillsNothing)
{
    // "ZZ12" is not hex, so decoding the stored password fails. FillLoginScript throws with
    // exactly this message instead of returning a script.
    m_ini.setUserPass(QStringLiteral("ZZ12"));
    try {
        FillLoginScript(m_ini, passwordKey);
        ADD_FAILURE() << "no error";
    } catch (const ServiceError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Error: not a Hex String"));
    }
}
