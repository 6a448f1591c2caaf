// The catalogue generator's checks: it refuses data that would give a wrong or
// incomplete catalogue, and accepts areas that are still missing.
#include "l10n/l10n_gen_path.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using Files = std::map<QString, QByteArray>; // relative path -> content

const Files kGood = {
    {"args/keys.json", R"({"hello": [["name", "String"], ["count", "int"]], "plain": []})"},
    {"args/en.json", R"({"hello": "Hello {name}, {count}", "plain": "Plain"})"},
    {"args/ru.json", R"({"hello": "Привет {name}, {count}", "plain": "Просто"})"},
    {"numbers/keys.json", R"({"numbersTensJoined": {"list": 3}})"},
    {"numbers/en.json", R"({"numbersTensJoined": "| ten| twenty"})"},
    {"numbers/ru.json", R"({"numbersTensJoined": "| десять| двадцать"})"},
};

struct GenCase {
    const char* name;
    Files changes; // an empty content removes the file
    bool accepted;
    QString message;
};

class Generator : public ::testing::TestWithParam<GenCase> { };

TEST_P(Generator, ChecksTheData)
{
    const auto& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Files files = kGood;
    for (const auto& [path, content] : c.changes)
        files[path] = content;
    for (const auto& [path, content] : files) {
        if (content.isEmpty())
            continue;
        const QString full = dir.filePath("data/" + path);
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QDir().mkpath(dir.filePath("data/empty_area"));
    QProcess gen;
    gen.start(QStringLiteral(TARVIK_L10N_GEN_PATH),
        {dir.filePath("data"), dir.filePath("out"), QStringLiteral(TARVIK_L10N_LANGUAGES_FILE)});
    ASSERT_TRUE(gen.waitForFinished(30000));
    const QString err = QString::fromUtf8(gen.readAllStandardError());
    if (c.accepted) {
        EXPECT_EQ(gen.exitCode(), 0) << err.toStdString();
        EXPECT_TRUE(QFile::exists(dir.filePath("out/app_localizations.h")));
        EXPECT_TRUE(QFile::exists(dir.filePath("out/app_localizations_uz.cpp")));
    } else {
        EXPECT_NE(gen.exitCode(), 0);
        EXPECT_FALSE(QFile::exists(dir.filePath("out/app_localizations.h")));
    }
    EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, Generator,
    ::testing::Values(GenCase {"good", {}, true, ""},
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
        // A plain message needs no line in keys.json: its English and Russian texts are all.
        GenCase {"plainMessageFromTheTexts",
            {{"args/en.json", R"({"hello": "Hello {name}, {count}", "plain": "Plain", "later": "Later"})"},
                {"args/ru.json", R"({"hello": "Привет {name}, {count}", "plain": "Просто", "later": "Позже"})"}},
            true, ""},
        GenCase {"plainMessageWithoutRussian",
            {{"args/en.json", R"({"hello": "Hello {name}, {count}", "plain": "Plain", "later": "Later"})"}}, false,
            "\"later\" has no Russian text"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
