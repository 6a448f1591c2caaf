#pragma once

#include <string_view>
#include <vector>

// The plural categories of whole numbers in the 21 interface languages, by the
// Unicode CLDR cardinal rules. Plain C++: the catalogue generator compiles this file
// too, to check that every language's text of a counted message has the forms its
// rule needs.
namespace PluralRules {

// The CLDR category names: "zero", "one", "two", "few", "many", "other".
// The category of the whole number n in the language (a code of the 21); "other"
// for any other language.
std::string_view category(std::string_view language, long long n);

// The categories that the language's rule gives for whole numbers, in the order
// zero, one, two, few, many, other.
std::vector<std::string_view> categories(std::string_view language);

} // namespace PluralRules
