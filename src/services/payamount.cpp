#include "payamount.h"

#include <QByteArray>
#include <QStringView>

namespace {

// A value with more integer digits than this overflows the regional conversion (its range ends
// near 1.8E308), so such text is not a number either.
constexpr qint64 MaxIntegerDigits = 309;
// Exponents are read up to this size only: anything that large is out of range either way, and
// the arithmetic below stays far from overflowing.
constexpr qint64 ExponentLimit = 1000000;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Adds one to a string of decimal digits.
void increment(QByteArray &digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.prepend('1');
}

// The number as an unsigned count of hundredths, rounded half away from zero; `digits` holds
// no leading zeros and the number is digits * 10^scale. Empty when it is out of range.
QByteArray hundredths(const QByteArray &digits, qint64 scale)
{
    if (digits.isEmpty())
        return QByteArrayLiteral("0");
    if (digits.size() + scale > MaxIntegerDigits)
        return {};
    const qint64 shift = scale + 2;
    if (shift >= 0)
        return digits + QByteArray(shift, '0');
    const qint64 dropped = -shift;
    if (dropped > digits.size())
        return QByteArrayLiteral("0");
    QByteArray kept = digits.first(digits.size() - dropped);
    if (kept.isEmpty())
        kept = QByteArrayLiteral("0");
    if (digits[digits.size() - dropped] >= '5')
        increment(kept);
    return kept;
}

} // namespace

QString formatPayAmount(const QString &amountText, const QLocale &locale)
{
    const QString separator = locale.decimalPoint();
    const QString zero = QStringLiteral("0") + separator + QStringLiteral("00");

    qsizetype pos = 0;
    qsizetype end = amountText.size();
    while (pos < end && isBlank(amountText[pos]))
        ++pos;
    while (end > pos && isBlank(amountText[end - 1]))
        --end;
    const QStringView text = QStringView(amountText).first(end);

    bool negative = false;
    if (pos < end && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }

    QByteArray digits;
    qint64 fractionDigits = 0;
    bool anyDigit = false;
    bool afterSeparator = false;
    while (pos < end) {
        if (isDigit(text[pos])) {
            anyDigit = true;
            if (!digits.isEmpty() || text[pos] != u'0')
                digits.append(char(text[pos].unicode()));
            if (afterSeparator)
                ++fractionDigits;
            ++pos;
        } else if (!afterSeparator && !separator.isEmpty()
                   && text.sliced(pos).startsWith(separator)) {
            afterSeparator = true;
            pos += separator.size();
        } else {
            break;
        }
    }
    if (!anyDigit)
        return zero;

    qint64 exponent = 0;
    if (pos < end && (text[pos] == u'E' || text[pos] == u'e')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < end && (text[pos] == u'+' || text[pos] == u'-')) {
            negativeExponent = text[pos] == u'-';
            ++pos;
        }
        if (pos == end || !isDigit(text[pos]))
            return zero;
        while (pos < end && isDigit(text[pos])) {
            if (exponent < ExponentLimit)
                exponent = exponent * 10 + (text[pos].unicode() - u'0');
            ++pos;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (pos != end)
        return zero;

    const QByteArray cents = hundredths(digits, exponent - fractionDigits);
    if (cents.isEmpty())
        return zero;
    if (cents == "0")
        negative = false;
    const QByteArray padded = cents.size() < 3 ? QByteArray(3 - cents.size(), '0') + cents : cents;
    return (negative ? QStringLiteral("-") : QString())
           + QString::fromLatin1(padded.first(padded.size() - 2)) + separator
           + QString::fromLatin1(padded.last(2));
}
