/*
 * Tests DisplayProtocol, which reads the bytes sent to a pole display. An amount command is ESC,
 * 'Q', 'A', then text up to CR. feed keeps a partial command between calls and returns the amounts
 * completed by each chunk. upperLine and lowerLine give the 20-column text the display would show.
 */
#include "displayprotocol.h"

#include <QList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Feeds the chunks one read at a time and collects every amount shown.
QStringList showAll(DisplayProtocol &protocol, const QList<QByteArray> &chunks)
{
    QStringList shown;
    for (const QByteArray &chunk : chunks)
        shown += protocol.feed(chunk);
    return shown;
}

struct LineCase
{
    const char *name;
    QList<QByteArray> chunks;
    QStringList shown;
};

TEST(DisplayProtocol, ReadsAmountCommandsFromTheLine)
{
    // A new ESC abandons an unfinished command, and other command letters are skipped. Control
    // bytes inside the text are dropped, and text longer than 20 characters is cut to its first
    // 20. A command without its CR shows nothing yet, and a high byte becomes the Latin-1
    // character of the same value.
    const LineCase cases[] = {
            {"one command", {"\x1bQA12.50\r"}, {u"12.50"_s}},
            {"two in one read", {"\x1bQA0.00\r\x1bQA7.00\r"}, {u"0.00"_s, u"7.00"_s}},
            {"split over reads", {"\x1b", "Q", "A1", "2.5", "0\r"}, {u"12.50"_s}},
            {"garbage around",
             {"xx\r\n\x01\xff"
              "\x1bQA3.00\rzz\r"},
             {u"3.00"_s}},
            {"cut short by the next", {"\x1bQA99", "\x1bQA1.00\r"}, {u"1.00"_s}},
            {"unknown commands", {"\x1bQB5.00\r\x1b@\x1bQA2.00\r\x1bX\r"}, {u"2.00"_s}},
            {"repeated escape", {"\x1b\x1b\x1bQA4.00\r"}, {u"4.00"_s}},
            {"control codes dropped",
             {"\x1bQA1\n2\t.\x7f"
              "00\r"},
             {u"12.00"_s}},
            {"empty text", {"\x1bQA\r"}, {QString()}},
            {"no CR yet", {"\x1bQA5.00"}, {}},
            {"longer than a line",
             {"\x1bQA123456789012345678901.00\r"},
             {u"12345678901234567890"_s}},
            {"latin-1 text",
             {"\x1bQA\xa3"
              "1.00\r"},
             {u"\u00a31.00"_s}},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.name);
        DisplayProtocol protocol;
        EXPECT_EQ(showAll(protocol, c.chunks), c.shown);
    }
}

TEST(DisplayProtocol, ShowsCaptionAndRightAlignedAmount)
{
    DisplayProtocol protocol;
    // Before any command, both lines are 20 blanks.
    EXPECT_EQ(protocol.upperLine(), QString(20, u' '));
    EXPECT_EQ(protocol.lowerLine(), QString(20, u' '));

    // The trailing "\x1bQA9" starts a command without its CR. The display keeps 12.50 until that
    // CR arrives in the next feed.
    protocol.feed("\x1bQA12.50\r\x1bQA9");
    EXPECT_EQ(protocol.upperLine(), u"TOTAL               ");
    EXPECT_EQ(protocol.lowerLine(), u"               12.50");

    protocol.feed("99999999999999999999999.00\r");
    // The finished command's text is cut to the line's 20 columns, so it fills the lower line with
    // no padding.
    EXPECT_EQ(protocol.lowerLine(), u"99999999999999999999");
}

} // namespace
