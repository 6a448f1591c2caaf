// Writing the catalogue: the accessor class AppLocalizations, one table of texts
// per language, and the table of languages that the delegate, the language list
// and the toolkit's translations read.
#include "catalogue.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace l10n_gen {
namespace {

// Replaces {param} by the argument marker and the parameter's index.
std::string compileTemplate(const std::string& text, const std::vector<Param>& params)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            const auto end = text.find('}', i + 1);
            if (end != std::string::npos) {
                const auto name = text.substr(i + 1, end - i - 1);
                const auto it
                    = std::find_if(params.begin(), params.end(), [&](const Param& p) { return p.name == name; });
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
std::string literal(const std::string& bytes)
{
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '?') {
            out += "\\?"; // no trigraphs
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

std::string className(const std::string& lang)
{
    std::string n = "AppLocalizations";
    n += static_cast<char>(std::toupper(static_cast<unsigned char>(lang[0])));
    n += lang.substr(1);
    return n;
}

std::string paramDecl(const Param& p)
{
    return (p.type == "int" ? "int " : "const QString& ") + cppName(p.name);
}

// The stored form of a language's text, or nothing when it falls back to English.
bool storedText(const Message& m, const std::string& lang, std::string& out)
{
    const auto it = m.texts.find(lang);
    if (it == m.texts.end())
        return false;
    if (m.kind == Kind::Select) {
        const Json& english = m.texts.at("en");
        out.clear();
        for (const auto& c : m.cases) {
            std::string word;
            if (it->second.contains(c))
                word = it->second[c].get<std::string>();
            else if (english.contains(c))
                word = english[c].get<std::string>();
            if (!out.empty())
                out += kCaseSep;
            out += c;
            out += kCaseKeySep;
            out += word;
        }
        return true;
    }
    if (m.kind == Kind::SelectPlural) {
        // Each case as "<case>" with one word, or as "<case>/<form>" per plural form; a
        // case the language leaves out takes the English words.
        const Json& english = m.texts.at("en");
        out.clear();
        auto add = [&](const std::string& key, const Json& word) {
            if (!out.empty())
                out += kCaseSep;
            out += key;
            out += kCaseKeySep;
            out += word.get<std::string>();
        };
        for (const auto& c : m.cases) {
            const Json* words = it->second.contains(c) ? &it->second[c] : english.contains(c) ? &english[c] : nullptr;
            if (!words)
                continue;
            if (!words->is_object()) {
                add(c, *words);
                continue;
            }
            for (auto form = words->begin(); form != words->end(); ++form)
                add(c + "/" + form.key(), form.value());
        }
        return true;
    }
    if (m.kind == Kind::Plural) {
        out.clear();
        for (auto form = it->second.begin(); form != it->second.end(); ++form) {
            if (!out.empty())
                out += kCaseSep;
            out += form.key();
            out += kCaseKeySep;
            out += compileTemplate(form.value().get<std::string>(), m.params);
        }
        return true;
    }
    const auto text = it->second.get<std::string>();
    out = m.kind == Kind::Args ? compileTemplate(text, m.params) : text;
    return true;
}

void writeIfChanged(const fs::path& file, const std::string& content)
{
    {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::stringstream old;
            old << in.rdbuf();
            if (old.str() == content)
                return;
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

// The codes of the language classes, in the order the lookup compares them.
std::vector<std::string> classCodes(const Catalogue& catalogue)
{
    std::vector<std::string> codes;
    for (const auto& language : catalogue.languages)
        codes.push_back(language.code);
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::string header(const std::vector<Message>& messages, const std::vector<std::string>& codes)
{
    std::ostringstream h;
    h << kBanner << R"(#pragma once

#include <QList>
#include <QString>

#include <initializer_list>
#include <memory>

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
        for (std::size_t i = 0; i < m.params.size(); ++i)
            h << (i ? ", " : "") << paramDecl(m.params[i]);
        h << ") const;\n";
    }
    h << R"(
protected:
    // language: the code whose plural rule counts the language's texts.
    AppLocalizations(const QString& localeName, const char* const* texts, const char* language);

private:
    QString messageText(int id) const;
    QString messageFill(int id, std::initializer_list<QString> args) const;
    QString messageSelect(int id, const QString& value) const;
    QString messagePlural(int id, int count, std::initializer_list<QString> args) const;
    QString messageSelectPlural(int id, const QString& value, int count) const;

    QString m_localeName;
    const char* const* m_texts;
    const char* m_language;
};

)";
    for (const auto& lang : codes) {
        h << "class " << className(lang) << " final : public AppLocalizations {\npublic:\n    explicit "
          << className(lang) << "(const QString& localeName = QStringLiteral(\"" << lang << "\"));\n};\n\n";
    }
    h << R"(// An interface language: its code, the language whose toolkit translations
// (Qt's own dialog texts) serve it, and its title in a catalogue.
struct AppLanguage {
    QString code;
    QString toolkitLanguage;
    QString (AppLocalizations::*title)() const;
};

// The interface languages in the order the language list shows them.
const QList<AppLanguage>& appLanguages();

// A new catalogue of the language class for the code (exact, case included); null
// for any other code.
std::shared_ptr<AppLocalizations> makeAppLocalizations(const QString& code, const QString& localeName);
)";
    return h.str();
}

std::string baseSource(const Catalogue& catalogue, const std::vector<std::string>& codes)
{
    const std::vector<Message>& messages = catalogue.messages;
    std::ostringstream c;
    c << kBanner << R"(#include "l10n/app_localizations.h"

#include "l10n/message_template.h"
#include "l10n/plural_rules.h"

)";
    for (const auto& lang : codes)
        c << "extern const char* const kL10nTexts_" << lang << "[];\n";
    c << R"(
AppLocalizations::AppLocalizations(const QString& localeName, const char* const* texts, const char* language)
    : m_localeName(localeName), m_texts(texts), m_language(language) {}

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

// A language without its own forms shows the English ones, counted by the English rule.
QString AppLocalizations::messagePlural(int id, int count, std::initializer_list<QString> args) const {
    const char* text = m_texts[id];
    const auto category = PluralRules::category(text ? m_language : "en", count);
    return MessageTemplate::plural(text ? text : kL10nTexts_en[id],
        QByteArray(category.data(), static_cast<qsizetype>(category.size())), args);
}

// The case's form for the count's category, else its "other" form, else its one word
// for every count; the empty text for a value that is no case.
QString AppLocalizations::messageSelectPlural(int id, const QString& value, int count) const {
    const char* text = m_texts[id];
    const char* compiled = text ? text : kL10nTexts_en[id];
    const auto category = PluralRules::category(text ? m_language : "en", count);
    const QString form = value + QLatin1Char('/');
    QString word = MessageTemplate::select(compiled,
        form + QString::fromLatin1(category.data(), static_cast<qsizetype>(category.size())));
    if (word.isEmpty())
        word = MessageTemplate::select(compiled, form + QStringLiteral("other"));
    if (word.isEmpty() && !value.contains(QLatin1Char('/')))
        word = MessageTemplate::select(compiled, value);
    return word;
}

)";
    for (const auto& lang : codes) {
        c << className(lang) << "::" << className(lang)
          << "(const QString& localeName) : AppLocalizations(localeName, kL10nTexts_" << lang << ", \"" << lang
          << "\") {}\n";
    }
    c << "\nconst QList<AppLanguage>& appLanguages() {\n    static const QList<AppLanguage> languages = {\n";
    for (const auto& language : catalogue.languages)
        c << "        {QStringLiteral(\"" << language.code << "\"), QStringLiteral(\"" << language.toolkit
          << "\"), &AppLocalizations::" << cppName(language.titleKey) << "},\n";
    c << "    };\n    return languages;\n}\n\n";
    c << "std::shared_ptr<AppLocalizations> makeAppLocalizations(const QString& code, const QString& localeName) {\n";
    for (const auto& lang : codes)
        c << "    if (code == QLatin1String(\"" << lang << "\")) return std::make_shared<" << className(lang)
          << ">(localeName);\n";
    c << "    return nullptr;\n}\n\n";
    for (std::size_t id = 0; id < messages.size(); ++id) {
        const auto& m = messages[id];
        c << "QString AppLocalizations::" << cppName(m.key) << "(";
        for (std::size_t i = 0; i < m.params.size(); ++i)
            c << (i ? ", " : "") << paramDecl(m.params[i]);
        c << ") const { return ";
        switch (m.kind) {
        case Kind::Plain:
        case Kind::List:
            c << "messageText(" << id << ")";
            break;
        case Kind::Select:
            c << "messageSelect(" << id << ", " << cppName(m.params[0].name) << ")";
            break;
        case Kind::SelectPlural:
            c << "messageSelectPlural(" << id << ", " << cppName(m.params[m.selectParam].name) << ", "
              << cppName(m.params[m.pluralParam].name) << ")";
            break;
        case Kind::Args:
        case Kind::Plural:
            if (m.kind == Kind::Plural)
                c << "messagePlural(" << id << ", " << cppName(m.params[m.pluralParam].name) << ", {";
            else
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

std::string languageSource(const std::vector<Message>& messages, const std::string& lang)
{
    std::ostringstream c;
    c << kBanner << "// Texts of " << className(lang) << "; nullptr: the English text.\n\n";
    c << "extern const char* const kL10nTexts_" << lang << "[];\n";
    c << "const char* const kL10nTexts_" << lang << "[" << std::max<std::size_t>(messages.size(), 1) << "] = {\n";
    if (messages.empty())
        c << "    nullptr,\n";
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

} // namespace

void writeCatalogue(const Catalogue& catalogue, const fs::path& outDir)
{
    fs::create_directories(outDir);
    const auto codes = classCodes(catalogue);
    writeIfChanged(outDir / "app_localizations.h", header(catalogue.messages, codes));
    writeIfChanged(outDir / "app_localizations.cpp", baseSource(catalogue, codes));
    for (const auto& lang : codes)
        writeIfChanged(outDir / ("app_localizations_" + lang + ".cpp"), languageSource(catalogue.messages, lang));
}

} // namespace l10n_gen
