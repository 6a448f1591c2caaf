// The catalogue generator's checks: it refuses data that would give a wrong or
// incomplete catalogue, and accepts areas that are still missing.
#include "l10n/l10n_gen_path.h"
#include "l10n/plural_rules.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using Files = std::map<QString, QByteArray>; // relative path (under data/, or a bare file name) -> content

// These nineteen codes, with "en" and "ru" that goodFiles() writes out by hand, make up the 21
// languages. A code dropped from here would leave its language without any texts, and the cases
// that expect acceptance would then be refused.
const char* const kOtherLanguages[] = {
    "az", "hy", "be", "ka", "kk", "ky", "tg", "uk", "uz", "lt", "lv", "et", "pl", "cs", "sk", "hu", "ro", "sr", "bg"};

// The forms a language's plural rule needs, each "<category> {count}".
QByteArray pluralForms(const char* lang, const char* word)
{
    QStringList forms;
    // The categories are asked of PluralRules rather than listed here, so the good data keeps
    // giving exactly the forms each rule needs, even after a rule changes.
    for (const auto category : PluralRules::categories(lang)) {
        // A category carries its own length, so the length is passed along instead of relying on a
        // terminating null.
        const auto name = QString::fromUtf8(category.data(), static_cast<qsizetype>(category.size()));
        // The two-argument arg() fills both places of %1 in one pass. For "one" and the word
        // "window" the result is "one": "{count} window-one", which keeps the placeholder and
        // differs from the English "{count} window".
        forms << QStringLiteral("\"%1\": \"{count} %2-%1\"").arg(name, QString::fromUtf8(word));
    }
    return "{" + forms.join(", ").toUtf8() + "}";
}

// A catalogue every check accepts: all 21 languages write every message but the
// kept-English one, Latvian's "plain" is listed as the same as English.
const QByteArray kPlWindows = R"({"one": "{count} okno", "few": "{count} okna", "many": "{count} okien"})";
// Cases that replace a whole args file splice in these forms so that its counted message stays
// complete. The categories differ by language: Latvian takes zero, one and other, Polish one, few
// and many.
const QByteArray kLvWindows = R"({"zero": "{count} logu", "one": "{count} logs", "other": "{count} logi"})";

// Returns a fresh map on each call, so a case can overwrite or blank entries without touching the
// data of another case.
Files goodFiles()
{
    // Six messages in two areas: hello, plain, ai_note, area and windows in args, and
    // numbersTensJoined in numbers. The report cases count them. For Polish, ai_note is kept
    // English, area is the same as English and the other four are written, hence "4 written, 1
    // kept English, 1 the same as English". Adding a message here changes these numbers.
    Files files = {
        {"args/keys.json",
            R"({"hello": [["name", "String"], ["count", "int"]], "plain": [], "ai_note": [], "area": [["value", "String"]],
                "windows": {"params": [["count", "int"]], "plural": "count"}})"},
        {"args/en.json",
            R"({"hello": "Hello {name}, {count}", "plain": "Plain", "ai_note": "Note", "area": "{value} m²",
                "windows": {"one": "{count} window", "other": "{count} windows"}})"},
        {"args/ru.json",
            "{\"hello\": \"Привет {name}, {count}\", \"plain\": \"Просто\", \"ai_note\": \"Заметка\", "
            "\"area\": \"{value} м²\", \"windows\": "
                + pluralForms("ru", "okno") + "}"},
        {"numbers/keys.json", R"({"numbersTensJoined": {"list": 3}})"},
        {"numbers/en.json", R"({"numbersTensJoined": "| ten| twenty"})"},
        {"numbers/ru.json", R"({"numbersTensJoined": "| десять| двадцать"})"},
        {"completeness.json",
            R"({"kept_english": {"prefixes": ["ai_"], "keys": []}, "same_as_english": {"plain": ["lv"]}})"},
    };
    // No language in this loop gets an "ai_note": the "ai_" prefix in completeness.json excuses
    // it. Leaving out any other message would make the data incomplete.
    for (const char* lang : kOtherLanguages) {
        const QByteArray l(lang);
        // The suffix makes the text differ from the English "Plain", since an equal text is
        // refused unless it is listed. Latvian keeps the equal text because same_as_english lists
        // it, which moves one message in its report: 3 written and 2 the same, against 4 and 1 for
        // Polish.
        const QByteArray plain = l == "lv" ? "Plain" : "Plain-" + l;
        files[QString::fromLatin1("args/" + l + ".json")] = "{\"hello\": \"Hello-" + l
            + " {name}, {count}\", \"plain\": \"" + plain
            + "\", \"area\": \"{value} m²\", \"windows\": " + pluralForms(lang, "window") + "}";
        // Splitting at '|' gives an empty first position, " ten-pl" and " twenty-pl": the three
        // positions that {"list": 3} in numbers/keys.json demands. The leading bar therefore
        // counts.
        files[QString::fromLatin1("numbers/" + l + ".json")]
            = "{\"numbersTensJoined\": \"| ten-" + l + "| twenty-" + l + "\"}";
    }
    return files;
}

// One run of the generator: what to alter in the good data, and what exit status and output to
// expect. The name also becomes part of the test's name, so it must be unique and made of letters
// and digits.
struct GenCase {
    const char* name;
    // Contents replace the whole file and are not merged into it. An args/ru.json with only
    // "hello" thus also takes away the Russian "plain", which is what missingRussian relies on.
    Files changes; // an empty content removes the file
    bool accepted;
    QString message; // expected on stderr
    // The default lets a case leave the report out; an empty string is found in any output, so
    // nothing is then checked on stdout.
    QString report = {}; // expected on stdout
};

class Generator : public ::testing::TestWithParam<GenCase> { };

TEST_P(Generator, ChecksTheData)
{
    // Each case works in its own temporary directory, removed when dir goes out of scope, so no
    // output of one run can satisfy the checks of another.
    const auto& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Files files = goodFiles();
    // A path already in the good data is overwritten, and a new one such as "later/en.json" adds a
    // file and with it an area.
    for (const auto& [path, content] : c.changes)
        files[path] = content;
    for (const auto& [path, content] : files) {
        // Blanked entries are skipped here, which is how missingEnglish gets a data directory
        // without args/en.json rather than one with an empty file.
        if (content.isEmpty())
            continue;
        // Only paths with a slash belong to the data tree. The bare "completeness.json" goes
        // beside it, because the generator receives that file as a separate argument and would
        // otherwise find it among the areas.
        const QString full = dir.filePath(path.contains('/') ? "data/" + path : path);
        QDir().mkpath(QFileInfo(full).path());
        // The file object lives for one round of the loop; its destructor closes and flushes the
        // file, so all contents are on disk before the generator starts.
        QFile f(full);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // A directory with no files at all is present in every case, so the accepted cases also prove
    // that such an area does not stop the generator.
    QDir().mkpath(dir.filePath("data/empty_area"));
    QProcess gen;
    // The arguments are positional: data directory, output directory, list of languages,
    // completeness file. The language list is the project's own and not a test copy, so a language
    // added there needs texts in goodFiles() too. The test does not create "out", so whatever is
    // found there comes from this run.
    gen.start(QStringLiteral(TARVIK_L10N_GEN_PATH),
        {dir.filePath("data"), dir.filePath("out"), QStringLiteral(TARVIK_L10N_LANGUAGES_FILE),
            dir.filePath("completeness.json")});
    // False also when the program could not be started or ran past 30 seconds. The assertion stops
    // the test there, before an exit code that means nothing is read.
    ASSERT_TRUE(gen.waitForFinished(30000));
    const QString err = QString::fromUtf8(gen.readAllStandardError());
    if (c.accepted) {
        EXPECT_EQ(gen.exitCode(), 0) << err.toStdString();
        // The shared header and one language's source are sampled; the contents are not compared
        // here.
        EXPECT_TRUE(QFile::exists(dir.filePath("out/app_localizations.h")));
        EXPECT_TRUE(QFile::exists(dir.filePath("out/app_localizations_uz.cpp")));
    } else {
        EXPECT_NE(gen.exitCode(), 0);
        // A refusal must leave no header behind, so that a build cannot go on with an incomplete
        // catalogue.
        EXPECT_FALSE(QFile::exists(dir.filePath("out/app_localizations.h")));
    }
    // A substring check, made for accepted cases too: areaWithoutKeysYet and listedNotYetAMessage
    // must exit with 0 and still print their notice on stderr. An empty message matches anything,
    // so the other accepted cases leave stderr unchecked.
    EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
    const QString out = QString::fromUtf8(gen.readAllStandardOutput());
    EXPECT_TRUE(out.contains(c.report)) << out.toStdString();
}

// Each refused case pins one complaint by a fragment of its text, so rewording a generator message
// means changing it here. A replaced file may lack further messages as well; the test asks only
// that the named complaint is among the output. Where the text names a file, as in
// "numbers/uz.json: \"later\": no text", the place reported is checked too. Both countedSelection
// cases put "coin" into kept_english, so English and Russian texts are enough for the new area.
INSTANTIATE_TEST_SUITE_P(Cases, Generator,
    ::testing::Values(GenCase {"good", {}, true, "", "l10n_gen: pl: 4 written, 1 kept English, 1 the same as English"},
        GenCase {"areaWithoutKeysYet", {{"later/en.json", R"({"x": "y"})"}}, true, "no keys.json yet"},
        GenCase {"missingRussian", {{"args/ru.json", R"({"hello": "Привет {name}, {count}"})"}}, false,
            "\"plain\" has no Russian text"},
        GenCase {"missingEnglish", {{"args/en.json", ""}}, false, "has no English text"},
        GenCase {"otherPlaceholder", {{"args/pl.json", R"({"hello": "Cześć {imie}, {count}"})"}}, false,
            "placeholders differ from the English text"},
        GenCase {"missingPlaceholder", {{"args/pl.json", R"({"hello": "Cześć, {count}"})"}}, false,
            "placeholders differ from the English text"},
        GenCase {"englishWithoutParameter", {{"args/en.json", R"({"hello": "Hello {name}", "plain": "P"})"}}, false,
            "do not match the parameters"},
        GenCase {"listTooShort", {{"numbers/uk.json", R"({"numbersTensJoined": "| десять"})"}}, false,
            "2 positions instead of 3"},
        GenCase {"duplicateKey", {{"numbers/keys.json", R"({"numbersTensJoined": {"list": 3}, "plain": []})"}}, false,
            "already defined in area"},
        GenCase {"keyTwiceInAFile", {{"args/pl.json", R"({"plain": "A", "plain": "B"})"}}, false, "written twice"},
        GenCase {"unknownLanguage", {{"args/de.json", R"({"plain": "Einfach"})"}}, false, "not one of the 21"},
        GenCase {"unknownKey", {{"args/pl.json", R"({"nothing": "x"})"}}, false, "is not a key of area"},
        // A plain message needs no line in keys.json: its English and Russian texts are
        // all when it is kept in English.
        GenCase {"plainMessageFromTheTexts",
            {{"numbers/en.json", R"({"numbersTensJoined": "| ten| twenty", "ai_later": "Later"})"},
                {"numbers/ru.json", R"({"numbersTensJoined": "| десять| двадцать", "ai_later": "Позже"})"}},
            true, "", "l10n_gen: pl: 4 written, 2 kept English, 1 the same as English"},
        GenCase {"plainMessageWithoutRussian",
            {{"numbers/en.json", R"({"numbersTensJoined": "| ten| twenty", "ai_later": "Later"})"}}, false,
            "\"ai_later\" has no Russian text"},
        GenCase {"reportPerLanguage", {}, true, "", "l10n_gen: lv: 3 written, 1 kept English, 2 the same as English"},
        // Every other language writes every message but those kept in English.
        GenCase {"missingTranslation",
            {{"args/pl.json", R"({"hello": "Cześć {name}, {count}", "windows": )" + kPlWindows + "}"}}, false,
            "args/pl.json: \"plain\": no text"},
        GenCase {"missingEverywhere",
            {{"numbers/en.json", R"({"numbersTensJoined": "| ten| twenty", "later": "Later"})"},
                {"numbers/ru.json", R"({"numbersTensJoined": "| десять| двадцать", "later": "Позже"})"}},
            false, "numbers/uz.json: \"later\": no text"},
        GenCase {"sameAsEnglish",
            {{"args/pl.json",
                R"({"hello": "Cześć {name}, {count}", "plain": "Plain", "windows": )" + kPlWindows + "}"}},
            false, "args/pl.json: \"plain\": the same as the English text"},
        GenCase {"listedButTranslated",
            {{"args/lv.json",
                R"({"hello": "Sveiki {name}, {count}", "plain": "Vienkārši", "windows": )" + kLvWindows + "}"}},
            false, "same_as_english lists lv for \"plain\", whose text differs"},
        // A message of another branch may be listed before it lands.
        GenCase {"listedNotYetAMessage",
            {{"completeness.json",
                R"({"kept_english": {"prefixes": ["ai_"]}, "same_as_english": {"plain": ["lv"], "later": ["ro"]}})"}},
            true, "names \"later\", which is no message (yet)"},
        // A unit pattern ("{value} m²" above) needs no listing; a sentence does.
        GenCase {"sameTemplateAsEnglish",
            {{"args/pl.json",
                R"({"hello": "Hello {name}, {count}", "plain": "Prosto", "area": "{value} m²", "windows": )"
                    + kPlWindows + "}"}},
            false, "args/pl.json: \"hello\": the same as the English text"},
        GenCase {"emptyText",
            {{"args/pl.json", R"({"hello": "Cześć {name}, {count}", "plain": "", "windows": )" + kPlWindows + "}"}},
            false, "args/pl.json: \"plain\": empty text"},
        // Counted messages: each language gives the forms its plural rule needs.
        GenCase {"pluralFormMissing",
            {{"args/ru.json",
                R"({"hello": "Привет {name}, {count}", "plain": "Просто", "ai_note": "Заметка",
                    "windows": {"one": "{count} окно", "few": "{count} окна"}})"}},
            false, "lacks the plural form \"many\""},
        GenCase {"pluralFormForeign",
            {{"args/en.json",
                R"({"hello": "Hello {name}, {count}", "plain": "Plain", "ai_note": "Note",
                    "windows": {"one": "{count} window", "few": "{count} windows", "other": "{count} windows"}})"}},
            false, "\"few\" is not a plural form of this language"},
        GenCase {"pluralFormWithoutCount",
            {{"args/pl.json",
                R"({"hello": "Cześć {name}, {count}", "plain": "Prosto",
                    "windows": {"one": "jedno okno", "few": "{count} okna", "many": "{count} okien"}})"}},
            false, "\"windows\" (one): placeholders differ from the English text"},
        // Counted selections: a case gives its language's forms, or one word.
        GenCase {"countedSelection",
            {{"money/keys.json",
                 R"({"coin": {"params": [["code", "String"], ["count", "int"]],
                     "select": {"param": "code", "cases": ["A", "B"]}, "plural": "count"}})"},
                {"money/en.json", R"({"coin": {"A": {"one": "coin", "other": "coins"}, "B": "cash"}})"},
                {"money/ru.json", R"({"coin": {"A": {"one": "монета", "few": "монеты", "many": "монет"}}})"},
                {"completeness.json",
                    R"({"kept_english": {"prefixes": ["ai_"], "keys": ["coin"]}, "same_as_english": {"plain": ["lv"]}})"}},
            true, ""},
        GenCase {"countedSelectionFormMissing",
            {{"money/keys.json",
                 R"({"coin": {"params": [["code", "String"], ["count", "int"]],
                     "select": {"param": "code", "cases": ["A"]}, "plural": "count"}})"},
                {"money/en.json", R"({"coin": {"A": {"one": "coin", "other": "coins"}}})"},
                {"money/ru.json", R"({"coin": {"A": {"one": "монета", "few": "монеты"}}})"},
                {"completeness.json",
                    R"({"kept_english": {"prefixes": ["ai_"], "keys": ["coin"]}, "same_as_english": {"plain": ["lv"]}})"}},
            false, "case \"A\": lacks the plural form \"many\""},
        GenCase {"pluralOfAText",
            {{"args/keys.json",
                R"({"hello": [["name", "String"], ["count", "int"]], "plain": [],
                    "windows": {"params": [["count", "String"]], "plural": "count"}})"}},
            false, "\"plural\" must name an int parameter"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
