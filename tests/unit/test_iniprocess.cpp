/*
 * Tests TIniprocess, which reads settings from an INI file whose path it is given, or which it
 * finds in a home folder named by an environment variable. The tests write exact bytes with
 * writeBytes and then check several things: every read goes back to the file, missing or unusable
 * values fall back to defaults, setters rewrite only their own keys and create the file on the
 * first write, and refused writes raise ServiceError and leave the file unchanged. Deployment
 * settings and originOf are covered by parameterised tables.
 */
#include "services/serviceerror.h"
#include "services/uIniprocess.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Space-joined form, so a list compares as one string with readable failure output.
std::string joined(const QStringList &list)
{
    return list.join(u' ').toStdString();
}

class IniprocessTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path() const { return m_dir.filePath(u"Softconfig.ini"_s); }

    bool folderIsEmpty() const
    {
        // Hidden entries count too, so no file of any kind may be left behind.
        return QDir(m_dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

TEST_F(IniprocessTest, WithoutAFileEveryPropertyHasItsDefaultAndNoFileAppears)
{
    // Constructing and reading without a file must not create one, which the last check confirms.
    const TIniprocess ini(path());
    EXPECT_EQ(ini.filePath(), path());
    EXPECT_EQ(ini.UserCode(), u"boss"_s);
    EXPECT_EQ(ini.AuthCode(), u"808"_s);
    EXPECT_EQ(ini.UserPass(), QString());
    EXPECT_EQ(ini.PayMoney(), u"0"_s);
    EXPECT_EQ(ini.Showcomi(), 2);
    EXPECT_EQ(ini.ShowcomBaud(), 2400);
    EXPECT_EQ(ini.ShowDevice(), QString());

    const DeploymentSettings deployment = ini.Deployment();
    EXPECT_EQ(deployment.StartURL.toStdString(),
              "http://127.0.0.1:8765/wechat/memberAdmin/login.html");
    EXPECT_EQ(deployment.AlternateURL.toStdString(),
              "http://localhost:8765/wechat/memberAdmin/login.html");
    EXPECT_EQ(deployment.PasswordKey, u"47203518"_s);
    EXPECT_EQ(deployment.DefaultAuthCode, u"808"_s);
    EXPECT_EQ(joined(deployment.TrustedOrigins), "http://127.0.0.1:8765 http://localhost:8765");
    EXPECT_TRUE(folderIsEmpty());
}

TEST_F(IniprocessTest, ReadsEachPropertyFromItsOwnKeyWhateverTheCase)
{
    // Section and key names match whatever their case, spaces around the equals sign are ignored,
    // and CRLF line ends are read.
    writeBytes(path(),
               "[config]\r\nusercode = anna\r\nAUTHCODE=909\r\npass=0A1B\r\n"
               "paymoney=12.50\r\n[CLIENTSHOW]\r\ncom=3\r\nBaud=9600\r\n"
               "device=/dev/ttyUSB0\r\n");
    const TIniprocess ini(path());
    EXPECT_EQ(ini.UserCode(), u"anna"_s);
    EXPECT_EQ(ini.AuthCode(), u"909"_s);
    EXPECT_EQ(ini.UserPass(), u"0A1B"_s);
    EXPECT_EQ(ini.PayMoney(), u"12.50"_s);
    EXPECT_EQ(ini.Showcomi(), 3);
    EXPECT_EQ(ini.ShowcomBaud(), 9600);
    EXPECT_EQ(ini.ShowDevice().toStdString(), "/dev/ttyUSB0");
}

struct PortCase
{
    const char *clientShow;
    int com;
    int baud;
};

// Names each case by its section text in gtest output.
void PrintTo(const PortCase &row, std::ostream *os)
{
    *os << ::testing::PrintToString(std::string(row.clientShow));
}

class IniprocessPort : public IniprocessTest, public ::testing::WithParamInterface<PortCase>
{
};

TEST_P(IniprocessPort, ReadsThePoleDisplayPort)
{
    // Each case is one [ClientShow] section. A value that is not a number, is empty or is missing
    // falls back to COM 2 and 2400 baud, while an explicit 0 is kept.
    writeBytes(path(), std::string("[ClientShow]\n") + GetParam().clientShow);
    const TIniprocess ini(path());
    EXPECT_EQ(ini.Showcomi(), GetParam().com);
    EXPECT_EQ(ini.ShowcomBaud(), GetParam().baud);
}

INSTANTIATE_TEST_SUITE_P(Values,
                         IniprocessPort,
                         ::testing::Values(PortCase{"Com=COM3\nbaud=fast\n", 2, 2400},
                                           PortCase{"Com=0\nbaud=0\n", 0, 0},
                                           PortCase{"Com=4\nbaud=9600\n", 4, 9600},
                                           PortCase{"Com=\nbaud=\n", 2, 2400},
                                           PortCase{"Device=/dev/ttyS0\n", 2, 2400}));

TEST_F(IniprocessTest, AuthCodeDefaultsToTheDeploymentsAuthCode)
{
    // The object is made before the file exists, and each read sees the latest contents. An empty
    // DefaultAuthCode falls back to 808, but an empty AuthCode in [Config] is returned as empty.
    const TIniprocess ini(path());
    writeBytes(path(), "[Deployment]\nDefaultAuthCode=707\n");
    EXPECT_EQ(ini.AuthCode(), u"707"_s);
    writeBytes(path(), "[Deployment]\nDefaultAuthCode=\n");
    EXPECT_EQ(ini.AuthCode(), u"808"_s);
    writeBytes(path(), "[Config]\nAuthCode=\n[Deployment]\nDefaultAuthCode=707\n");
    EXPECT_EQ(ini.AuthCode(), QString());
}

TEST_F(IniprocessTest, EveryReadGoesToTheFile)
{
    const TIniprocess ini(path());
    writeBytes(path(), "[Config]\nUserCode=anna\n");
    EXPECT_EQ(ini.UserCode(), u"anna"_s);
    writeBytes(path(), "[Config]\nUserCode=bob\n");
    EXPECT_EQ(ini.UserCode(), u"bob"_s);
}

TEST_F(IniprocessTest, SettersWriteTheirKeysAndKeepEverythingElse)
{
    writeBytes(path(),
               "[Config]\r\nUserCode=anna\r\nPass=secret\r\n\r\n"
               "[Deployment]\r\nPasswordKey=12345678\r\n");
    TIniprocess ini(path());
    // An empty password keeps the key with no value. New keys go at the end of [Config], before
    // its blank line, in the order they were set, and every other line and CRLF ending stays as it
    // was.
    ini.setUserPass(QString());
    ini.setPayMoney(u"12.50"_s);
    ini.setAuthCode(u"909"_s);
    ini.setUserCode(u"bob"_s);

    EXPECT_EQ(contents(path()),
              "[Config]\r\nUserCode=bob\r\nPass=\r\nPayMoney=12.50\r\n"
              "AuthCode=909\r\n\r\n[Deployment]\r\nPasswordKey=12345678\r\n");
    EXPECT_EQ(ini.UserPass(), QString());
    EXPECT_EQ(ini.PayMoney(), u"12.50"_s);
}

TEST_F(IniprocessTest, TheFirstWriteCreatesTheFile)
{
    TIniprocess ini(path());
    ini.setPayMoney(u"3"_s);
    // A new file gets a [Config] section and CRLF line ends.
    EXPECT_EQ(contents(path()), "[Config]\r\nPayMoney=3\r\n");
}

TEST_F(IniprocessTest, ARefusedWriteRaisesUnableToWriteToThePath)
{
    // The parent folder does not exist, so the write must fail, and the message names the full
    // path.
    const QString missing = m_dir.filePath(u"missing/Softconfig.ini"_s);
    TIniprocess ini(missing);
    try {
        ini.setUserCode(u"anna"_s);
        FAIL() << "the write was not refused";
    } catch (const ServiceError &error) {
        EXPECT_EQ(error.message(), u"Unable to write to "_s + missing);
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + missing.toStdString());
    }
    // The failed write leaves nothing behind in the temporary folder.
    EXPECT_TRUE(folderIsEmpty());
}

TEST_F(IniprocessTest, ARefusedValueLeavesTheFileAsItWas)
{
    const std::string before = "[Config]\nPass=secret\n[ClientShow]\nCom=3\n";
    writeBytes(path(), before);
    TIniprocess ini(path());
    // A value with line breaks could add keys or sections, so it is refused, and the file's bytes
    // and the port setting stay as before.
    EXPECT_THROW(ini.setUserPass(u"x\n[ClientShow]\nCom=9"_s), ServiceError);
    EXPECT_EQ(contents(path()), before);
    EXPECT_EQ(ini.Showcomi(), 3);
}

TEST_F(IniprocessTest, TheDefaultFileIsSoftconfigIniInTheHomeFolder)
{
    // The variable is restored right after construction, so the path must be fixed when the object
    // is made; the earlier value, or its absence, is put back for other tests.
    const QByteArray saved = qgetenv("ORVANE_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("ORVANE_HOME");
    qputenv("ORVANE_HOME", QFile::encodeName(m_dir.path()));
    const TIniprocess ini;
    if (wasSet)
        qputenv("ORVANE_HOME", saved);
    else
        qunsetenv("ORVANE_HOME");

    EXPECT_EQ(ini.filePath(), path());
    EXPECT_TRUE(folderIsEmpty());
}

struct DeploymentCase
{
    const char *section; // the lines of [Deployment]
    const char *startUrl;
    const char *passwordKey;
    const char *trustedOrigins;
};

void PrintTo(const DeploymentCase &row, std::ostream *os)
{
    *os << ::testing::PrintToString(std::string(row.section));
}

class IniprocessDeployment : public IniprocessTest,
                             public ::testing::WithParamInterface<DeploymentCase>
{
};

TEST_P(IniprocessDeployment, TakesTheDefaultForEveryMissingOrEmptyKey)
{
    const DeploymentCase &row = GetParam();
    writeBytes(path(), std::string("[Deployment]\n") + row.section);
    const DeploymentSettings deployment = TIniprocess(path()).Deployment();
    EXPECT_EQ(deployment.StartURL.toStdString(), row.startUrl);
    EXPECT_EQ(deployment.PasswordKey.toStdString(), row.passwordKey);
    EXPECT_EQ(joined(deployment.TrustedOrigins), row.trustedOrigins);
}

// Empty keys take the defaults. The trusted origins come out as the start URL's origin followed by
// the alternate URL's, with duplicates merged, as the localhost row shows. Explicit origins
// separated by spaces or tabs are normalised, duplicates are dropped and a token that is not a URL
// is discarded.
INSTANTIATE_TEST_SUITE_P(
        Sections,
        IniprocessDeployment,
        ::testing::Values(
                DeploymentCase{"StartURL=\nPasswordKey=\nTrustedOrigins=\n",
                               "http://127.0.0.1:8765/wechat/memberAdmin/login.html",
                               "47203518",
                               "http://127.0.0.1:8765 http://localhost:8765"},
                DeploymentCase{
                        "StartURL=https://Shop.Example:443/login.html\nPasswordKey=12345678\n",
                        "https://Shop.Example:443/login.html",
                        "12345678",
                        "https://shop.example http://localhost:8765"},
                DeploymentCase{"StartURL=http://localhost:8765/a.html\n",
                               "http://localhost:8765/a.html",
                               "47203518",
                               "http://localhost:8765"},
                DeploymentCase{
                        "TrustedOrigins= HTTP://Shop:80/\thttp://shop  https://pay:8443 junk\n",
                        "http://127.0.0.1:8765/wechat/memberAdmin/login.html",
                        "47203518",
                        "http://shop https://pay:8443"}));

struct OriginCase
{
    const char *url;
    const char *origin;
};

void PrintTo(const OriginCase &row, std::ostream *os)
{
    *os << '"' << row.url << '"';
}

class OriginOf : public ::testing::TestWithParam<OriginCase>
{
};

TEST_P(OriginOf, SpellsTheOriginAsABrowserDoes)
{
    EXPECT_EQ(originOf(QString::fromUtf8(GetParam().url)).toStdString(), GetParam().origin);
}

// Scheme and host are lowercased. A port is dropped only when it is the scheme's default.
// Credentials, path, query and fragment go, IPv6 hosts keep their brackets and non-ASCII hosts
// become punycode. File URLs, relative text, invalid hosts and empty input give an empty origin.
INSTANTIATE_TEST_SUITE_P(
        Urls,
        OriginOf,
        ::testing::Values(OriginCase{"http://127.0.0.1:8765/wechat/memberAdmin/login.html",
                                     "http://127.0.0.1:8765"},
                          OriginCase{"HTTP://LocalHost:80/x?y#z", "http://localhost"},
                          OriginCase{"https://user:pw@shop.example:443/", "https://shop.example"},
                          OriginCase{"https://shop.example:80/", "https://shop.example:80"},
                          OriginCase{"http://[::1]:8765/", "http://[::1]:8765"},
                          OriginCase{"http://b\xC3\xBC"
                                     "cher.example/",
                                     "http://xn--bcher-kva.example"},
                          OriginCase{"file:///srv/login.html", ""},
                          OriginCase{"login.html", ""},
                          OriginCase{"http://exa mple.com/", ""},
                          OriginCase{"", ""}));

} // namespace
