// Checking the message data: the rules a catalogue must keep before any code is
// written from it.
#include "catalogue.h"

#include "l10n/plural_rules.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <ostream>

namespace l10n_gen {
namespace {

// Placeholders {name} of a text, in order of appearance.
std::vector<std::string> placeholders(const std::string& text)
{
    std::vector<std::string> result;
    // A brace pair that holds no identifier is passed over one character at a time, so a
    // placeholder inside it is still found: "{x {name}" gives "name". A name that occurs twice is
    // returned twice.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{')
            continue;
        const auto end = text.find('}', i + 1);
        // With no closing brace after this point no later placeholder can be complete either.
        if (end == std::string::npos)
            break;
        const auto name = text.substr(i + 1, end - i - 1);
        if (isIdentifier(name)) {
            result.push_back(name);
            // Jumps to the closing brace, and the loop's own step then moves past it.
            i = end;
        }
    }
    return result;
}

std::size_t listPositions(const std::string& text)
{
    // The positions are separated by bars, so there is one more than there are bars: "a|b|c" gives
    // 3, and a text without a bar gives 1.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '|')) + 1;
}

// A text of a message with arguments (or a form of a counted message): no control
// characters, nothing empty; English holds each parameter once, every other
// language the placeholders of `english` (when given).
void checkTemplate(const Message& m, const std::string& text, const std::string& what, const std::string* english)
{
    // These characters are the catalogue's own markers for arguments and cases, so a text must not
    // bring them in itself.
    for (char c : text)
        if (c == kArgMarker || c == kCaseKeySep || c == kCaseSep)
            fail(what + ": control character");
    if (text.empty())
        fail(what + ": empty text");
    // Both lists are sorted before they are compared, so a language may change the order of
    // placeholders but not their number: "{a} of {b}" matches "{b}: {a}", while "{a} {a}" does not
    // match "{a}".
    auto mine = placeholders(text);
    std::sort(mine.begin(), mine.end());
    std::vector<std::string> expected;
    if (english) {
        expected = placeholders(*english);
    } else {
        for (const auto& p : m.params)
            expected.push_back(p.name);
    }
    std::sort(expected.begin(), expected.end());
    if (mine != expected)
        fail(what
            + (english ? ": placeholders differ from the English text"
                       : ": placeholders do not match the parameters, each once"));
}

void checkPlural(const Message& m, const std::string& lang, const std::string& where)
{
    // The language must have a text for the message, as at() throws otherwise. checkCatalogue
    // keeps to this by walking the texts that exist.
    const Json& v = m.texts.at(lang);
    const auto what = where + ": \"" + m.key + "\"";
    if (!v.is_object()) {
        fail(what + ": expected an object of plural forms");
        return;
    }
    const auto needed = PluralRules::categories(lang);
    auto isNeeded = [&](const std::string& c) { return std::find(needed.begin(), needed.end(), c) != needed.end(); };
    std::string englishOther;
    // The English "other" form is the measure for the other languages. The tests run from the
    // outside in, because at() and the lookup of the form are valid only once the parts before
    // them are known to exist.
    const bool withEnglish = lang != "en" && m.texts.count("en") && m.texts.at("en").is_object()
        && m.texts.at("en").contains("other") && m.texts.at("en")["other"].is_string();
    if (withEnglish)
        englishOther = m.texts.at("en")["other"].get<std::string>();
    for (auto it = v.begin(); it != v.end(); ++it) {
        // "other" is accepted even where the language's rule does not ask for it; any further form
        // has to be one the rule names.
        if (!isNeeded(it.key()) && it.key() != "other") {
            fail(what + ": \"" + it.key() + "\" is not a plural form of this language");
            continue;
        }
        if (!it.value().is_string()) {
            fail(what + ": the form \"" + it.key() + "\" is not a text");
            continue;
        }
        // English forms are held against the parameters, so with a parameter count even the "one"
        // form must contain {count}: "{count} file" passes and "One file" is reported. Other
        // languages are held against the English "other" form, in each of their forms.
        if (lang == "en" || withEnglish)
            checkTemplate(
                m, it.value().get<std::string>(), what + " (" + it.key() + ")", withEnglish ? &englishOther : nullptr);
    }
    // The loop above finds forms that do not belong; this one finds those that are missing.
    for (const auto& c : needed)
        if (!v.contains(std::string(c)))
            fail(what + ": lacks the plural form \"" + std::string(c) + "\"");
}

// A counted selection: every case is one word for every count or an object of the
// plural forms of the language's rule; words hold no placeholder.
void checkSelectPlural(const Message& m, const std::string& lang, const std::string& where)
{
    const Json& v = m.texts.at(lang);
    const auto what = where + ": \"" + m.key + "\"";
    if (!v.is_object()) {
        fail(what + ": expected an object of cases");
        return;
    }
    const auto needed = PluralRules::categories(lang);
    // Shared by both shapes of a case, the single word and the plural form. It returns early on a
    // value that is no string, since taking a string from it would throw.
    auto checkWord = [&](const Json& word, const std::string& label) {
        if (!word.is_string()) {
            fail(label + " is not a text");
            return;
        }
        const auto text = word.get<std::string>();
        if (text.empty())
            fail(label + ": empty text");
        if (!placeholders(text).empty())
            fail(label + ": a word holds no placeholder");
        for (char c : text)
            if (c == kArgMarker || c == kCaseKeySep || c == kCaseSep)
                fail(label + ": control character");
    };
    for (auto it = v.begin(); it != v.end(); ++it) {
        const auto label = what + ": case \"" + it.key() + "\"";
        if (std::find(m.cases.begin(), m.cases.end(), it.key()) == m.cases.end()) {
            fail(what + ": unknown case \"" + it.key() + "\"");
            continue;
        }
        // A case given as a bare text serves every count, so the plural forms are not asked of it.
        if (!it.value().is_object()) {
            checkWord(it.value(), label);
            continue;
        }
        for (auto form = it.value().begin(); form != it.value().end(); ++form) {
            if (std::find(needed.begin(), needed.end(), form.key()) == needed.end() && form.key() != "other")
                fail(label + ": \"" + form.key() + "\" is not a plural form of this language");
            else
                checkWord(form.value(), label + " (" + form.key() + ")");
        }
        // Reached only for a case written as an object, which must then hold each form the
        // language's rule needs.
        for (const auto& c : needed)
            if (!it.value().contains(std::string(c)))
                fail(label + ": lacks the plural form \"" + std::string(c) + "\"");
    }
}

void checkText(const Message& m, const std::string& lang, const std::string& where)
{
    // The kinds whose texts are objects are dealt with first and return, so everything after them
    // can treat the value as a single string. As in the checks called here, the language must have
    // a text for the message.
    if (m.kind == Kind::SelectPlural) {
        checkSelectPlural(m, lang, where);
        return;
    }
    if (m.kind == Kind::Plural) {
        checkPlural(m, lang, where);
        return;
    }
    const Json& v = m.texts.at(lang);
    if (m.kind == Kind::Select) {
        if (!v.is_object()) {
            fail(where + ": \"" + m.key + "\": expected an object of cases");
            return;
        }
        // Reports cases the message does not declare. Cases that are absent are looked for by
        // checkCatalogue, in the English text.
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
    if (text.empty())
        fail(where + ": \"" + m.key + "\": empty text");
    // A text "a|b" for a list declared with length 3 is reported as 2 positions instead of 3.
    if (m.kind == Kind::List && listPositions(text) != static_cast<std::size_t>(m.listLength)) {
        fail(where + ": \"" + m.key + "\": " + std::to_string(listPositions(text)) + " positions instead of "
            + std::to_string(m.listLength));
    }
    auto mine = placeholders(text);
    // English is the source for the other languages, so its own placeholders are compared with the
    // declared parameters, and only for messages with arguments. Each parameter must appear
    // exactly once, in any order.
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
    // Without a usable English string there is nothing to compare with. Its absence is reported by
    // checkCatalogue and its wrong shape when English itself is checked, so returning here avoids
    // a second report.
    if (!m.texts.count("en") || !m.texts.at("en").is_string())
        return;
    auto english = placeholders(m.texts.at("en").get<std::string>());
    std::sort(mine.begin(), mine.end());
    std::sort(english.begin(), english.end());
    if (mine != english)
        fail(where + ": \"" + m.key + "\": placeholders differ from the English text");
}

// Whether a code point is a letter, for telling words from units and signs: ASCII
// letters and the letters from U+00C0 on, but ×, ÷, punctuation, letter-like and
// mathematical symbols (№, →, ≤).
bool isLetter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // The superscript two of "m²" is U+00B2 and so falls below the limit, while a Cyrillic letter
    // such as U+043C goes on and counts as a letter.
    if (c < 0xC0 || c == 0xD7 || c == 0xF7)
        return false;
    return !(c >= 0x2000 && c <= 0x2BFF);
}

// A text made of placeholders, digits, signs and words of at most two letters: a
// unit or sign pattern ("{value} m²", "{width} m × {height} m", "kg", "OK") that
// languages rightly write as English does.
bool isUnitPattern(const std::string& text)
{
    // Counts the letters in a row, and anything that is no letter sets it back to 0. In "{value}
    // m²" it never passes 1, so the text is a pattern; in "Room" the third letter brings it to 3
    // and ends the scan.
    std::size_t word = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '{') {
            const auto end = text.find('}', i + 1);
            // A placeholder is skipped whole, or the letters of its name would count as a word.
            if (end != std::string::npos && isIdentifier(text.substr(i + 1, end - i - 1))) {
                word = 0;
                i = end + 1;
                continue;
            }
        }
        const auto b = static_cast<unsigned char>(text[i]);
        // The first byte of a UTF-8 sequence tells its length. Letters must be counted as code
        // points, since counting bytes would make one Cyrillic letter look like two characters.
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // The mask keeps the payload bits of the first byte, and each following byte adds six. For
        // "²", bytes C2 B2: C2 & 1F is 2, and 2 shifted by six with 32 (hex) added gives B2.
        char32_t c = length == 1 ? b : b & (0x3F >> (length - 1));
        // The second condition keeps a sequence cut off at the end of the text from being read
        // past its last byte.
        for (int k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        word = isLetter(c) ? word + 1 : 0;
        if (word > 2)
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

// Every language but English and Russian has its own text for every message that is
// not kept in English; a text equal to the English one must be listed as such, and
// the list names only keys that exist and texts that are still equal.
void checkCompleteness(const Catalogue& catalogue)
{
    const Completeness& c = catalogue.completeness;
    // The pointers lead into the catalogue's own messages, which stay in place because the
    // catalogue is not changed here.
    std::map<std::string, const Message*> byKey;
    for (const Message& m : catalogue.messages)
        byKey[m.key] = &m;
    for (const auto& key : c.keptEnglishKeys)
        if (!byKey.count(key))
            fail("completeness: kept_english names \"" + key + "\", which is no message");
    for (const auto& [key, languages] : c.sameAsEnglish) {
        const auto found = byKey.find(key);
        if (found == byKey.end()) {
            // A message of another branch may be listed before it lands.
            std::cerr << "l10n_gen: warning: completeness: same_as_english names \"" << key
                      << "\", which is no message (yet)\n";
            continue;
        }
        const Message& m = *found->second;
        for (const auto& lang : languages) {
            // The star stands for all languages at once, so there is no single text to compare.
            if (lang == "*")
                continue;
            const auto it = m.texts.find(lang);
            // A listed text that has since been translated is reported, which keeps the list from
            // going stale. A language without a text is passed over here; the loop over languages
            // below deals with it.
            if (it != m.texts.end() && m.texts.count("en") && it->second != m.texts.at("en"))
                fail("completeness: same_as_english lists " + lang + " for \"" + key
                    + "\", whose text differs from the English one");
        }
    }
    for (const auto& language : catalogue.languages) {
        const auto& lang = language.code;
        if (lang == "en" || lang == "ru")
            continue;
        for (const Message& m : catalogue.messages) {
            // A message without an English text is left out as well, because checkCatalogue has
            // already reported it and there is nothing to compare with.
            if (c.keptEnglish(m.key) || !m.texts.count("en"))
                continue;
            const auto where = m.area + "/" + lang + ".json: \"" + m.key + "\"";
            // Whole values are compared, so a plural message counts as the same only when the
            // entire object equals the English one. The exception for unit patterns covers plain
            // strings: "OK" passes in any language, while "Room" has to be translated or listed.
            const auto it = m.texts.find(lang);
            if (it == m.texts.end())
                fail(where + ": no text (only the messages kept in English may lack one)");
            else if (it->second == m.texts.at("en") && !c.allowedSame(m.key, lang)
                && !(it->second.is_string() && isUnitPattern(it->second.get<std::string>())))
                fail(where
                    + ": the same as the English text (translate it, or list it in same_as_english when it is a name)");
        }
    }
}

} // namespace

void checkCatalogue(const Catalogue& catalogue)
{
    for (const Message& m : catalogue.messages) {
        // These two are asked of every message, including those the completeness list keeps in
        // English.
        for (const char* required : {"en", "ru"}) {
            if (!m.texts.count(required))
                fail(m.area + ": \"" + m.key + "\" has no " + (std::string(required) == "en" ? "English" : "Russian")
                    + " text");
        }
        // An English text that is no object is left to checkText, which reports the wrong shape
        // once instead of once for each case.
        if ((m.kind == Kind::Select || m.kind == Kind::SelectPlural) && m.texts.count("en")
            && m.texts.at("en").is_object()) {
            for (const auto& c : m.cases)
                if (!m.texts.at("en").contains(c))
                    fail(m.area + ": \"" + m.key + "\": the English text lacks case \"" + c + "\"");
        }
        for (const auto& [lang, text] : m.texts)
            checkText(m, lang, m.area + "/" + lang + ".json");
    }
    // Runs over the whole catalogue after the texts have been checked one by one, as it needs all
    // keys together.
    checkCompleteness(catalogue);
}

void reportCompleteness(const Catalogue& catalogue, std::ostream& out)
{
    for (const auto& language : catalogue.languages) {
        const auto& lang = language.code;
        if (lang == "en" || lang == "ru")
            continue;
        // Once checkCatalogue has found no problem, the three counts add up to the number of
        // messages, because a missing text is then one kept in English. A message that may stay in
        // English but has a text counts by that text.
        int written = 0, keptEnglish = 0, same = 0;
        for (const Message& m : catalogue.messages) {
            const auto it = m.texts.find(lang);
            if (it == m.texts.end())
                keptEnglish += catalogue.completeness.keptEnglish(m.key) ? 1 : 0;
            else if (m.texts.count("en") && it->second == m.texts.at("en"))
                ++same;
            else
                ++written;
        }
        out << "l10n_gen: " << lang << ": " << written << " written, " << keptEnglish << " kept English, " << same
            << " the same as English (names, abbreviations, units)\n";
    }
}

} // namespace l10n_gen
