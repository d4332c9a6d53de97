/*
 * Tests how a DevTools Page.getFrameTree reply becomes a flat list of frame entries, each an
 * identifier and a name. It also covers the CRLF clipboard texts built from such a list, and
 * requestFrames, which sends the query through a caller-supplied function and passes the list on
 * only when the reply carries no error. The replies come from a recorded fixture file.
 */
#include "tools/frametree.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// A reply of the engine to Page.getFrameTree, with one more frame nested in the named one.
QJsonObject recordedFrameTree()
{
    // Uses EXPECT because gtest's ASSERT cannot be used in a function that returns a value; a
    // missing file yields an empty object, and the list checks then fail.
    QFile file(QStringLiteral(ORVANE_FIXTURES "/devtools/frametree.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

TEST(FrameTree, ListsEveryFrameMainFirstThenDepthFirst)
{
    const QList<FrameEntry> frames = framesOfTree(recordedFrameTree());
    // Identifiers are signed 64-bit values, so a hex value with the top bit set compares as a
    // negative number.
    const QList<FrameEntry> expected = {
            {qint64(0xD22FD246304C96D1ULL), QString()},
            {0x1CBAC888A5AE2C41LL, QStringLiteral("side")},
            {-1, QStringLiteral("inner")},
            {0x7A3C5F33C255C3B3LL, QString()},
    };
    EXPECT_EQ(frames, expected);
}

TEST(FrameTree, ClipboardTextsEndEveryLineWithCrLf)
{
    const QList<FrameEntry> frames
            = {{-3372396839383934767LL, QString()}, {42, QStringLiteral("side")}};
    EXPECT_EQ(frameIdentifierLines(frames), QStringLiteral("-3372396839383934767\r\n42\r\n"));
    EXPECT_EQ(frameNameLines(frames), QStringLiteral("\r\nside\r\n"));
    EXPECT_EQ(frameIdentifierLines({}), QString());
}

TEST(FrameTree, IdentifiersOfTokensThatAreNotHexadecimalAreStableAndDistinct)
{
    const qint64 first = frameIdentifier(QStringLiteral("main-frame"));
    EXPECT_EQ(first, frameIdentifier(QStringLiteral("main-frame")));
    EXPECT_NE(first, frameIdentifier(QStringLiteral("main-framf")));
    EXPECT_NE(frameIdentifier(QStringLiteral("12")), 0x12);
}

TEST(FrameTree, RequestAsksForTheFrameTreeAndReportsOnlySuccess)
{
    QString askedMethod;
    QList<QList<FrameEntry>> reports;
    const auto reply = [&](const QJsonObject &result, const QString &error) {
        requestFrames(
                [&](const QString &method,
                    const QJsonObject &,
                    std::function<void(const QJsonObject &, const QString &)> callback) {
                    askedMethod = method;
                    callback(result, error);
                },
                [&](const QList<FrameEntry> &frames) { reports.append(frames); });
    };
    reply(recordedFrameTree(), QString());
    // An error reply reports nothing, so two replies give one report, whose 4 entries match the
    // fixture.
    reply({}, QStringLiteral("Page domain is not enabled"));
    EXPECT_EQ(askedMethod, QStringLiteral("Page.getFrameTree"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.constFirst().size(), 4);

    // With no send function, nothing is asked and nothing is reported.
    requestFrames({}, [&](const QList<FrameEntry> &frames) { reports.append(frames); });
    EXPECT_EQ(reports.size(), 1);
}

} // namespace
