// Switching the interface language to each of the 21: the catalogue it hands out
// reads the language's own texts, in its own script, with the arguments filled;
// only the assistant's messages stay English outside Russian.
#include "constants/constants.h"
#include "core/services/interface_language.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Every letter of the text is of the script.
bool inScript(const QString& text, QChar::Script script)
{
    // Digits, spaces and signs belong to no language's script and are passed over, so "7" or "(3)"
    // cannot fail a text. One foreign letter is enough to fail it.
    for (const QChar c : text)
        if (c.isLetter() && c.script() != script)
            return false;
    // A text without letters, even an empty one, also ends here; emptiness has to be checked
    // separately, as the test below does.
    return true;
}

TEST(InterfaceLanguageSwitch, EveryLanguageReadsItsOwnTexts)
{
    // Looked up with at(), which throws for an absent code: a new language needs a line here as
    // well as a new count below.
    const std::map<QString, QChar::Script> scripts
        = {{"az", QChar::Script_Latin}, {"hy", QChar::Script_Armenian}, {"be", QChar::Script_Cyrillic},
            {"ka", QChar::Script_Georgian}, {"en", QChar::Script_Latin}, {"kk", QChar::Script_Cyrillic},
            {"ky", QChar::Script_Cyrillic}, {"ru", QChar::Script_Cyrillic}, {"tg", QChar::Script_Cyrillic},
            {"uk", QChar::Script_Cyrillic}, {"uz", QChar::Script_Latin}, {"lt", QChar::Script_Latin},
            {"lv", QChar::Script_Latin}, {"et", QChar::Script_Latin}, {"pl", QChar::Script_Latin},
            {"cs", QChar::Script_Latin}, {"sk", QChar::Script_Latin}, {"hu", QChar::Script_Latin},
            {"ro", QChar::Script_Latin}, {"sr", QChar::Script_Cyrillic}, {"bg", QChar::Script_Cyrillic}};
    // The chosen language outlives this test's objects, so the code in force is kept and set again
    // at the end for the tests that follow.
    const QString before = languageShortening();
    InterfaceLanguage language;
    const AppLocalizationsEn en;
    // Without the count, an empty or shortened list would let the loop below pass while checking
    // less.
    ASSERT_EQ(appLanguages().size(), 21);
    for (const AppLanguage& entry : appLanguages()) {
        const std::string code = entry.code.toStdString();
        language.setLanguage(entry.code);
        ASSERT_EQ(language.code(), entry.code);
        const auto l = language.localizations();
        ASSERT_EQ(l->localeName(), entry.code);

        // One message read in the current language and in English; keptEnglish marks those that
        // must equal the English text outside Russian.
        struct Read {
            const char* what;
            QString text;
            QString english;
            bool keptEnglish;
        };
        // One sample for each way a text is made. value(2) gives an empty string when the list is
        // too short, so that shows up as a failed check and not as a crash.
        const Read reads[] = {
            {"plain", l->project_status(), en.project_status(), false},
            {"room", l->openings(), en.openings(), false},
            {"arguments", l->works_count(7), en.works_count(7), false},
            {"list", l->numbersTensJoined().split('|').value(2), en.numbersTensJoined().split('|').value(2), false},
            {"counted", l->windows_count(3), en.windows_count(3), false},
            {"assistant", l->ai_assistant(), en.ai_assistant(), true},
        };
        for (const Read& r : reads) {
            // English is compared with itself; elsewhere, equality is right only for the
            // assistant's messages.
            if (entry.code == "en" || (r.keptEnglish && entry.code != "ru")) {
                EXPECT_EQ(r.text, r.english) << code << " " << r.what;
            } else {
                EXPECT_NE(r.text, r.english) << code << " " << r.what;
            }
            EXPECT_FALSE(r.text.isEmpty()) << code << " " << r.what;
            // A brace left in the text means that a placeholder was not filled.
            EXPECT_FALSE(r.text.contains('{')) << code << " " << r.what;
            // Kept English texts are Latin and would fail for Armenian, Georgian or Cyrillic
            // languages, so their script is checked in Russian alone.
            if (!r.keptEnglish || entry.code == "ru") {
                EXPECT_TRUE(inScript(r.text, scripts.at(entry.code)))
                    << code << " " << r.what << ": " << r.text.toStdString();
            }
        }
        // The script check ignores digits, so the inserted numbers need a check of their own.
        EXPECT_TRUE(l->works_count(7).contains('7')) << code;
        EXPECT_TRUE(l->windows_count(3).contains('3')) << code;
    }
    language.setLanguage(before);
}

} // namespace
