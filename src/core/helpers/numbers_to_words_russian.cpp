#include "core/helpers/numbers_to_words_russian.h"

#include "ground/dev_log.h"
#include "l10n/app_localizations.h"

#include <QStringList>

#include <limits>

namespace {

const QString kNumbersToWordsRussianTag = QStringLiteral("NumbersToWordsRussian");

// Position i of a catalogue list ("|"-separated, untrimmed); the empty text for a
// position the list does not have.
QString joinedItem(const QString& joined, qint64 i)
{
    const QStringList parts = joined.split(QLatin1Char('|'));
    return i >= 0 && i < parts.size() ? parts.at(i) : QString();
}

struct Lists {
    QString ones, onesThousand, tens, hundreds, thousandForms;
    explicit Lists(const AppLocalizations& l10n)
        : ones(l10n.numbersOnesJoined())
        , onesThousand(l10n.numbersOnesThousandsJoined())
        , tens(l10n.numbersTensJoined())
        , hundreds(l10n.numbersHundredsJoined())
        , thousandForms(l10n.numbersThousandFormsJoined())
    {
    }
};

// Words of 0..999 with the given ones list.
QString lessThanOneThousand(qint64 x, const QString& ones, const Lists& lists)
{
    QString words;
    const qint64 rest = x % 100;
    if (rest < 20)
        words = joinedItem(ones, rest);
    else
        words = joinedItem(lists.tens, (x / 10) % 10) + joinedItem(ones, x % 10);
    if (x / 100 > 0)
        words = joinedItem(lists.hundreds, x / 100) + words;
    return words;
}

bool teen(qint64 group)
{
    return group % 100 >= 11 && group % 100 <= 19;
}

// The word of a million or a billion after a group: `one` after a last 1, `few` after
// a last 2 to 4, `many` otherwise and after 11 to 19.
QString scaleForm(qint64 group, const QString& one, const QString& few, const QString& many)
{
    if (teen(group))
        return many;
    if (group % 10 == 1)
        return one;
    if (group % 10 >= 2 && group % 10 <= 4)
        return few;
    return many;
}

// Reduces the white space: none at the start, one space for every inner run; a
// run at the end stays as it is.
QString tidy(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    qsizetype end = text.size();
    while (end > start && text.at(end - 1).isSpace())
        --end;
    QString result;
    result.reserve(text.size());
    bool inSpace = false;
    for (qsizetype i = start; i < end; ++i) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            if (!inSpace) {
                // A single white-space character keeps itself, a run becomes one space.
                const bool run = i + 1 < end && text.at(i + 1).isSpace();
                result += run ? QChar(u' ') : c;
            }
            inSpace = true;
        } else {
            result += c;
            inSpace = false;
        }
    }
    result += text.mid(end);
    return result;
}

} // namespace

bool NumbersToWordsRussian::inRange(qint64 number)
{
    return number >= -kLargest && number <= kLargest;
}

QString NumbersToWordsRussian::convert(qint64 number, const AppLocalizations& l10n)
{
    if (number == 0)
        return l10n.numbersZero();
    if (number < 0) {
        // No catalogue words exist for negative amounts; the sign stays a sign.
        const qint64 magnitude
            = number == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -number;
        return QStringLiteral("-") + convert(magnitude, l10n);
    }
    const Lists lists(l10n);
    const qint64 billions = number / 1000000000;
    const qint64 millions = (number / 1000000) % 1000;
    const qint64 thousands = (number / 1000) % 1000;
    const qint64 units = number % 1000;

    QString words;
    if (billions > 0) {
        devLog(kNumbersToWordsRussianTag, QStringLiteral("billions group %1").arg(billions));
        // Past the range the count of billions is itself written in words (callers
        // refuse such numbers first: see inRange).
        const QString count = billions < 1000 ? lessThanOneThousand(billions, lists.ones, lists)
                                              : QLatin1Char(' ') + convert(billions, l10n);
        const QString form
            = scaleForm(billions, l10n.numbersBillionOne(), l10n.numbersBillionFew(), l10n.numbersBillion());
        words += count + QLatin1Char(' ') + form + QLatin1Char(' ');
    }
    if (millions > 0) {
        devLog(kNumbersToWordsRussianTag, QStringLiteral("millions group %1").arg(millions));
        const QString form
            = scaleForm(millions, l10n.numbersMillion(), l10n.numbersMillioned(), l10n.numbersMilliones());
        words += lessThanOneThousand(millions, lists.ones, lists) + QLatin1Char(' ') + form + QLatin1Char(' ');
    }
    if (thousands > 0) {
        devLog(kNumbersToWordsRussianTag, QStringLiteral("thousands group %1").arg(thousands));
        const qint64 k = teen(thousands) ? 0 : thousands % 10;
        words += lessThanOneThousand(thousands, lists.onesThousand, lists) + QLatin1Char(' ')
            + joinedItem(lists.thousandForms, k) + QLatin1Char(' ');
    }
    if (units > 0) {
        devLog(kNumbersToWordsRussianTag, QStringLiteral("units group %1").arg(units));
        words += lessThanOneThousand(units, lists.ones, lists);
    }
    return tidy(words);
}
