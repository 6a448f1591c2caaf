// The catalogue generator's model of the message data, shared by its three steps:
// reading (read.cpp), checking (check.cpp) and writing (write.cpp).
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace l10n_gen {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr char kArgMarker = '\x01'; // followed by '0' + argument index
constexpr char kCaseKeySep = '\x1f'; // between a case and its text
constexpr char kCaseSep = '\x1e'; // between two cases

enum class Kind { Plain, Args, List, Select };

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
    std::vector<std::string> cases; // Select
    std::map<std::string, Json> texts; // language -> string (or object for Select)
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

// Checking: every message has its English and Russian text, placeholders match,
// lists have their positions, selections their cases.
void checkCatalogue(const Catalogue& catalogue);

// Writing: the accessor class, one table per language and the languages table,
// each file rewritten only when its content changes.
void writeCatalogue(const Catalogue& catalogue, const fs::path& outDir);

} // namespace l10n_gen
