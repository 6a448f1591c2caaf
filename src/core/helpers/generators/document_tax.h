#pragma once

// The tax a document states for a sum. Charged on top, it is the percent of the sum;
// included in the prices, it is the share of the sum that the percent makes up (a
// sum of 1200 at 20 % holds 200 of tax, not 240).
namespace DocumentTax {

inline double amount(double sum, double percent, bool includedInPrice)
{
    if (percent <= 0)
        return 0.0;
    return includedInPrice ? sum * percent / (100.0 + percent) : sum * percent / 100.0;
}

} // namespace DocumentTax
