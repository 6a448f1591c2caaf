// The catalogue generator's model of the message data, shared by its three steps:
// reading (read.cpp), checking (check.cpp) and writing (write.cpp).
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace l10n_gen {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr char kArgMarker = '\x01'; // followed by '0' + argument index
constexpr char kCaseKeySep = '\x1f'; // between a case and its text
constexpr char kCaseSep = '\x1e'; // between two cases

// SelectPlural: a word chosen by a code (its cases) and then by a count (the
// case's plural forms, or one word for every count).
enum class Kind { Plain, Args, List, Select, Plural, SelectPlural };

struct Param {
    std::string name;
    std::string type; // int, String, Object
};

struct Message {
    std::string key;
    std::string area;
    Kind kind = Kind::Plain;
    std::vector<Param> params;
    int listLength = 0;
    std::vector<std::string> cases; // Select, SelectPlural
    std::size_t selectParam = 0; // SelectPlural: the index of the selecting parameter
    std::size_t pluralParam = 0; // Plural, SelectPlural: the index of the counted parameter
    std::map<std::string, Json> texts; // language -> string (or object for Select, Plural)
};

// What the other 19 languages may leave to English (src/l10n/completeness.json).
struct Completeness {
    // Messages kept in English: a language needs no text of its own for them.
    std::vector<std::string> keptEnglishPrefixes;
    std::set<std::string> keptEnglishKeys;
    // Texts that are the same as the English ones and rightly so (names,
    // abbreviations, words spelt alike): key -> languages ("*": every language).
    std::map<std::string, std::set<std::string>> sameAsEnglish;
    bool keptEnglish(const std::string& key) const;
    bool allowedSame(const std::string& key, const std::string& lang) const;
};

// An interface language: its code, the language of the toolkit's translations
// that serve it and the message key of its title.
struct Language {
    std::string code;
    std::string toolkit;
    std::string titleKey;
};

struct Catalogue {
    std::vector<Language> languages; // in display order
    std::vector<Message> messages; // by area, in the order written
    Completeness completeness;
    bool isLanguage(const std::string& code) const;
};

// A problem in the data; every step goes on after one so that all are reported.
void fail(const std::string& text);
const std::vector<std::string>& problems();

// The accessor name of a key (a C++ keyword or a reserved name gets a trailing "_").
std::string cppName(const std::string& name);
bool isIdentifier(const std::string& s);

// Reading: the languages file, then every area of the data folder. Keys come from
// an area's keys.json (messages with arguments, lists, selections, and any plain
// message listed there) and from its en.json (every other key: a plain message).
void readLanguages(const fs::path& file, Catalogue& catalogue);
void readCatalogue(const fs::path& dataDir, Catalogue& catalogue);
void readCompleteness(const fs::path& file, Catalogue& catalogue);

// Checking: every message has its English and Russian text, placeholders match,
// lists have their positions, selections their cases, counted messages the forms
// of each language's plural rule; every other language has a text of its own for
// every message but those kept in English.
void checkCatalogue(const Catalogue& catalogue);

// One line per language other than English and Russian: messages written in the
// language, kept in English, and the same as English by the completeness list.
void reportCompleteness(const Catalogue& catalogue, std::ostream& out);

// Writing: the accessor class, one table per language and the languages table,
// each file rewritten only when its content changes.
void writeCatalogue(const Catalogue& catalogue, const fs::path& outDir);

} // namespace l10n_gen
