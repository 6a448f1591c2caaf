// l10n_gen: turns the message catalogue data (src/l10n/data/<area>/*.json) into
// the C++ accessor class AppLocalizations and its 21 language classes.
//
//   l10n_gen <data folder> <output folder>
//
// Writes <output>/app_localizations.h, app_localizations.cpp and one
// app_localizations_<lang>.cpp per language. Refuses (exit code 1, one line per
// problem on stderr) data where a key lacks its English or Russian text, where a
// language's text has other placeholders than the English one, where a
// number-word list has the wrong number of positions, or where a key is defined
// twice. The format is described in src/l10n/README-format.md.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// The 21 interface languages, in the order the lookup compares them.
const std::vector<std::string> kLanguages = {"az", "be", "bg", "cs", "en", "et", "hu", "hy", "ka", "kk", "ky",
                                             "lt", "lv", "pl", "ro", "ru", "sk", "sr", "tg", "uk", "uz"};

// Names that cannot be C++ identifiers as they are: keywords, alternative tokens,
// Qt's keyword macros, and the names the base class uses for itself. Such a key
// gets a trailing underscore (`delete` -> `delete_`).
const std::set<std::string> kReservedNames = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
    "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
    "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
    "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq", "final",
    "override", "import", "module",
    // Qt keyword macros and common platform macros
    "signals", "slots", "emit", "foreach", "forever", "unix", "linux",
    // members of AppLocalizations itself
    "localeName", "delegate", "messageText", "messageFill", "messageSelect", "AppLocalizations",
};

constexpr char kArgMarker = '\x01';   // followed by '0' + argument index
constexpr char kCaseKeySep = '\x1f';  // between a case and its text
constexpr char kCaseSep = '\x1e';     // between two cases

enum class Kind { Plain, Args, List, Select };

struct Param {
    std::string name;
    std::string type;  // int, String, Object
};

struct Message {
    std::string key;
    std::string area;
    Kind kind = Kind::Plain;
    std::vector<Param> params;
    int listLength = 0;
    std::vector<std::string> cases;      // Select
    std::map<std::string, Json> texts;  // language -> string (or object for Select)
};

std::vector<std::string> errors;

void fail(const std::string& text) { errors.push_back(text); }

std::string cppName(const std::string& name) { return kReservedNames.count(name) ? name + "_" : name; }

bool isIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Reads a JSON object file, refusing a key that occurs twice at the top level.
bool readObject(const fs::path& file, Json& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        fail(file.string() + ": cannot be read");
        return false;
    }
    std::set<std::string> seen;
    bool duplicate = false;
    try {
        out = Json::parse(in, [&](int depth, Json::parse_event_t event, Json& parsed) {
            if (event == Json::parse_event_t::key && depth == 1) {
                const auto key = parsed.get<std::string>();
                if (!seen.insert(key).second) {
                    fail(file.string() + ": key \"" + key + "\" is written twice");
                    duplicate = true;
                }
            }
            return true;
        });
    } catch (const std::exception& e) {
        fail(file.string() + ": " + e.what());
        return false;
    }
    if (!out.is_object()) {
        fail(file.string() + ": not a JSON object");
        return false;
    }
    return !duplicate;
}

// Placeholders {name} of a text, in order of appearance.
std::vector<std::string> placeholders(const std::string& text) {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') continue;
        const auto end = text.find('}', i + 1);
        if (end == std::string::npos) break;
        const auto name = text.substr(i + 1, end - i - 1);
        if (isIdentifier(name)) {
            result.push_back(name);
            i = end;
        }
    }
    return result;
}

std::size_t listPositions(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '|')) + 1;
}

// Replaces {param} by the argument marker and the parameter's index.
std::string compileTemplate(const std::string& text, const std::vector<Param>& params) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            const auto end = text.find('}', i + 1);
            if (end != std::string::npos) {
                const auto name = text.substr(i + 1, end - i - 1);
                const auto it = std::find_if(params.begin(), params.end(), [&](const Param& p) { return p.name == name; });
                if (it != params.end()) {
                    out += kArgMarker;
                    out += static_cast<char>('0' + (it - params.begin()));
                    i = end;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

// A C++ string literal for UTF-8 bytes: text stays readable (the sources are
// UTF-8); control characters become octal escapes, which never swallow following
// digits, unlike \x.
std::string literal(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '?') {
            out += "\\?";  // no trigraphs
        } else if (c >= 0x20 && c != 0x7f) {
            out += static_cast<char>(c);
        } else {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    out += '"';
    return out;
}

std::string className(const std::string& lang) {
    std::string n = "AppLocalizations";
    n += static_cast<char>(std::toupper(static_cast<unsigned char>(lang[0])));
    n += lang.substr(1);
    return n;
}

std::string paramDecl(const Param& p) {
    return (p.type == "int" ? "int " : "const QString& ") + cppName(p.name);
}

bool parseKeyDecl(const std::string& where, const std::string& key, const Json& v, Message& m) {
    auto parseParams = [&](const Json& list) {
        if (!list.is_array()) {
            fail(where + ": \"" + key + "\": the parameters are not a list");
            return false;
        }
        for (const auto& p : list) {
            if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string()) {
                fail(where + ": \"" + key + "\": a parameter is not [name, kind]");
                return false;
            }
            Param param{p[0].get<std::string>(), p[1].get<std::string>()};
            if (!isIdentifier(param.name)) {
                fail(where + ": \"" + key + "\": bad parameter name \"" + param.name + "\"");
                return false;
            }
            if (param.type != "int" && param.type != "String" && param.type != "Object") {
                fail(where + ": \"" + key + "\": unknown parameter kind \"" + param.type + "\"");
                return false;
            }
            m.params.push_back(param);
        }
        if (m.params.size() > 9) {
            fail(where + ": \"" + key + "\": more than nine parameters");
            return false;
        }
        return true;
    };
    if (v.is_array()) {
        if (!parseParams(v)) return false;
        m.kind = m.params.empty() ? Kind::Plain : Kind::Args;
        return true;
    }
    if (v.is_object() && v.contains("list")) {
        if (!v["list"].is_number_integer() || v["list"].get<int>() < 1) {
            fail(where + ": \"" + key + "\": \"list\" must be a positive whole number");
            return false;
        }
        m.kind = Kind::List;
        m.listLength = v["list"].get<int>();
        return true;
    }
    if (v.is_object() && v.contains("select")) {
        if (!parseParams(v.value("params", Json::array()))) return false;
        const auto& sel = v["select"];
        if (m.params.size() != 1 || m.params[0].type != "String" || !sel.is_object() ||
            sel.value("param", std::string()) != m.params[0].name || !sel.contains("cases") ||
            !sel["cases"].is_array() || sel["cases"].empty()) {
            fail(where + ": \"" + key + "\": a selection takes one String parameter and names it and its cases");
            return false;
        }
        for (const auto& c : sel["cases"]) {
            if (!c.is_string()) {
                fail(where + ": \"" + key + "\": a case is not a text");
                return false;
            }
            m.cases.push_back(c.get<std::string>());
        }
        m.kind = Kind::Select;
        return true;
    }
    fail(where + ": \"" + key + "\": unknown declaration " + v.dump());
    return false;
}

void checkText(const Message& m, const std::string& lang, const std::string& where) {
    const Json& v = m.texts.at(lang);
    if (m.kind == Kind::Select) {
        if (!v.is_object()) {
            fail(where + ": \"" + m.key + "\": expected an object of cases");
            return;
        }
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (std::find(m.cases.begin(), m.cases.end(), it.key()) == m.cases.end())
                fail(where + ": \"" + m.key + "\": unknown case \"" + it.key() + "\"");
            if (!it.value().is_string()) fail(where + ": \"" + m.key + "\": case \"" + it.key() + "\" is not a text");
        }
        return;
    }
    if (!v.is_string()) {
        fail(where + ": \"" + m.key + "\": the text is not a string");
        return;
    }
    const auto text = v.get<std::string>();
    for (char c : text)
        if (c == kArgMarker || c == kCaseKeySep || c == kCaseSep) fail(where + ": \"" + m.key + "\": control character");
    if (m.kind == Kind::List && listPositions(text) != static_cast<std::size_t>(m.listLength)) {
        fail(where + ": \"" + m.key + "\": " + std::to_string(listPositions(text)) + " positions instead of " +
             std::to_string(m.listLength));
    }
    auto mine = placeholders(text);
    if (lang == "en") {
        if (m.kind == Kind::Args) {
            std::vector<std::string> expected;
            for (const auto& p : m.params) expected.push_back(p.name);
            auto a = mine, b = expected;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            if (a != b) fail(where + ": \"" + m.key + "\": placeholders do not match the parameters, each once");
        }
        return;
    }
    if (!m.texts.count("en") || !m.texts.at("en").is_string()) return;
    auto english = placeholders(m.texts.at("en").get<std::string>());
    std::sort(mine.begin(), mine.end());
    std::sort(english.begin(), english.end());
    if (mine != english) fail(where + ": \"" + m.key + "\": placeholders differ from the English text");
}

// The stored form of a language's text, or nothing when it falls back to English.
bool storedText(const Message& m, const std::string& lang, std::string& out) {
    const auto it = m.texts.find(lang);
    if (it == m.texts.end()) return false;
    if (m.kind == Kind::Select) {
        const Json& english = m.texts.at("en");
        out.clear();
        for (const auto& c : m.cases) {
            std::string word;
            if (it->second.contains(c))
                word = it->second[c].get<std::string>();
            else if (english.contains(c))
                word = english[c].get<std::string>();
            if (!out.empty()) out += kCaseSep;
            out += c;
            out += kCaseKeySep;
            out += word;
        }
        return true;
    }
    const auto text = it->second.get<std::string>();
    out = m.kind == Kind::Args ? compileTemplate(text, m.params) : text;
    return true;
}

void writeIfChanged(const fs::path& file, const std::string& content) {
    {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::stringstream old;
            old << in.rdbuf();
            if (old.str() == content) return;
        }
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) {
        std::cerr << "l10n_gen: cannot write " << file << "\n";
        std::exit(1);
    }
}

const char* kBanner = "// Generated by l10n_gen from src/l10n/data. Do not edit; edit the data instead.\n";

std::string header(const std::vector<Message>& messages) {
    std::ostringstream h;
    h << kBanner << R"(#pragma once

#include <QString>

#include <initializer_list>

#include "l10n/app_localizations_delegate.h"

// The message catalogue: one accessor per message. A plain message is a getter,
// a message with arguments a method with its typed parameters. Each language class
// points the base at its own table of texts; a message that a language does not
// translate returns the English text. Instances are immutable and may be shared.
class AppLocalizations {
public:
    virtual ~AppLocalizations();
    AppLocalizations(const AppLocalizations&) = delete;
    AppLocalizations& operator=(const AppLocalizations&) = delete;

    // The canonical name of the catalogue's locale: the bare language code.
    QString localeName() const { return m_localeName; }

    static const AppLocalizationsDelegate delegate;
    static constexpr int messageCount = )"
      << messages.size() << R"(;

)";
    std::string area;
    for (const auto& m : messages) {
        if (m.area != area) {
            area = m.area;
            h << "    // " << area << "\n";
        }
        h << "    QString " << cppName(m.key) << "(";
        for (std::size_t i = 0; i < m.params.size(); ++i) h << (i ? ", " : "") << paramDecl(m.params[i]);
        h << ") const;\n";
    }
    h << R"(
protected:
    AppLocalizations(const QString& localeName, const char* const* texts);

private:
    QString messageText(int id) const;
    QString messageFill(int id, std::initializer_list<QString> args) const;
    QString messageSelect(int id, const QString& value) const;

    QString m_localeName;
    const char* const* m_texts;
};

)";
    for (const auto& lang : kLanguages) {
        h << "class " << className(lang) << " final : public AppLocalizations {\npublic:\n    explicit "
          << className(lang) << "(const QString& localeName = QStringLiteral(\"" << lang << "\"));\n};\n\n";
    }
    return h.str();
}

std::string baseSource(const std::vector<Message>& messages) {
    std::ostringstream c;
    c << kBanner << R"(#include "l10n/app_localizations.h"

#include "l10n/message_template.h"

)";
    for (const auto& lang : kLanguages) c << "extern const char* const kL10nTexts_" << lang << "[];\n";
    c << R"(
AppLocalizations::AppLocalizations(const QString& localeName, const char* const* texts)
    : m_localeName(localeName), m_texts(texts) {}

AppLocalizations::~AppLocalizations() = default;

QString AppLocalizations::messageText(int id) const {
    const char* text = m_texts[id];
    return QString::fromUtf8(text ? text : kL10nTexts_en[id]);
}

QString AppLocalizations::messageFill(int id, std::initializer_list<QString> args) const {
    const char* text = m_texts[id];
    return MessageTemplate::fill(text ? text : kL10nTexts_en[id], args);
}

QString AppLocalizations::messageSelect(int id, const QString& value) const {
    const char* text = m_texts[id];
    return MessageTemplate::select(text ? text : kL10nTexts_en[id], value);
}

)";
    for (const auto& lang : kLanguages) {
        c << className(lang) << "::" << className(lang)
          << "(const QString& localeName) : AppLocalizations(localeName, kL10nTexts_" << lang << ") {}\n";
    }
    c << "\n";
    for (std::size_t id = 0; id < messages.size(); ++id) {
        const auto& m = messages[id];
        c << "QString AppLocalizations::" << cppName(m.key) << "(";
        for (std::size_t i = 0; i < m.params.size(); ++i) c << (i ? ", " : "") << paramDecl(m.params[i]);
        c << ") const { return ";
        switch (m.kind) {
        case Kind::Plain:
        case Kind::List:
            c << "messageText(" << id << ")";
            break;
        case Kind::Select:
            c << "messageSelect(" << id << ", " << cppName(m.params[0].name) << ")";
            break;
        case Kind::Args:
            c << "messageFill(" << id << ", {";
            for (std::size_t i = 0; i < m.params.size(); ++i) {
                c << (i ? ", " : "");
                if (m.params[i].type == "int")
                    c << "QString::number(" << cppName(m.params[i].name) << ")";
                else
                    c << cppName(m.params[i].name);
            }
            c << "})";
            break;
        }
        c << "; }\n";
    }
    return c.str();
}

std::string languageSource(const std::vector<Message>& messages, const std::string& lang) {
    std::ostringstream c;
    c << kBanner << "// Texts of " << className(lang) << "; nullptr: the English text.\n\n";
    c << "extern const char* const kL10nTexts_" << lang << "[];\n";
    c << "const char* const kL10nTexts_" << lang << "[" << std::max<std::size_t>(messages.size(), 1) << "] = {\n";
    if (messages.empty()) c << "    nullptr,\n";
    for (const auto& m : messages) {
        std::string text;
        if (storedText(m, lang, text))
            c << "    " << literal(text) << ",  // " << m.key << "\n";
        else
            c << "    nullptr,  // " << m.key << "\n";
    }
    c << "};\n";
    return c.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: l10n_gen <data folder> <output folder>\n";
        return 2;
    }
    const fs::path dataDir = argv[1];
    const fs::path outDir = argv[2];

    std::vector<fs::path> areas;
    if (fs::is_directory(dataDir)) {
        for (const auto& entry : fs::directory_iterator(dataDir))
            if (entry.is_directory()) areas.push_back(entry.path());
    }
    std::sort(areas.begin(), areas.end());

    std::vector<Message> messages;
    std::map<std::string, std::size_t> index;       // key -> position in messages
    std::map<std::string, std::string> cppNames;    // generated name -> key
    for (const auto& areaDir : areas) {
        const auto area = areaDir.filename().string();
        const auto keysFile = areaDir / "keys.json";
        if (!fs::exists(keysFile)) {
            std::cerr << "l10n_gen: warning: " << areaDir.string() << " has no keys.json yet; skipped\n";
            continue;
        }
        Json keys;
        if (!readObject(keysFile, keys)) continue;
        std::vector<std::size_t> mine;
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            const auto key = it.key();
            if (!isIdentifier(key)) {
                fail(keysFile.string() + ": \"" + key + "\" is not a usable key");
                continue;
            }
            if (index.count(key)) {
                fail(keysFile.string() + ": \"" + key + "\" is already defined in area \"" +
                     messages[index[key]].area + "\"");
                continue;
            }
            Message m;
            m.key = key;
            m.area = area;
            if (!parseKeyDecl(keysFile.string(), key, it.value(), m)) continue;
            const auto name = cppName(key);
            if (cppNames.count(name)) {
                fail(keysFile.string() + ": \"" + key + "\" gives the same accessor as \"" + cppNames[name] + "\"");
                continue;
            }
            cppNames[name] = key;
            index[key] = messages.size();
            mine.push_back(messages.size());
            messages.push_back(std::move(m));
        }

        for (const auto& entry : fs::directory_iterator(areaDir)) {
            const auto file = entry.path();
            if (file.extension() != ".json" || file.filename() == "keys.json") continue;
            const auto lang = file.stem().string();
            if (std::find(kLanguages.begin(), kLanguages.end(), lang) == kLanguages.end()) {
                fail(file.string() + ": \"" + lang + "\" is not one of the 21 languages");
                continue;
            }
            Json texts;
            if (!readObject(file, texts)) continue;
            for (auto it = texts.begin(); it != texts.end(); ++it) {
                const auto found = index.find(it.key());
                if (found == index.end() || messages[found->second].area != area) {
                    fail(file.string() + ": \"" + it.key() + "\" is not a key of area \"" + area + "\"");
                    continue;
                }
                messages[found->second].texts[lang] = it.value();
            }
        }
        for (auto id : mine) {
            const auto& m = messages[id];
            for (const char* required : {"en", "ru"}) {
                if (!m.texts.count(required))
                    fail(area + ": \"" + m.key + "\" has no " + (std::string(required) == "en" ? "English" : "Russian") +
                         " text");
            }
            if (m.kind == Kind::Select && m.texts.count("en") && m.texts.at("en").is_object()) {
                for (const auto& c : m.cases)
                    if (!m.texts.at("en").contains(c))
                        fail(area + ": \"" + m.key + "\": the English text lacks case \"" + c + "\"");
            }
            for (const auto& [lang, text] : m.texts) checkText(m, lang, area + "/" + lang + ".json");
        }
    }

    if (!errors.empty()) {
        for (const auto& e : errors) std::cerr << "l10n_gen: error: " << e << "\n";
        std::cerr << "l10n_gen: " << errors.size() << " problem(s) in the message catalogue data\n";
        return 1;
    }

    fs::create_directories(outDir);
    writeIfChanged(outDir / "app_localizations.h", header(messages));
    writeIfChanged(outDir / "app_localizations.cpp", baseSource(messages));
    for (const auto& lang : kLanguages)
        writeIfChanged(outDir / ("app_localizations_" + lang + ".cpp"), languageSource(messages, lang));
    std::cout << "l10n_gen: " << messages.size() << " messages, " << kLanguages.size() << " languages\n";
    return 0;
}
