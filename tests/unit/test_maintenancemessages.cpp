/*
 * Checks maintenanceMessageFromText, which maps a text to one of a fixed set of message numbers,
 * or to none. Lower-case names are accepted with a trailing newline. Numbers are accepted in
 * decimal, 0x hex or $ hex. Numbers outside the set, changed case, several names joined together
 * and empty text all give no message.
 */
#include "tools/maintenancemessages.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct MessageCase
{
    const char16_t *text;
    std::optional<int> message;
};

// Lets gtest name each generated case by its text instead of printing raw bytes.
void PrintTo(const MessageCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.text).toStdString() << '"';
}

class MaintenanceMessageTest : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(MaintenanceMessageTest, TakesOnlyTheMaintenanceMessages)
{
    EXPECT_EQ(maintenanceMessageFromText(QString::fromUtf16(GetParam().text)), GetParam().message);
}

// Decimal 33027 equals 0x8103, so it maps the same as copy-html. Decimal 33025 equals 0x8101,
// which lies outside the accepted set.
INSTANTIATE_TEST_SUITE_P(
        Texts,
        MaintenanceMessageTest,
        ::testing::Values(MessageCase{u"copy-html", 0x8103},
                          MessageCase{u"show-response", 0x8104},
                          MessageCase{u"copy-frame-ids", 0x8105},
                          MessageCase{u"copy-frame-names", 0x8106},
                          MessageCase{u"save-preferences", 0x8107},
                          MessageCase{u"copy-all-text", 0x8108},
                          MessageCase{u"take-snapshot\n", 0x8109},
                          MessageCase{u"33027", 0x8103},
                          MessageCase{u"0x8109", 0x8109},
                          MessageCase{u"$8107", 0x8107},
                          // The developer tools and the browser's creation are the shell's own.
                          MessageCase{u"33025", std::nullopt},
                          MessageCase{u"$8102", std::nullopt},
                          MessageCase{u"0x8A03", std::nullopt},
                          MessageCase{u"0", std::nullopt},
                          MessageCase{u"Copy-HTML", std::nullopt},
                          MessageCase{u"copy-html;take-snapshot", std::nullopt},
                          MessageCase{u"", std::nullopt}));

} // namespace
