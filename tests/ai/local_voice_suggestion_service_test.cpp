// The voice model over a small catalogue: the worked example of its weights, what
// a training and a suggestion give, and every failure with its message.
#include "data/services/local_voice_suggestion_service_impl.h"

#include "catalogue_database.h"

#include "await_task.h"

#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>

using TestAwait::await;
using Json = nlohmann::ordered_json;

namespace {

// Trains, stores and queries the voice model on a small catalogue, keeping the model file in a
// temporary folder that goes away with the test. A training writes voice_model.json; a suggestion
// loads it if the service has no model cached, then ranks the works of one section and type. A
// service made by service() starts with an empty cache, which lets the tests tell what came from
// the file. The other helpers reach the file directly, turn the model's exception into its message
// and reduce suggestions to titles. One test uses the trainer and the predictor alone, without a
// database.
class LocalVoiceSuggestionServiceTest : public CatalogueDatabase {
protected:
    void SetUp() override
    {
        CatalogueDatabase::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // folder that was not created.
        ASSERT_TRUE(folder.isValid());
    }
    std::unique_ptr<LocalVoiceSuggestionServiceImpl> service()
    {
        return std::make_unique<LocalVoiceSuggestionServiceImpl>(SettingWorkRepository(*provider), folder.path());
    }
    QString path() const { return folder.path() + QStringLiteral("/voice_model.json"); }
    // A missing file reads as empty bytes, so the failure cases can compare an absent file with
    // value_or(QByteArray()).
    QByteArray file() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Truncates first, so nothing of a longer earlier model remains. The file is closed when f
    // goes out of scope, and the text is complete before a service reads it.
    void write(const QByteArray& text) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // The message of the model's failure, or "" when it did not fail.
    template <typename T>
    static QString failure(QCoro::Task<T> task)
    {
        // Only the model's own exception becomes a message; another type passes through and fails
        // the test.
        try {
            await(std::move(task));
        } catch (const VoiceWorkSuggestionException& error) {
            return error.message();
        }
        return QString();
    }
    static QStringList titles(const QList<VoiceSuggestedWork>& found)
    {
        QStringList out;
        for (const VoiceSuggestedWork& each : found)
            out << each.work.title.value_or(QString());
        return out;
    }

    QTemporaryDir folder;
};

// Sets no uuid, so the model's key comes from the id, as "id_7" for 7, or is a "temp_" key when
// there is no id.
SettingWorkEntity titled(const QString& title, std::optional<qint64> id = std::nullopt)
{
    SettingWorkEntity work;
    work.title = title;
    work.id = id;
    return work;
}

} // namespace

TEST_F(LocalVoiceSuggestionServiceTest, TheWorkedExampleGivesItsWeightsFileAndSuggestion)
{
    addSection(QStringLiteral("s1"), 1);
    addWork(QStringLiteral("Штукатурка стен"), QStringLiteral("s1"));
    addWork(QStringLiteral("Покраска стен"), QStringLiteral("s1"));
    auto model = service();
    EXPECT_FALSE(await(model->isModelReady()));
    await(model->trainModel());
    EXPECT_TRUE(await(model->isModelReady()));

    const Json stored = Json::parse(file().toStdString());
    // The ordered JSON type keeps the keys as they stand in the file, so this compares the order
    // they were written in.
    std::vector<std::string> keys;
    for (const auto& [key, value] : stored.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> {"version", "vocabulary", "idf", "vectors"}));
    EXPECT_EQ(stored["version"], 1);
    // Words in the order they are first met. The position is the index that the vectors use as a
    // key, so "0" below means "штукатурка" and "1" means "стен".
    EXPECT_EQ(stored["vocabulary"], Json::array({"штукатурка", "стен", "покраска"}));
    // One of the two works has this word: ln((2 + 1) / (1 + 1)) + 1 = 1.405. Both have "стен":
    // ln(3 / 3) + 1 = 1.
    EXPECT_DOUBLE_EQ(stored["idf"][0].get<double>(), 1.4054651081081644);
    EXPECT_EQ(stored["idf"][1].get<double>(), 1.0);
    const Json first = stored["vectors"].begin().value();
    // The weights 1.405 and 1 are divided by their common length, the root of 1.975 + 1, which is
    // 1.725: this gives 0.815 and 0.580.
    EXPECT_DOUBLE_EQ(first["0"].get<double>(), 0.8148024746671689);
    EXPECT_DOUBLE_EQ(first["1"].get<double>(), 0.5797386715376657);

    // Words are compared whole, without reducing their endings: "стены" is not in the vocabulary,
    // although "стен" is.
    EXPECT_TRUE(await(model->suggestWorks(QStringLiteral("s1"), 0, QStringLiteral("стены"))).isEmpty());
    const QList<VoiceSuggestedWork> found
        = await(model->suggestWorks(QStringLiteral("s1"), 0, QStringLiteral("  Штукатурка ")));
    // The text is trimmed and lower-cased before the comparison. The other work shares no word
    // with it and is left out, not listed last.
    EXPECT_EQ(titles(found), QStringList {QStringLiteral("Штукатурка стен")});
    EXPECT_EQ(found[0].countMode, VoiceSuggestionCountMode::automatic);
    // A fresh service reads the same model from the file.
    EXPECT_EQ(titles(await(service()->suggestWorks(QStringLiteral("s1"), 0, QStringLiteral("покраска")))),
        QStringList {QStringLiteral("Покраска стен")});
    // Another section or type has no candidates.
    EXPECT_TRUE(await(model->suggestWorks(QStringLiteral("s2"), 0, QStringLiteral("штукатурка"))).isEmpty());
    EXPECT_TRUE(await(model->suggestWorks(QStringLiteral("s1"), 1, QStringLiteral("штукатурка"))).isEmpty());
}

TEST(LocalVoiceModelTest, TokensTermFactorsKeysAndTheBestEight)
{
    // The hyphen and the comma split words, and letters become lower case. The "é" is not kept, so
    // "café" leaves "caf", while a digit and a letter together stay one token.
    EXPECT_EQ(voiceTokens(QStringLiteral("Гипсо-картон, café 2x ЁЖ")),
        (QStringList {QStringLiteral("гипсо"), QStringLiteral("картон"), QStringLiteral("caf"), QStringLiteral("2x"),
            QStringLiteral("ёж")}));
    // "стен стен покраска" in a catalogue where both tokens are in every work: the
    // term factors 1 and 0.5 stand alone (idf 1) before the normalisation.
    const LocalVoiceModel model
        = LocalVoiceModelTrainer().train({titled(QStringLiteral("стен стен покраска"), 7), titled("стен покраска")});
    EXPECT_EQ(model.idf, (std::vector<double> {1.0, 1.0}));
    const VoiceSparseVector* vector = model.vectorOf(QStringLiteral("id_7"));
    ASSERT_NE(vector, nullptr);
    ASSERT_EQ(vector->size(), 2u);
    // The ratio of the two weights is free of the normalisation, since both were divided by the
    // same length.
    EXPECT_DOUBLE_EQ((*vector)[0].second / (*vector)[1].second, 2.0);
    EXPECT_TRUE(voiceModelKey(titled("x")).startsWith(QStringLiteral("temp_")));
    // Two works alike in all fields still get different keys without an id, so they can't take
    // each other's place in the model.
    EXPECT_NE(voiceModelKey(titled("x")), voiceModelKey(titled("x")));

    QList<SettingWorkEntity> works;
    for (int i = 0; i < 10; ++i)
        works << titled(QStringLiteral("покраска вариант%1").arg(i), i + 1);
    const LocalVoiceModel ten = LocalVoiceModelTrainer().train(works);
    // All ten works share the word and score the same, about 0.35, so it is the limit of eight
    // that shortens the list.
    EXPECT_EQ(LocalVoicePredictor(ten).suggest(works, QStringLiteral("покраска")).size(), 8);
    // A stored vector has length 1, so its product with itself is 1 up to rounding.
    EXPECT_NEAR(LocalVoicePredictor::similarity(*ten.vectorOf("id_1"), *ten.vectorOf("id_1")), 1.0, 1e-12);
}

// Every failure of training and of a suggestion, with its message; a failure leaves
// the stored file and the cached model as they were.
TEST_F(LocalVoiceSuggestionServiceTest, FailuresGiveTheirMessagesAndChangeNothing)
{
    // The section has no works until the loop is over, so the cases also show that a bad model is
    // reported even when there is nothing to suggest.
    addSection(QStringLiteral("s1"), 1);
    // Its only vector has the key "w", which belongs to no work of the catalogue: the model loads,
    // but matches nothing.
    const QByteArray good = R"({"version":1,"vocabulary":["окно"],"idf":[1.0],"vectors":{"w":{"0":1.0}}})";
    struct Case {
        const char* name;
        std::optional<QByteArray> stored; // the model file before; none: absent
        QString expected;
    };
    // The version is judged before the content: the first file without one also has no vectors,
    // yet it is called outdated, not empty.
    const QList<Case> cases {
        {"no model file", std::nullopt, QStringLiteral("Локальная модель не обучена. Нажмите «Переобучение».")},
        {"no version", R"({"vocabulary":["a"],"idf":[1],"vectors":{}})",
            QStringLiteral("Версия модели устарела. Переобучите её.")},
        {"old version", R"({"version":0,"vocabulary":["a"],"idf":[1],"vectors":{"w":{"0":1}}})",
            QStringLiteral("Версия модели устарела. Переобучите её.")},
        {"vectors of the wrong kind", R"({"version":1,"vocabulary":["a"],"idf":[1],"vectors":[]})",
            QStringLiteral("Не удалось загрузить модель. Переобучите её.")},
        {"a key that is not a number", R"({"version":1,"vocabulary":["a"],"idf":[1],"vectors":{"w":{"x":1}}})",
            QStringLiteral("Не удалось загрузить модель. Переобучите её.")},
        {"damaged", QByteArray(R"({"version":1,"vocab)"),
            QStringLiteral("Не удалось загрузить модель. Переобучите её.")},
        {"empty file", QByteArray(), QStringLiteral("Не удалось загрузить модель. Переобучите её.")},
        {"empty model", R"({"version":1,"vocabulary":[],"idf":[],"vectors":{}})",
            QStringLiteral("Локальная модель пуста. Переобучите её.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left, so that a case without a stored model really starts
        // without a file.
        QFile::remove(path());
        if (c.stored)
            write(*c.stored);
        auto model = service();
        EXPECT_EQ(failure(model->suggestWorks(QStringLiteral("s1"), 0, QStringLiteral("окно"))), c.expected);
        EXPECT_EQ(file(), c.stored.value_or(QByteArray()));
        // Only a model that loaded is kept (the empty one).
        EXPECT_EQ(model->hasCachedModel(), c.expected.contains(QStringLiteral("пуста")));
        // A blank text never reads the model.
        EXPECT_TRUE(await(model->suggestWorks(QStringLiteral("s1"), 0, QStringLiteral("   "))).isEmpty());
    }

    // Trainings that fail keep the earlier file and cache.
    write(good);
    auto model = service();
    addWork(QStringLiteral("Окно"), QStringLiteral("s1"));
    // Run to fill the cache. "Окно" is in the vocabulary, but this work's key has no vector, so
    // the list is empty.
    EXPECT_EQ(titles(await(model->suggestWorks(QStringLiteral("s1"), 0, QStringLiteral("окно")))), QStringList());
    ASSERT_TRUE(model->hasCachedModel());
    exec(QStringLiteral("DELETE FROM SettingWork"));
    // Groups are not trained on, so a catalogue with only a group has no works at all for the
    // model.
    addWork(QStringLiteral("Группа"), QStringLiteral("s1"), 0, 1);
    EXPECT_EQ(failure(model->trainModel()), QStringLiteral("Нет доступных работ для обучения модели"));
    // This work counts, but its title has no letters or digits and gives no tokens, hence the
    // other message.
    addWork(QStringLiteral("— … №"), QStringLiteral("s1"));
    EXPECT_EQ(failure(model->trainModel()), QStringLiteral("Недостаточно данных для обучения модели"));
    EXPECT_EQ(file(), good);
    EXPECT_TRUE(model->hasCachedModel());
}

TEST_F(LocalVoiceSuggestionServiceTest, AWorkWithoutAUuidIsFoundUnderItsRowId)
{
    addSection(QStringLiteral("s1"), 1);
    const qint64 id = addWork(QStringLiteral("Демонтаж плитки"), QStringLiteral("s1"), 1);
    exec(QStringLiteral("UPDATE SettingWork SET uuid = NULL WHERE id = ?"), {id});
    auto model = service();
    await(model->trainModel());
    // Training and suggestion must build the same key from the stored row; otherwise the vector
    // would be there but the work would not be found.
    EXPECT_TRUE(Json::parse(file().toStdString())["vectors"].contains("id_" + std::to_string(id)));
    EXPECT_EQ(titles(await(model->suggestWorks(QStringLiteral("s1"), 1, QStringLiteral("плитки")))),
        QStringList {QStringLiteral("Демонтаж плитки")});
}
