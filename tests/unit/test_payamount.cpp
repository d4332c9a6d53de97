/*
 * Checks formatPayAmount. It parses an amount written with the given locale's decimal separator,
 * rounds it half away from zero to two decimals, and formats it with that separator. Text that is
 * not a plain number, or whose value reaches 1E309, is shown as zero. PrintTo names each
 * parameterised case by its language and text.
 */
#include "services/payamount.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct AmountCase
{
    QLocale::Language language;
    const char16_t *text;
    const char16_t *shown;
};

void PrintTo(const AmountCase &c, std::ostream *os)
{
    *os << QLocale::languageToString(c.language).toStdString() << " \""
        << QString::fromUtf16(c.text).toStdString() << '"';
}

class PayAmountTest : public ::testing::TestWithParam<AmountCase>
{
};

TEST_P(PayAmountTest, FormatsLikeThePoleDisplayShowsIt)
{
    const AmountCase &c = GetParam();
    EXPECT_EQ(formatPayAmount(QString::fromUtf16(c.text), QLocale(c.language)),
              QString::fromUtf16(c.shown));
}

constexpr auto En = QLocale::English;
constexpr auto De = QLocale::German;

INSTANTIATE_TEST_SUITE_P(Amounts,
                         PayAmountTest,
                         ::testing::Values(
                                 // Plain numbers and the locale's separator.
                                 AmountCase{En, u"12.5", u"12.50"},
                                 AmountCase{En, u"0", u"0.00"},
                                 AmountCase{En, u"-3", u"-3.00"},
                                 AmountCase{En, u"+4", u"4.00"},
                                 AmountCase{En, u"123456789", u"123456789.00"},
                                 AmountCase{En, u".5", u"0.50"},
                                 AmountCase{En, u"5.", u"5.00"},
                                 AmountCase{En, u"007.10", u"7.10"},
                                 AmountCase{En, u" \t7.999 \t", u"8.00"},
                                 AmountCase{De, u"12,5", u"12,50"},
                                 AmountCase{De, u"-0,5", u"-0,50"},
                                 // Rounding half away from zero, in decimal.
                                 AmountCase{En, u"0.125", u"0.13"},
                                 AmountCase{En, u"0.124", u"0.12"},
                                 AmountCase{En, u"-0.125", u"-0.13"},
                                 AmountCase{En, u"1.005", u"1.01"},
                                 AmountCase{En, u"2.675", u"2.68"},
                                 AmountCase{En, u"99.995", u"100.00"},
                                 AmountCase{En, u"0.0049999999999999999999", u"0.00"},
                                 AmountCase{En, u"-0.001", u"0.00"},
                                 AmountCase{En, u"-0.005", u"-0.01"},
                                 // Exponents.
                                 AmountCase{En, u"1E2", u"100.00"},
                                 AmountCase{En, u"1e+2", u"100.00"},
                                 AmountCase{En, u"125e-3", u"0.13"},
                                 AmountCase{En, u"1.5E1", u"15.00"},
                                 AmountCase{En, u"0E99999999999999999999", u"0.00"},
                                 AmountCase{En, u"1E-400", u"0.00"},
                                 AmountCase{En, u"-1E-99999999999999999999", u"0.00"},
                                 // Out of range: a value of 1E309 or more is not a number.
                                 AmountCase{En, u"1E400", u"0.00"},
                                 AmountCase{En, u"1E99999999999999999999", u"0.00"},
                                 AmountCase{En, u"0.01E311", u"0.00"},
                                 // Not a number.
                                 AmountCase{En, u"", u"0.00"},
                                 AmountCase{En, u"   ", u"0.00"},
                                 AmountCase{En, u"abc", u"0.00"},
                                 AmountCase{En, u"-", u"0.00"},
                                 AmountCase{En, u".", u"0.00"},
                                 AmountCase{En, u"-.", u"0.00"},
                                 AmountCase{En, u"1.2.3", u"0.00"},
                                 AmountCase{En, u"1,000.50", u"0.00"},
                                 AmountCase{En, u"$5", u"0.00"},
                                 AmountCase{En, u"5 EUR", u"0.00"},
                                 AmountCase{En, u"- 5", u"0.00"},
                                 AmountCase{En, u"1 000", u"0.00"},
                                 AmountCase{En, u"1E", u"0.00"},
                                 AmountCase{En, u"1E+", u"0.00"},
                                 AmountCase{En, u"E2", u"0.00"},
                                 AmountCase{En, u"0x10", u"0.00"},
                                 AmountCase{En, u"\u0661\u0662", u"0.00"},
                                 AmountCase{De, u"12.5", u"0,00"},
                                 AmountCase{De, u"1.000,5", u"0,00"}));

TEST(PayAmount, LargestValueInRangeIsShownInFull)
{
    // 309 nines is the largest whole number below 1E309 and is printed with every digit. A "1"
    // followed by 309 zeros equals 1E309 and gives 0.00.
    const QString nines(309, u'9');
    EXPECT_EQ(formatPayAmount(nines, QLocale(QLocale::English)), nines + QStringLiteral(".00"));
    EXPECT_EQ(formatPayAmount(QStringLiteral("1") + QString(309, u'0'), QLocale(QLocale::English)),
              QStringLiteral("0.00"));
}

} // namespace
