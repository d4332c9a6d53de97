/*
 * Drives CustomerDisplay against a real pseudo-terminal and checks the exact bytes it writes: a
 * reset on opening and closing, one amount command per ShowPayAmount, and nothing at all once the
 * display is closed or was never opened. Each fixture owns one PseudoTerminal and one display.
 * openOnPty opens the display on the terminal's slave path and consumes the opening reset, so
 * later reads see only what the test itself causes. Other tests cover port names, a device that
 * disappears under a write or while the event loop idles, and amounts in a decimal-comma locale
 * checked in a child process.
 */
#include "services/customerdisplay.h"
#include "services/serviceerror.h"
#include "support/coreapplication.h"
#include "support/pty.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocale>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The bytes expected on open and on close; the comma-locale test expects these same bytes on
// close.
const QByteArray Reset = QByteArrayLiteral("\x1bQA0.00\r");

// Builds an expected amount command with the same prefix and terminator as Reset; for example,
// amount("12.50") places 12.50 between them.
QByteArray amount(const char *shown)
{
    return QByteArrayLiteral("\x1bQA") + shown + '\r';
}

class CustomerDisplayTest : public ::testing::Test
{
protected:
    // The serial port's notifiers need an application object.
    static void SetUpTestSuite() { ensureCoreApplication(); }

    void SetUp() override { ASSERT_TRUE(pty.isValid()); }

    // Opens the display on the pseudo-terminal and takes the reset it sends.
    void openOnPty(int comNumber = 1)
    {
        ASSERT_TRUE(display.open(comNumber, pty.slavePath()));
        // Reads exactly the reset's length with the default two-second timeout, so nothing from
        // the opening is left for the test's own reads.
        ASSERT_EQ(pty.read(int(Reset.size())), Reset);
    }

    // Needs the display to own a QSerialPort child; the tests call this after closing, so the port
    // object outlives the close.
    bool portIsOpen() const { return display.findChild<QSerialPort *>()->isOpen(); }

    // Declared before display, so the display is destroyed first, while the terminal still exists.
    PseudoTerminal pty;
    CustomerDisplay display;
};

struct ShowCase
{
    const char *text;
    QByteArray sent;
};

// Names each parameterised case by its input text in gtest output.
void PrintTo(const ShowCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class ShowPayAmountTest : public CustomerDisplayTest, public ::testing::WithParamInterface<ShowCase>
{
};

TEST_P(ShowPayAmountTest, SendsOneCommandWithTheFormattedAmount)
{
    openOnPty(3);
    EXPECT_EQ(display.DLLshowComi(), 3);
    display.ShowPayAmount(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(pty.readAvailable(), GetParam().sent);
}

// 12.5 gains a second decimal; surrounding spaces are ignored and -1.005 is expected as -1.01;
// text that is not a number shows 0.00; an empty string sends nothing.
INSTANTIATE_TEST_SUITE_P(Amounts,
                         ShowPayAmountTest,
                         ::testing::Values(ShowCase{"12.5", amount("12.50")},
                                           ShowCase{" -1.005 ", amount("-1.01")},
                                           ShowCase{"abc", amount("0.00")},
                                           ShowCase{"", QByteArray()}));

TEST_F(CustomerDisplayTest, CloseResetsAndThenNothingIsSent)
{
    openOnPty();
    display.CloseCustomerDisplay();
    // Closing sends the same bytes as opening and clears the port number to 0.
    EXPECT_EQ(pty.readAvailable(), Reset);
    EXPECT_EQ(display.DLLshowComi(), 0);
    EXPECT_FALSE(portIsOpen());

    // After close, each command does nothing, including a second close.
    display.ShowPayAmount(QStringLiteral("12.5"));
    display.ResetCustomerDisplay();
    display.CloseCustomerDisplay();
    EXPECT_EQ(pty.readAvailable(), QByteArray());
}

TEST_F(CustomerDisplayTest, OpeningAgainMovesToTheNewPortAndResets)
{
    openOnPty();
    PseudoTerminal other;
    // Opening while already open moves to the new device, which gets its own reset; the old
    // terminal receives nothing more.
    ASSERT_TRUE(display.open(2, other.slavePath()));
    EXPECT_EQ(display.DLLshowComi(), 2);
    EXPECT_EQ(other.read(int(Reset.size())), Reset);

    display.ShowPayAmount(QStringLiteral("7"));
    EXPECT_EQ(other.readAvailable(), amount("7.00"));
    EXPECT_EQ(pty.readAvailable(), QByteArray());
}

TEST_F(CustomerDisplayTest, WithoutADisplayNothingIsSentAndNothingRaised)
{
    // Each row is an opening that must fail: number 0, a path that does not exist in an empty
    // temporary folder, and, off Windows, a negative number with no device.
    const QTemporaryDir dir;
    const struct
    {
        int comNumber;
        QString device;
    } rows[] = {
            {0, pty.slavePath()},
            {1, dir.filePath(QStringLiteral("missing"))},
#ifndef Q_OS_WIN
            {-1, QString()},
#endif
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.comNumber);
        // Each round first opens successfully, so a failed open must also close the port that was
        // open, and it sends no reset to it.
        openOnPty();
        EXPECT_FALSE(display.open(row.comNumber, row.device));
        EXPECT_EQ(display.DLLshowComi(), 0);
        EXPECT_FALSE(portIsOpen());
        EXPECT_NO_THROW(display.ShowPayAmount(QStringLiteral("12.5")));
        EXPECT_NO_THROW(display.ResetCustomerDisplay());
        EXPECT_NO_THROW(display.CloseCustomerDisplay());
        EXPECT_EQ(pty.readAvailable(), QByteArray());
    }
}

TEST(CustomerDisplayPortName, StandsForTheComPort)
{
#ifdef Q_OS_WIN
    // On Windows the device path is ignored and the number names the COM port.
    EXPECT_EQ(CustomerDisplay::portNameFor(3, QStringLiteral("/dev/pts/4")), u"COM3");
#else
    // Elsewhere a given device path wins; without one, COM n maps to ttyS n-1 (3 gives ttyS2), and
    // 0 gives no name.
    EXPECT_EQ(CustomerDisplay::portNameFor(3, QString()), u"/dev/ttyS2");
    EXPECT_EQ(CustomerDisplay::portNameFor(1, QString()), u"/dev/ttyS0");
    EXPECT_EQ(CustomerDisplay::portNameFor(3, QStringLiteral("/dev/pts/4")), u"/dev/pts/4");
    EXPECT_TRUE(CustomerDisplay::portNameFor(0, QString()).isEmpty());
#endif
}

// When the device goes away, the command that finds out raises; from then on the display is
// closed and commands do nothing.
TEST_F(CustomerDisplayTest, DeviceGoneUnderACommand)
{
    openOnPty();
    // The last path component, for example 4 from /dev/pts/4, which the error message must
    // contain.
    const QString ptyNumber = pty.slavePath().section(u'/', -1);
    // With the master closed, the next write on the slave side hits a hang-up.
    pty.closeMaster();

    try {
        display.ShowPayAmount(QStringLiteral("12.5"));
        FAIL() << "the write to a vanished device succeeded";
    } catch (const ServiceError &error) {
        // Qt names a port without its /dev/ folder.
        EXPECT_EQ(error.message(),
                  QStringLiteral("Customer display: pts/%1 hung up").arg(ptyNumber))
                << error.what();
    }
    // The failure leaves the display closed, just as CloseCustomerDisplay would.
    EXPECT_EQ(display.DLLshowComi(), 0);
    EXPECT_FALSE(portIsOpen());

    EXPECT_NO_THROW(display.ShowPayAmount(QStringLiteral("12.5")));
    EXPECT_NO_THROW(display.ResetCustomerDisplay());
    EXPECT_NO_THROW(display.CloseCustomerDisplay());
}

// The event loop learns of the vanished device first: the port is closed there, rather than
// being reported to the loop again and again.
TEST_F(CustomerDisplayTest, DeviceGoneWhileIdle)
{
    openOnPty();
    int errors = 0;
    // Counts every real error signal, so the test can tell whether the hang-up was reported once
    // or kept coming back.
    QObject::connect(display.findChild<QSerialPort *>(),
                     &QSerialPort::errorOccurred,
                     &display,
                     [&errors](QSerialPort::SerialPortError error) {
                         if (error != QSerialPort::NoError)
                             ++errors;
                     });
    pty.closeMaster();

    // Waits up to ten seconds, in steps of at most 50 ms, for the event loop to notice the hang-up
    // and close the port.
    const QDeadlineTimer deadline(10000);
    while (display.DLLshowComi() != 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(display.DLLshowComi(), 0);
    EXPECT_FALSE(portIsOpen());
    // Extra event rounds give a notifier that is still active the chance to raise more errors;
    // exactly one may arrive.
    for (int round = 0; round < 100; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    EXPECT_EQ(errors, 1);

    EXPECT_NO_THROW(display.ShowPayAmount(QStringLiteral("12.5")));
    EXPECT_NO_THROW(display.CloseCustomerDisplay());
}

// QLocale::system() comes from the environment when first used, so this runs again in a child
// process whose locale writes a decimal comma.
TEST_F(CustomerDisplayTest, CommaLocaleShowsAmountsWithCommaButResetsWithFullStop)
{
    // When this variable is set, the process is the child and runs the checks. Otherwise it
    // relaunches itself, filtered to this one test, under a German UTF-8 locale.
    const char *const marker = "ORVANE_TEST_COMMA_LOCALE";
    if (!qEnvironmentVariableIsSet(marker)) {
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(marker), QStringLiteral("1"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2")
                             .arg(QString::fromLatin1(test->test_suite_name()),
                                  QString::fromLatin1(test->name()))});
        // The exit code together with the line for exactly 1 passed test shows that the filter
        // matched and the child's checks passed.
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }

    // If the locale is not installed, the child fails here instead of silently checking full-stop
    // formatting.
    ASSERT_EQ(QLocale::system().decimalPoint(), u",");
    openOnPty();
    // A comma amount parses and shows with a comma. 12.5 written with a full stop does not parse
    // and shows 0,00, while close still sends the full-stop reset.
    display.ShowPayAmount(QStringLiteral("12,5"));
    EXPECT_EQ(pty.readAvailable(), amount("12,50"));
    display.ShowPayAmount(QStringLiteral("12.5"));
    EXPECT_EQ(pty.readAvailable(), amount("0,00"));
    display.CloseCustomerDisplay();
    EXPECT_EQ(pty.readAvailable(), Reset);
}

} // namespace
