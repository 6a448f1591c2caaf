#pragma once

#include <QString>

class AppLocalizations;

// A whole number in words, by the grammar of Russian numerals (three forms of the
// thousand and million words, separate forms for counting thousands), with the word
// lists taken from the catalogue passed in, so that one algorithm serves every
// language of the catalogue.
class NumbersToWordsRussian {
public:
    // The largest magnitude written in words: the catalogues name no scale above the
    // billion. Writers refuse a number past it (numbersAmountTooLarge) rather than
    // print wrong words.
    static constexpr qint64 kLargest = 999'999'999'999;
    static bool inRange(qint64 number);

    // 0 gives numbersZero. Otherwise the number is read in groups of three digits
    // (billions, millions, thousands, units), the billion and million words in the
    // form their group asks for (numbersBillionOne / Few / numbersBillion, as for the
    // million); leading white space is removed and runs of white space inside are
    // reduced to one space; white space at the end stays. A negative number is written
    // as "-" and the words of its magnitude. Past kLargest the billions count is itself
    // written in words, which no language says so: callers check inRange first.
    static QString convert(qint64 number, const AppLocalizations& l10n);
};
