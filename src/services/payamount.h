#pragma once

#include <QLocale>
#include <QString>

// The amount to pay as the pole display shows it: the page's text read as a number with the
// locale's decimal separator (blanks around it, optional sign, at most one separator, optional
// exponent; anything else is 0, and so is a value of 1E309 or more), formatted with two decimals,
// rounded half away from zero. Computed in decimal, so "0.125" gives 0.13 and "1.005" gives 1.01.
QString formatPayAmount(const QString &amountText, const QLocale &locale);
