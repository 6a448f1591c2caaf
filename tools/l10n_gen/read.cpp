// Reading the message data: the languages file and each area's JSON files. What
// cannot be read as the format says (see src/l10n/README-format.md) is reported.
#include "catalogue.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

namespace l10n_gen {
namespace {

// Reads a JSON object file, refusing a key that occurs twice at the top level.
bool readObject(const fs::path& file, Json& out)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        fail(file.string() + ": cannot be read");
        return false;
    }
    // The parsed object holds a key once, so a repeated key could not be seen afterwards. The
    // callback catches it while parsing; depth 1 means the keys of the outermost object, and
    // repeats further inside are not looked for.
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
            // Returning true keeps the value in the result; false would drop it. A repeated key
            // therefore does not stop the parsing, and several can be reported in one run.
            return true;
        });
    } catch (const std::exception& e) {
        // A syntax error arrives as an exception and becomes a reported problem, so the caller can
        // go on with the next file.
        fail(file.string() + ": " + e.what());
        return false;
    }
    if (!out.is_object()) {
        fail(file.string() + ": not a JSON object");
        return false;
    }
    // The result may be filled even when this is false, so callers go by the return value.
    return !duplicate;
}

bool parseKeyDecl(const std::string& where, const std::string& key, const Json& v, Message& m)
{
    // Adds the parameters to the message as it goes, so after a failure the message is half
    // filled. declare throws such a message away.
    auto parseParams = [&](const Json& list) {
        if (!list.is_array()) {
            fail(where + ": \"" + key + "\": the parameters are not a list");
            return false;
        }
        for (const auto& p : list) {
            // The shape is tested before the strings are taken out, since reading a string from
            // another type would throw.
            if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string()) {
                fail(where + ": \"" + key + "\": a parameter is not [name, kind]");
                return false;
            }
            Param param {p[0].get<std::string>(), p[1].get<std::string>()};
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
        // An argument is marked in a text by one character, '0' plus its index. Nine parameters
        // have the indexes 0 to 8, so each stays a single digit.
        if (m.params.size() > 9) {
            fail(where + ": \"" + key + "\": more than nine parameters");
            return false;
        }
        return true;
    };
    if (v.is_array()) {
        if (!parseParams(v))
            return false;
        // An empty list declares a plain message. readCatalogue relies on this when it declares
        // the keys found only in en.json.
        m.kind = m.params.empty() ? Kind::Plain : Kind::Args;
        return true;
    }
    if (v.is_object() && v.contains("list")) {
        // The type is tested first because the conversion to int would throw on a text. A length
        // of 0 is refused too, since a list has at least one position.
        if (!v["list"].is_number_integer() || v["list"].get<int>() < 1) {
            fail(where + ": \"" + key + "\": \"list\" must be a positive whole number");
            return false;
        }
        m.kind = Kind::List;
        m.listLength = v["list"].get<int>();
        return true;
    }
    // This has to come before the two single forms below: a declaration with both keys would
    // otherwise be taken for a plain selection and its plural ignored.
    if (v.is_object() && v.contains("select") && v.contains("plural")) {
        if (!parseParams(v.value("params", Json::array())))
            return false;
        const auto& sel = v["select"];
        // A value of the wrong shape leaves a name that no parameter can have, because
        // isIdentifier has refused such names. The searches below then find nothing and a single
        // message reports it all.
        const auto selected = sel.is_object() ? sel.value("param", std::string()) : std::string();
        const auto counted = v["plural"].is_string() ? v["plural"].get<std::string>() : std::string();
        const auto code = std::find_if(
            m.params.begin(), m.params.end(), [&](const Param& p) { return p.name == selected && p.type == "String"; });
        const auto count = std::find_if(
            m.params.begin(), m.params.end(), [&](const Param& p) { return p.name == counted && p.type == "int"; });
        // Exactly two parameters, one String and one int, are accepted in either order. The
        // lookups of the cases come last, as they need a selector already known to be an object.
        if (m.params.size() != 2 || code == m.params.end() || count == m.params.end() || !sel.contains("cases")
            || !sel["cases"].is_array() || sel["cases"].empty()) {
            fail(where + ": \"" + key
                + "\": a counted selection takes a String parameter it selects by, an int parameter it counts "
                  "and its cases");
            return false;
        }
        for (const auto& c : sel["cases"]) {
            if (!c.is_string()) {
                fail(where + ": \"" + key + "\": a case is not a text");
                return false;
            }
            m.cases.push_back(c.get<std::string>());
        }
        // Turns the found places into indexes. With the parameters [kind, String] and [n, int],
        // selecting by kind and counting by n, this gives 0 and 1.
        m.selectParam = static_cast<std::size_t>(code - m.params.begin());
        m.pluralParam = static_cast<std::size_t>(count - m.params.begin());
        m.kind = Kind::SelectPlural;
        return true;
    }
    if (v.is_object() && v.contains("select")) {
        if (!parseParams(v.value("params", Json::array())))
            return false;
        const auto& sel = v["select"];
        // The order of the tests matters: the number of parameters is known before the first is
        // read, and the selector is known to be an object before its fields are.
        if (m.params.size() != 1 || m.params[0].type != "String" || !sel.is_object()
            || sel.value("param", std::string()) != m.params[0].name || !sel.contains("cases")
            || !sel["cases"].is_array() || sel["cases"].empty()) {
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
    if (v.is_object() && v.contains("plural")) {
        if (!parseParams(v.value("params", Json::array())))
            return false;
        const auto counted = v["plural"].is_string() ? v["plural"].get<std::string>() : std::string();
        // Unlike the counted selection, a plural message may have further parameters; the counted
        // one only has to be among them and be an int. With [name, String] and [count, int] the
        // index becomes 1.
        const auto it = std::find_if(
            m.params.begin(), m.params.end(), [&](const Param& p) { return p.name == counted && p.type == "int"; });
        if (it == m.params.end()) {
            fail(where + ": \"" + key + "\": \"plural\" must name an int parameter");
            return false;
        }
        m.pluralParam = static_cast<std::size_t>(it - m.params.begin());
        m.kind = Kind::Plural;
        return true;
    }
    // Whatever fits none of the forms ends here, for example a bare text or an object without
    // "list", "select" or "plural".
    fail(where + ": \"" + key + "\": unknown declaration " + v.dump());
    return false;
}

// Adds the messages an area declares; `index` maps every key read so far to its
// position.
void declare(const std::string& where, const std::string& area, const std::string& key, const Json& declaration,
    Catalogue& catalogue, std::map<std::string, std::size_t>& index, std::map<std::string, std::string>& cppNames)
{
    // The key becomes the name of a C++ accessor, so it has to be usable as one.
    if (!isIdentifier(key)) {
        fail(where + ": \"" + key + "\" is not a usable key");
        return;
    }
    // Keys are unique over all areas, not just within one, because they all end up in the same
    // accessor class. The report names the area that came first.
    if (index.count(key)) {
        fail(where + ": \"" + key + "\" is already defined in area \"" + catalogue.messages[index[key]].area + "\"");
        return;
    }
    Message m;
    m.key = key;
    m.area = area;
    if (!parseKeyDecl(where, key, declaration, m))
        return;
    const auto name = cppName(key);
    // Different keys can still give one accessor, such as "delete" and "delete_", so the generated
    // names are compared as well.
    if (cppNames.count(name)) {
        fail(where + ": \"" + key + "\" gives the same accessor as \"" + cppNames[name] + "\"");
        return;
    }
    cppNames[name] = key;
    // The size is the position the message is about to take, so it must be noted before the
    // message is added. Nothing is recorded until every check has passed, which means a refused
    // key leaves no trace in either map.
    index[key] = catalogue.messages.size();
    catalogue.messages.push_back(std::move(m));
}

// A list of texts, or nothing after reporting what is wrong.
bool readTexts(const std::string& where, const Json& v, std::vector<std::string>& out)
{
    if (!v.is_array()) {
        fail(where + ": expected a list of texts");
        return false;
    }
    // Texts before a bad item have already been added when this fails.
    for (const auto& item : v) {
        if (!item.is_string()) {
            fail(where + ": expected a list of texts");
            return false;
        }
        out.push_back(item.get<std::string>());
    }
    return true;
}

} // namespace

void readCompleteness(const fs::path& file, Catalogue& catalogue)
{
    Json list;
    if (!readObject(file, list))
        return;
    const auto where = file.string();
    Completeness& c = catalogue.completeness;
    for (auto it = list.begin(); it != list.end(); ++it) {
        // JSON has no comments, so a key "//" serves as one. It is skipped here and again among
        // the entries of same_as_english.
        if (it.key() == "//")
            continue; // a comment
        if (it.key() == "kept_english" && it.value().is_object()) {
            std::vector<std::string> keys;
            // An absent list counts as an empty one. The result is not looked at, because a wrong
            // list has already been reported and main then stops before the completeness data is
            // used.
            readTexts(
                where + ": kept_english.prefixes", it.value().value("prefixes", Json::array()), c.keptEnglishPrefixes);
            readTexts(where + ": kept_english.keys", it.value().value("keys", Json::array()), keys);
            c.keptEnglishKeys.insert(keys.begin(), keys.end());
        } else if (it.key() == "same_as_english" && it.value().is_object()) {
            for (auto entry = it.value().begin(); entry != it.value().end(); ++entry) {
                if (entry.key() == "//")
                    continue;
                std::vector<std::string> languages;
                if (!readTexts(where + ": same_as_english." + entry.key(), entry.value(), languages))
                    continue;
                // Needs the languages to have been read before, or every code would be refused;
                // main calls readLanguages first.
                for (const auto& lang : languages)
                    if (lang != "*" && !catalogue.isLanguage(lang))
                        fail(where + ": same_as_english." + entry.key() + ": \"" + lang + "\" is not a language");
                c.sameAsEnglish[entry.key()].insert(languages.begin(), languages.end());
            }
        } else {
            fail(where + ": unknown entry \"" + it.key() + "\"");
        }
    }
}

void readLanguages(const fs::path& file, Catalogue& catalogue)
{
    std::ifstream in(file);
    if (!in) {
        fail(file.string() + ": cannot be read");
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        // Empty lines and lines starting with '#' are skipped.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Language language;
        std::string extra;
        // Exactly three fields are wanted: reading a fourth must fail, or the line is refused. The
        // code has to be an identifier, so "pt_BR" passes and "pt-BR" does not.
        if (!(fields >> language.code >> language.toolkit >> language.titleKey) || (fields >> extra)
            || !isIdentifier(language.code) || !isIdentifier(language.titleKey)) {
            fail(file.string() + ": \"" + line + "\" is not \"<code> <toolkit language> <title key>\"");
            continue;
        }
        if (catalogue.isLanguage(language.code)) {
            fail(file.string() + ": \"" + language.code + "\" is listed twice");
            continue;
        }
        catalogue.languages.push_back(language);
    }
    // checkCatalogue asks both languages for a text of every message, so a list without either
    // could not be satisfied.
    if (!catalogue.isLanguage("en") || !catalogue.isLanguage("ru"))
        fail(file.string() + ": English and Russian must be among the languages");
}

void readCatalogue(const fs::path& dataDir, Catalogue& catalogue)
{
    std::vector<fs::path> areas;
    if (fs::is_directory(dataDir)) {
        for (const auto& entry : fs::directory_iterator(dataDir))
            if (entry.is_directory())
                areas.push_back(entry.path());
    }
    // The file system gives folders in no fixed order. Sorting them gives the messages the same
    // order on every run and machine, and decides which area counts as the first to define a key.
    std::sort(areas.begin(), areas.end());

    // Both maps live across the whole loop, which is how a key or accessor name repeated in
    // another area is noticed.
    std::map<std::string, std::size_t> index; // key -> position in messages
    std::map<std::string, std::string> cppNames; // generated name -> key
    for (const auto& areaDir : areas) {
        const auto area = areaDir.filename().string();
        const auto keysFile = areaDir / "keys.json";
        // Such an area is left out with a warning only; it does not count as a problem and does
        // not stop the generator.
        if (!fs::exists(keysFile)) {
            std::cerr << "l10n_gen: warning: " << areaDir.string() << " has no keys.json yet; skipped\n";
            continue;
        }
        Json keys;
        if (!readObject(keysFile, keys))
            continue;
        // Comes before the English texts, so that a key declared with arguments or cases is not
        // taken for a plain message.
        for (auto it = keys.begin(); it != keys.end(); ++it)
            declare(keysFile.string(), area, it.key(), it.value(), catalogue, index, cppNames);

        // Every other key of the English texts is a plain message of the area.
        const auto englishFile = areaDir / "en.json";
        Json english;
        if (fs::exists(englishFile) && readObject(englishFile, english)) {
            // Two kinds of key are passed over: one whose declaration is in keys.json, even if it
            // was refused, and one already defined in another area. If such a key did not become a
            // message of this area, the loop over the texts below reports it.
            for (auto it = english.begin(); it != english.end(); ++it)
                if (!keys.contains(it.key()) && !index.count(it.key()))
                    declare(englishFile.string(), area, it.key(), Json::array(), catalogue, index, cppNames);
        }

        for (const auto& entry : fs::directory_iterator(areaDir)) {
            const auto file = entry.path();
            if (file.extension() != ".json" || file.filename() == "keys.json")
                continue;
            // The file name without its extension is the language code: "de.json" gives "de". The
            // order of the files does not matter, since each message keeps its texts in a map by
            // language.
            const auto lang = file.stem().string();
            if (!catalogue.isLanguage(lang)) {
                fail(file.string() + ": \"" + lang + "\" is not one of the "
                    + std::to_string(catalogue.languages.size()) + " languages");
                continue;
            }
            Json texts;
            // The English file was read above; reading it again would report its problems twice.
            if (lang == "en")
                texts = english;
            else if (!readObject(file, texts))
                continue;
            for (auto it = texts.begin(); it != texts.end(); ++it) {
                const auto found = index.find(it.key());
                // A key must belong to this very area, so a text cannot be supplied from another
                // area's folder. The test for the end comes first because the position is valid
                // only for a key that was found.
                if (found == index.end() || catalogue.messages[found->second].area != area) {
                    fail(file.string() + ": \"" + it.key() + "\" is not a key of area \"" + area + "\"");
                    continue;
                }
                // The value is stored as it was read. Whether it is a text or an object, as the
                // kind of message requires, is judged later by checkText.
                catalogue.messages[found->second].texts[lang] = it.value();
            }
        }
    }
}

} // namespace l10n_gen
