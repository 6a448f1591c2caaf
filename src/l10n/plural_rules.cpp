/*
 * Chooses a plural category from a whole number by its last digits or its exact value, with a
 * branch for each rule. categories runs the same function over sample numbers instead of holding a
 * second table, so a rule changed in category shows up there too, provided its forms occur from 0
 * to 200.
 */
#include "l10n/plural_rules.h"

#include <array>

namespace PluralRules {
namespace {

constexpr std::string_view kZero = "zero";
constexpr std::string_view kOne = "one";
constexpr std::string_view kFew = "few";
constexpr std::string_view kMany = "many";
constexpr std::string_view kOther = "other";

bool in(long long v, long long from, long long to)
{
    return v >= from && v <= to;
}

// East Slavic: 1, 21, 31 …; 2–4, 22–24 …; the rest (5–20, 25–30 …).
std::string_view eastSlavic(long long n)
{
    // The last two digits rule out the teens: 21 is "one", but 111 has d 1 and h 11 and is "many".
    const long long d = n % 10, h = n % 100;
    if (d == 1 && h != 11)
        return kOne;
    if (in(d, 2, 4) && !in(h, 12, 14))
        return kFew;
    return kMany;
}

} // namespace

std::string_view category(std::string_view lang, long long n)
{
    if (n < 0)
        n = -n;
    const long long d = n % 10, h = n % 100;
    if (lang == "ru" || lang == "uk" || lang == "be")
        return eastSlavic(n);
    if (lang == "sr") { // the same forms, but CLDR calls the third one "other"
        const auto c = eastSlavic(n);
        return c == kMany ? kOther : c;
    }
    if (lang == "pl") {
        if (n == 1)
            return kOne;
        if (in(d, 2, 4) && !in(h, 12, 14))
            return kFew;
        return kMany;
    }
    if (lang == "cs" || lang == "sk") // "many" is for fractions only
        return n == 1 ? kOne : in(n, 2, 4) ? kFew : kOther;
    if (lang == "lt") { // "many" is for fractions only
        // Tested first, because 11 and 12 would otherwise match the last-digit tests below; 21 is
        // "one", 30 is "other".
        if (in(h, 11, 19))
            return kOther;
        if (d == 1)
            return kOne;
        if (d >= 2)
            return kFew;
        return kOther;
    }
    if (lang == "lv") {
        if (d == 0 || in(h, 11, 19))
            return kZero;
        if (d == 1)
            return kOne;
        return kOther;
    }
    if (lang == "ro") {
        if (n == 1)
            return kOne;
        // 100 and 120 have h 0 and 20 and fall through to "other"; 0 needs its own test, since its
        // h is 0 as well.
        if (n == 0 || in(h, 1, 19)) // 0, 2–19, 101–119 …
            return kFew;
        return kOther;
    }
    if (lang == "hy") // 0 and 1
        return n <= 1 ? kOne : kOther;
    // az, bg, en, et, hu, ka, kk, ky, tg, uz: 1 and the rest.
    static constexpr std::array<std::string_view, 10> oneOther
        = {"az", "bg", "en", "et", "hu", "ka", "kk", "ky", "tg", "uz"};
    // The list matters only for 1: a language outside it gets "other" even there.
    for (const auto& code : oneOther)
        if (lang == code)
            return n == 1 ? kOne : kOther;
    return kOther;
}

std::vector<std::string_view> categories(std::string_view language)
{
    // Every category shows within 0..200 for these rules.
    bool seen[6] = {};
    // No rule above returns "two", so its flag stays false; the position here fixes the order of
    // the result.
    static constexpr std::array<std::string_view, 6> order = {kZero, kOne, "two", kFew, kMany, kOther};
    for (long long n = 0; n <= 200; ++n) {
        const auto c = category(language, n);
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == c)
                seen[i] = true;
    }
    std::vector<std::string_view> result;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (seen[i])
            result.push_back(order[i]);
    return result;
}

} // namespace PluralRules
