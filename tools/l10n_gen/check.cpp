// Checking the message data: the rules a catalogue must keep before any code is
// written from it.
#include "catalogue.h"

#include <algorithm>

namespace l10n_gen {
namespace {

// Placeholders {name} of a text, in order of appearance.
std::vector<std::string> placeholders(const std::string& text)
{
    std::vector<std::string> result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{')
            continue;
        const auto end = text.find('}', i + 1);
        if (end == std::string::npos)
            break;
        const auto name = text.substr(i + 1, end - i - 1);
        if (isIdentifier(name)) {
            result.push_back(name);
            i = end;
        }
    }
    return result;
}

std::size_t listPositions(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '|')) + 1;
}

void checkText(const Message& m, const std::string& lang, const std::string& where)
{
    const Json& v = m.texts.at(lang);
    if (m.kind == Kind::Select) {
        if (!v.is_object()) {
            fail(where + ": \"" + m.key + "\": expected an object of cases");
            return;
        }
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (std::find(m.cases.begin(), m.cases.end(), it.key()) == m.cases.end())
                fail(where + ": \"" + m.key + "\": unknown case \"" + it.key() + "\"");
            if (!it.value().is_string())
                fail(where + ": \"" + m.key + "\": case \"" + it.key() + "\" is not a text");
        }
        return;
    }
    if (!v.is_string()) {
        fail(where + ": \"" + m.key + "\": the text is not a string");
        return;
    }
    const auto text = v.get<std::string>();
    for (char c : text)
        if (c == kArgMarker || c == kCaseKeySep || c == kCaseSep)
            fail(where + ": \"" + m.key + "\": control character");
    if (m.kind == Kind::List && listPositions(text) != static_cast<std::size_t>(m.listLength)) {
        fail(where + ": \"" + m.key + "\": " + std::to_string(listPositions(text)) + " positions instead of "
            + std::to_string(m.listLength));
    }
    auto mine = placeholders(text);
    if (lang == "en") {
        if (m.kind == Kind::Args) {
            std::vector<std::string> expected;
            for (const auto& p : m.params)
                expected.push_back(p.name);
            auto a = mine, b = expected;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            if (a != b)
                fail(where + ": \"" + m.key + "\": placeholders do not match the parameters, each once");
        }
        return;
    }
    if (!m.texts.count("en") || !m.texts.at("en").is_string())
        return;
    auto english = placeholders(m.texts.at("en").get<std::string>());
    std::sort(mine.begin(), mine.end());
    std::sort(english.begin(), english.end());
    if (mine != english)
        fail(where + ": \"" + m.key + "\": placeholders differ from the English text");
}

} // namespace

void checkCatalogue(const Catalogue& catalogue)
{
    for (const Message& m : catalogue.messages) {
        for (const char* required : {"en", "ru"}) {
            if (!m.texts.count(required))
                fail(m.area + ": \"" + m.key + "\" has no " + (std::string(required) == "en" ? "English" : "Russian")
                    + " text");
        }
        if (m.kind == Kind::Select && m.texts.count("en") && m.texts.at("en").is_object()) {
            for (const auto& c : m.cases)
                if (!m.texts.at("en").contains(c))
                    fail(m.area + ": \"" + m.key + "\": the English text lacks case \"" + c + "\"");
        }
        for (const auto& [lang, text] : m.texts)
            checkText(m, lang, m.area + "/" + lang + ".json");
    }
}

} // namespace l10n_gen
