/*
 * Holds the one list of problems that the reading and checking steps share, and answers their
 * questions about names, languages and the completeness list. A step reports through fail and
 * carries on, and main looks at problems between the steps to decide whether the next may run. The
 * remaining functions are plain lookups that change nothing.
 */
#include "catalogue.h"

#include <algorithm>
#include <set>

namespace l10n_gen {
namespace {

// Grows in the order of reporting and is not cleared, so a problem found in one step still stops
// the steps after it.
std::vector<std::string> allProblems;

// Names that cannot be C++ identifiers as they are: keywords, alternative tokens,
// Qt's keyword macros, and the names the base class uses for itself. Such a key
// gets a trailing underscore (`delete` -> `delete_`).
const std::set<std::string> kReservedNames = {
    "alignas",
    "alignof",
    "and",
    "and_eq",
    "asm",
    "auto",
    "bitand",
    "bitor",
    "bool",
    "break",
    "case",
    "catch",
    "char",
    "char8_t",
    "char16_t",
    "char32_t",
    "class",
    "compl",
    "concept",
    "const",
    "consteval",
    "constexpr",
    "constinit",
    "const_cast",
    "continue",
    "co_await",
    "co_return",
    "co_yield",
    "decltype",
    "default",
    "delete",
    "do",
    "double",
    "dynamic_cast",
    "else",
    "enum",
    "explicit",
    "export",
    "extern",
    "false",
    "float",
    "for",
    "friend",
    "goto",
    "if",
    "inline",
    "int",
    "long",
    "mutable",
    "namespace",
    "new",
    "noexcept",
    "not",
    "not_eq",
    "nullptr",
    "operator",
    "or",
    "or_eq",
    "private",
    "protected",
    "public",
    "register",
    "reinterpret_cast",
    "requires",
    "return",
    "short",
    "signed",
    "sizeof",
    "static",
    "static_assert",
    "static_cast",
    "struct",
    "switch",
    "template",
    "this",
    "thread_local",
    "throw",
    "true",
    "try",
    "typedef",
    "typeid",
    "typename",
    "union",
    "unsigned",
    "using",
    "virtual",
    "void",
    "volatile",
    "wchar_t",
    "while",
    "xor",
    "xor_eq",
    "final",
    "override",
    "import",
    "module",
    // Qt keyword macros and common platform macros
    "signals",
    "slots",
    "emit",
    "foreach",
    "forever",
    "unix",
    "linux",
    // members of AppLocalizations itself
    "localeName",
    "delegate",
    "messageText",
    "messageFill",
    "messageSelect",
    "messagePlural",
    "AppLocalizations",
};

} // namespace

// Neither throws nor ends the caller: whoever reports a problem must itself return or skip the bad
// item.
void fail(const std::string& text)
{
    allProblems.push_back(text);
}

const std::vector<std::string>& problems()
{
    return allProblems;
}

// Two keys can end up with one name: "delete" and "delete_" both give "delete_". The function does
// not notice this; declare in read.cpp compares the results.
std::string cppName(const std::string& name)
{
    return kReservedNames.count(name) ? name + "_" : name;
}

bool isIdentifier(const std::string& s)
{
    // The casts matter because the character tests are undefined for negative values, which bytes
    // of non-ASCII text can have. "_a1" passes, while "2d" and an empty name do not.
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    return std::all_of(
        s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool Catalogue::isLanguage(const std::string& code) const
{
    return std::any_of(languages.begin(), languages.end(), [&](const Language& l) { return l.code == code; });
}

bool Completeness::keptEnglish(const std::string& key) const
{
    if (keptEnglishKeys.count(key))
        return true;
    // Searching backwards from position 0 can match only at the start of the key, so this is a
    // "starts with" test.
    return std::any_of(keptEnglishPrefixes.begin(), keptEnglishPrefixes.end(),
        [&](const std::string& prefix) { return key.rfind(prefix, 0) == 0; });
}

bool Completeness::allowedSame(const std::string& key, const std::string& lang) const
{
    const auto it = sameAsEnglish.find(key);
    // A key that is not listed allows nothing. A listed one allows the language itself, or every
    // language when its set holds "*".
    return it != sameAsEnglish.end() && (it->second.count("*") || it->second.count(lang));
}

} // namespace l10n_gen
