/*
 * Tests the path from page JavaScript to the host's services. TTestExtensionHandler turns a
 * "delphicallback" call into a PageCommandMessage chosen by the integer id in its first argument.
 * PageCommandDispatcher then checks the page origin against the list it was built with and calls
 * the matching PageCommandServices method. RecordingServices logs each call and can be told to
 * throw ServiceError. captureWarning collects Qt log messages so tests can count rejections and
 * check what a warning contains.
 */
#include "bridge/pagecommanddispatcher.h"
#include "bridge/uJsCallBack.h"
#include "services/serviceerror.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

V8Value integer(int value)
{
    // Builds a value flagged as an integer, with its decimal text alongside. text() builds an
    // unflagged value whose integer part is 0.
    return {true, value, QString::number(value)};
}

V8Value text(const QString &value)
{
    return {false, 0, value};
}

// Records what the dispatcher asked for; can be told to fail like a service does.
class RecordingServices : public PageCommandServices
{
public:
    void ShowPayAmount(const QString &amount) override
    {
        record(QStringLiteral("ShowPayAmount(") + amount + u')');
    }
    void FillLoginForm() override { record(QStringLiteral("FillLoginForm()")); }
    void SaveLoginCodes(const QString &json) override
    {
        record(QStringLiteral("SaveLoginCodes(") + json + u')');
    }
    void SaveLoginCredentials(const QString &json) override
    {
        record(QStringLiteral("SaveLoginCredentials(") + json + u')');
    }
    void ResetCustomerDisplay() override { record(QStringLiteral("ResetCustomerDisplay()")); }

    QStringList calls;
    QString failWith;

private:
    // The call is appended before the throw, so even a failing service shows up in calls.
    void record(const QString &call)
    {
        calls.append(call);
        if (!failWith.isEmpty())
            throw ServiceError(failWith);
    }
};

// This is a global because qInstallMessageHandler takes a plain function pointer, which cannot
// carry per-test state.
QStringList capturedWarnings;

void captureWarning(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedWarnings.append(message);
}

const QString trusted = QStringLiteral("http://127.0.0.1:8765");

} // namespace

TEST(ExtensionHandler, TurnsEachCallIntoTheCommandOfItsId)
{
    struct Row
    {
        QList<V8Value> arguments;
        std::optional<PageCommandMessage> expected;
    };
    // Ids 2001 to 2006 each map to one command. Commands 2001, 2004 and 2006 drop the second
    // argument, while the others pass it on. An id given as text, ids 2000 and 2007, an empty
    // value and no arguments all yield no message, yet Execute still returns true for the callback
    // name.
    const Row rows[] = {
            {{integer(2001), text(QStringLiteral("dropped"))},
             PageCommandMessage{QStringLiteral("JSLOGINPAGELOAD"), {}}},
            {{integer(2002), text(QStringLiteral("{}"))},
             PageCommandMessage{QStringLiteral("JSLOGINBUTTONCLICK"), {QStringLiteral("{}")}}},
            {{integer(2003), text(QStringLiteral("12.5"))},
             PageCommandMessage{QStringLiteral("JSGETPAYMONEY"), {QStringLiteral("12.5")}}},
            {{integer(2004), text(QStringLiteral("x"))},
             PageCommandMessage{QStringLiteral("JSPAYBUTTONCLICK"), {}}},
            {{integer(2005), text(QString())},
             PageCommandMessage{QStringLiteral("JSSAVEUSERPW"), {QString()}}},
            {{integer(2006), text(QString())},
             PageCommandMessage{QStringLiteral("JSCANCELPAY"), {}}},
            {{text(QStringLiteral("2001")), text(QString())}, std::nullopt},
            {{integer(2000), text(QString())}, std::nullopt},
            {{integer(2007), text(QString())}, std::nullopt},
            {{V8Value{}, text(QString())}, std::nullopt},
            {{}, std::nullopt},
    };
    const TTestExtensionHandler handler;
    for (const Row &row : rows) {
        std::optional<PageCommandMessage> message;
        EXPECT_TRUE(handler.Execute(QStringLiteral("delphicallback"), row.arguments, message));
        EXPECT_EQ(message, row.expected);
    }
    std::optional<PageCommandMessage> message;
    // A function name other than "delphicallback" returns false and leaves the message empty.
    EXPECT_FALSE(handler.Execute(QStringLiteral("other"), {integer(2001)}, message));
    EXPECT_FALSE(message);
}

TEST(Dispatcher, RunsTheServiceEachCommandNames)
{
    struct Row
    {
        PageCommandMessage message;
        QStringList expectedCalls;
    };
    // An empty pay amount calls nothing. Command names are matched case-sensitively, and an
    // unknown name is ignored without any service call.
    const Row rows[] = {
            {{QStringLiteral("JSGETPAYMONEY"), {QStringLiteral("8.5")}},
             {QStringLiteral("ShowPayAmount(8.5)")}},
            {{QStringLiteral("JSGETPAYMONEY"), {QString()}}, {}},
            {{QStringLiteral("JSLOGINPAGELOAD"), {}}, {QStringLiteral("FillLoginForm()")}},
            {{QStringLiteral("JSLOGINBUTTONCLICK"), {QString()}},
             {QStringLiteral("SaveLoginCodes()")}},
            {{QStringLiteral("JSSAVEUSERPW"), {QStringLiteral("{}")}},
             {QStringLiteral("SaveLoginCredentials({})")}},
            {{QStringLiteral("JSPAYBUTTONCLICK"), {}}, {QStringLiteral("ResetCustomerDisplay()")}},
            {{QStringLiteral("JSCANCELPAY"), {}}, {QStringLiteral("ResetCustomerDisplay()")}},
            {{QStringLiteral("jscancelpay"), {}}, {}},
            {{QStringLiteral("JSUNKNOWN"), {}}, {}},
    };
    for (const Row &row : rows) {
        RecordingServices services;
        PageCommandDispatcher dispatcher(services, {trusted});
        dispatcher.dispatch(row.message, trusted);
        EXPECT_EQ(services.calls, row.expectedCalls) << row.message.name.toStdString();
    }
}

TEST(Dispatcher, ActsOnlyForTrustedOrigins)
{
    capturedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    RecordingServices services;
    PageCommandDispatcher dispatcher(services, {trusted});
    // Each origin differs from the allowed one by host, port or scheme, or is "null" or empty.
    // Each must log one warning and call no service.
    for (const QString &origin : {QStringLiteral("http://evil.example"),
                                  QStringLiteral("null"),
                                  QString(),
                                  QStringLiteral("http://127.0.0.1:8766"),
                                  QStringLiteral("https://127.0.0.1:8765")})
        dispatcher.dispatch({QStringLiteral("JSLOGINPAGELOAD"), {}}, origin);
    // The previous handler is restored before the checks, so failure output goes through Qt's
    // normal logging again.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(services.calls.isEmpty());
    EXPECT_EQ(capturedWarnings.size(), 5);
}

TEST(Dispatcher, ContainsServiceErrorsAndKeepsCredentialsOutOfTheReport)
{
    capturedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    RecordingServices services;
    // With failWith set, every service call throws. dispatch must catch the error, log one warning
    // that carries the error message, and leave out the JSON argument that holds the password.
    services.failWith = QStringLiteral("Unable to write to /shop/Softconfig.ini");
    PageCommandDispatcher dispatcher(services, {trusted});
    const QString credentials = QStringLiteral(R"({"userpass":"hunter2"})");
    EXPECT_NO_THROW(dispatcher.dispatch({QStringLiteral("JSSAVEUSERPW"), {credentials}}, trusted));
    qInstallMessageHandler(previous);
    ASSERT_EQ(capturedWarnings.size(), 1);
    EXPECT_TRUE(capturedWarnings.first().contains(services.failWith));
    EXPECT_FALSE(capturedWarnings.first().contains(QStringLiteral("hunter2")));
}
