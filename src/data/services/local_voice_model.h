#pragma once

#include "domain/services/local_voice_suggestion_service.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// A work's weights over the vocabulary: token id and weight (above zero), in the
// order the tokens first appear in the work's title.
using VoiceSparseVector = std::vector<std::pair<int, double>>;

// The voice model: TF-IDF vectors of the catalogue works' titles, stored as
// "voice_model.json" in the documents folder.
struct LocalVoiceModel {
    static constexpr int kVersion = 1;

    int version = kVersion;
    std::vector<QString> vocabulary; // a token's id is its index
    std::vector<double> idf; // by token id
    // Work key to vector, in the order the works were first keyed.
    std::vector<std::pair<QString, VoiceSparseVector>> vectors;

    // The vector stored under a work key, or none.
    const VoiceSparseVector* vectorOf(const QString& key) const;
    // A token's id, or -1; the map is built on the first lookup (a token listed twice
    // takes its later index).
    int tokenId(const QString& token) const;
    // Adds or replaces the vector of a key (a replaced one keeps its place).
    void putVector(const QString& key, VoiceSparseVector vector);

    // The file's JSON text: "version", "vocabulary", "idf", "vectors".
    QByteArray toJson() const;
    // Reads the file's JSON text as outside JSON (nesting limited); throws
    // std::exception when it is not JSON, a value has the wrong type or "version" is
    // a number out of the integers' range. The version is not checked here
    // ("version" absent reads 0).
    static LocalVoiceModel fromJson(const QByteArray& text);

private:
    mutable std::optional<QHash<QString, int>> m_tokenIds;
    QHash<QString, int> m_keyIndex;
};

// The tokens of a text: lower-cased, each run of Latin or Russian letters or digits.
QStringList voiceTokens(const QString& text);
// A work's key in the model: its uuid, else "id_" and its row id, else a key made for
// this one call that no later lookup finds.
QString voiceModelKey(const SettingWorkEntity& work);

// Builds the model from the catalogue's works (groups and absent works left out);
// throws VoiceWorkSuggestionException when there is nothing to learn from.
class LocalVoiceModelTrainer {
public:
    LocalVoiceModel train(const QList<SettingWorkEntity>& works) const;
};

// Ranks works against a spoken text with a model.
class LocalVoicePredictor {
public:
    static constexpr int kLimit = 8;

    explicit LocalVoicePredictor(const LocalVoiceModel& model)
        : m_model(model)
    {
    }
    // The text's unit-length TF-IDF vector over the known tokens (empty: none known).
    VoiceSparseVector vectorize(const QString& text) const;
    // The sum of products of the weights both vectors hold (their cosine).
    static double similarity(const VoiceSparseVector& a, const VoiceSparseVector& b);
    // The at most 8 best candidates with a similarity above 0, best first.
    QList<VoiceSuggestedWork> suggest(const QList<SettingWorkEntity>& candidates, const QString& text) const;

private:
    const LocalVoiceModel& m_model;
};
