#pragma once

#include <QString>

class AppLocalizations;

// A whole number in words, by the grammar of Russian numerals (three forms of the
// thousand and million words, separate forms for counting thousands), with the word
// lists taken from the catalogue passed in, so that one algorithm serves every
// language of the catalogue.
class NumbersToWordsRussian {
public:
    // 0 gives numbersZero. Otherwise the number is read in groups of three digits
    // (billions, millions, thousands, units); leading white space is removed and
    // runs of white space inside are reduced to one space; white space at the end
    // stays. Beyond 999 999 999 999 the billions count is itself written in words;
    // a negative number is written as "-" and the words of its magnitude.
    static QString convert(qint64 number, const AppLocalizations& l10n);
};
