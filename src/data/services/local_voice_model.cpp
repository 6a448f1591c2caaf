/*
 * Turns work titles into weighted token vectors and ranks works by how close they are to a phrase.
 * Training splits titles with voiceTokens, numbers the tokens, derives an idf for each and stores
 * unit-length vectors under voiceModelKey. Prediction weighs the phrase with the same vocabulary
 * and idf, finds each candidate's vector by the same key and keeps the best scores. toJson and
 * fromJson store and restore the model between the two. A token id is a position in both
 * vocabulary and idf, so neither may be reordered alone.
 */
#include "data/services/local_voice_model.h"

#include "ground/outside_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

// The letters ё and Ё lie outside the ranges а–я and А–Я in Unicode, so they are tested on their
// own.
bool isTokenChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || (c >= u'а' && c <= u'я')
        || (c >= u'А' && c <= u'Я') || c == u'ё' || c == u'Ё';
}

// Weights count / max × idf of the counted ids (in first-appearance order), kept
// when above zero, then scaled to unit length; empty when nothing is left.
VoiceSparseVector weigh(const std::vector<int>& ids, const std::vector<double>& idf, bool clampToLast)
{
    VoiceSparseVector counts;
    for (int id : ids) {
        auto found = std::find_if(counts.begin(), counts.end(), [id](const auto& entry) { return entry.first == id; });
        if (found == counts.end())
            counts.emplace_back(id, 1.0);
        else
            found->second += 1;
    }
    double max = 0;
    for (const auto& entry : counts)
        max = std::max(max, entry.second);
    VoiceSparseVector weights;
    weights.reserve(counts.size());
    double squares = 0;
    for (const auto& [id, count] : counts) {
        // An id with no idf entry keeps factor 0 and drops out below, unless clampToLast lends it
        // the last idf.
        double factor = 0;
        if (id >= 0 && std::size_t(id) < idf.size())
            factor = idf[std::size_t(id)];
        else if (clampToLast && !idf.empty())
            factor = idf.back();
        // With ids 3, 3, 5 and idf 1.0 for 3 and 2.0 for 5, the counts are 2 and 1, max is 2, and
        // both weights are 1.0; scaling then makes each about 0.707. Empty ids leave max at 0, but
        // this loop does not run then.
        const double weight = count / max * factor;
        if (weight > 0) {
            weights.emplace_back(id, weight);
            squares += weight * weight;
        }
    }
    const double norm = std::sqrt(squares);
    // No weight was kept, so there is nothing to scale and the division below would be by zero.
    if (norm == 0)
        return {};
    for (auto& entry : weights)
        entry.second /= norm;
    return weights;
}

// Reads a token id from a JSON key: an optional sign, then one to nine digits. "+7" gives 7, while
// "-", "" and "7a" throw.
int decimalKey(const std::string& text)
{
    std::size_t at = 0;
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        at = 1;
    // Nine digits reach at most 999999999, which fits an int, so stoi cannot overflow.
    if (at == text.size() || text.size() - at > 9)
        throw std::runtime_error("vector key is not a decimal number: " + text);
    for (std::size_t i = at; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            throw std::runtime_error("vector key is not a decimal number: " + text);
    return std::stoi(text);
}

} // namespace

QStringList voiceTokens(const QString& text)
{
    const QString lower = text.toLower();
    QStringList tokens;
    const char16_t* data = reinterpret_cast<const char16_t*>(lower.constData());
    const qsizetype size = lower.size();
    qsizetype start = -1;
    // The loop runs one step past the end so that a token reaching the end of the text is closed
    // too. For "ab 12", "ab" is cut at i = 2 and "12" at i = 5, the size.
    for (qsizetype i = 0; i <= size; ++i) {
        const bool inside = i < size && isTokenChar(data[i]);
        if (inside && start < 0)
            start = i;
        else if (!inside && start >= 0) {
            tokens.append(lower.mid(start, i - start));
            start = -1;
        }
    }
    return tokens;
}

// Training and prediction must build the same key for the same work, so the order uuid, row id,
// made-up key matters to both.
QString voiceModelKey(const SettingWorkEntity& work)
{
    if (work.uuid && !work.uuid->isEmpty())
        return *work.uuid;
    if (work.id)
        return QStringLiteral("id_") + QString::number(*work.id);
    // Each call makes a new key, temp_1, temp_2 and so on, so a work with neither uuid nor id gets
    // a different key every time. The counter is atomic so that concurrent calls do not share a
    // number.
    static std::atomic<quint64> made {0};
    return QStringLiteral("temp_") + QString::number(++made);
}

const VoiceSparseVector* LocalVoiceModel::vectorOf(const QString& key) const
{
    auto found = m_keyIndex.constFind(key);
    if (found == m_keyIndex.constEnd())
        return nullptr;
    // The pointer leads into vectors, so it may dangle once putVector appends an entry.
    return &vectors[std::size_t(*found)].second;
}

int LocalVoiceModel::tokenId(const QString& token) const
{
    // The lookup table is built on the first call and kept, so the vocabulary must be complete by
    // then. If a token stood in it twice, the later position would win.
    if (!m_tokenIds) {
        QHash<QString, int> ids;
        ids.reserve(qsizetype(vocabulary.size()));
        for (std::size_t i = 0; i < vocabulary.size(); ++i)
            ids.insert(vocabulary[i], int(i));
        m_tokenIds = std::move(ids);
    }
    return m_tokenIds->value(token, -1);
}

void LocalVoiceModel::putVector(const QString& key, VoiceSparseVector vector)
{
    // A known key keeps its position and gets the new vector. This keeps one entry per key and the
    // positions in m_keyIndex valid.
    auto found = m_keyIndex.constFind(key);
    if (found != m_keyIndex.constEnd()) {
        vectors[std::size_t(*found)].second = std::move(vector);
        return;
    }
    m_keyIndex.insert(key, int(vectors.size()));
    vectors.emplace_back(key, std::move(vector));
}

QByteArray LocalVoiceModel::toJson() const
{
    Json root = Json::object();
    root["version"] = version;
    Json words = Json::array();
    for (const QString& token : vocabulary)
        words.push_back(token.toStdString());
    root["vocabulary"] = std::move(words);
    root["idf"] = idf;
    Json all = Json::object();
    // The ordered JSON type keeps insertion order, so vectors are written in the order they were
    // added.
    for (const auto& [key, vector] : vectors) {
        Json weights = Json::object();
        // JSON object keys must be text, so ids are written in decimal; decimalKey turns them
        // back.
        for (const auto& [id, weight] : vector)
            weights[std::to_string(id)] = weight;
        all[key.toStdString()] = std::move(weights);
    }
    root["vectors"] = std::move(all);
    const std::string text = root.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

LocalVoiceModel LocalVoiceModel::fromJson(const QByteArray& text)
{
    // The file is outside data: it may have been replaced or damaged since it was written.
    const Json root = OutsideJson::parse(text);
    if (!root.is_object())
        throw std::runtime_error("the model is not a JSON object");
    LocalVoiceModel model;
    const auto version = root.find("version");
    if (version == root.end() || version->is_null()) {
        model.version = 0;
    } else if (version->is_number()) {
        // Taken towards zero as an integer; a number no integer holds is no version.
        const double number = version->get<double>();
        constexpr double kBelow = double(std::numeric_limits<int>::min()) - 1.0;
        constexpr double kAbove = double(std::numeric_limits<int>::max()) + 1.0;
        // The bounds lie one beyond int on each side because the fraction is cut off: 2147483647.5
        // passes and becomes 2147483647, while 2147483648 is refused. The negated form also
        // refuses NaN.
        if (!(number > kBelow && number < kAbove))
            throw std::runtime_error("\"version\" is out of range");
        model.version = int(number);
    } else {
        throw std::runtime_error("\"version\" is not a number");
    }

    // Unlike the version, this field and the two after it are required: at throws when one is
    // missing.
    const Json& words = root.at("vocabulary");
    if (!words.is_array())
        throw std::runtime_error("\"vocabulary\" is not an array");
    model.vocabulary.reserve(words.size());
    for (const Json& word : words) {
        if (!word.is_string())
            throw std::runtime_error("\"vocabulary\" holds a value that is not a text");
        model.vocabulary.push_back(QString::fromStdString(word.get<std::string>()));
    }
    const Json& idf = root.at("idf");
    if (!idf.is_array())
        throw std::runtime_error("\"idf\" is not an array");
    model.idf.reserve(idf.size());
    for (const Json& value : idf) {
        if (!value.is_number())
            throw std::runtime_error("\"idf\" holds a value that is not a number");
        model.idf.push_back(value.get<double>());
    }
    const Json& vectors = root.at("vectors");
    if (!vectors.is_object())
        throw std::runtime_error("\"vectors\" is not an object");
    for (const auto& [key, weights] : vectors.items()) {
        if (!weights.is_object())
            throw std::runtime_error("a vector is not an object");
        VoiceSparseVector vector;
        vector.reserve(weights.size());
        for (const auto& [id, weight] : weights.items()) {
            if (!weight.is_number())
                throw std::runtime_error("a weight is not a number");
            vector.emplace_back(decimalKey(id), weight.get<double>());
        }
        // The key index is not part of the JSON; going through putVector rebuilds it.
        model.putVector(QString::fromStdString(key), std::move(vector));
    }
    return model;
}

LocalVoiceModel LocalVoiceModelTrainer::train(const QList<SettingWorkEntity>& works) const
{
    std::vector<const SettingWorkEntity*> kept;
    kept.reserve(std::size_t(works.size()));
    for (const SettingWorkEntity& work : works)
        if (!work.isGroup || *work.isGroup == 0)
            kept.push_back(&work);
    if (kept.empty())
        throw VoiceWorkSuggestionException(QStringLiteral("Нет доступных работ для обучения модели"));

    // Token statistics: the id in order of first appearance and the number of works
    // whose title holds the token.
    struct TokenStats {
        int index = 0;
        int documentCount = 0;
    };
    QHash<QString, TokenStats> stats;
    LocalVoiceModel model;
    std::vector<std::vector<int>> workIds(kept.size());
    std::vector<int> seenIn; // by token id: the last work that counted it
    for (std::size_t w = 0; w < kept.size(); ++w) {
        const QStringList tokens = voiceTokens(kept[w]->title.value_or(QString()));
        std::vector<int>& ids = workIds[w];
        ids.reserve(std::size_t(tokens.size()));
        for (const QString& token : tokens) {
            auto found = stats.find(token);
            if (found == stats.end()) {
                // The new token's id is the vocabulary size before the push below, which makes the
                // id equal to its position.
                found = stats.insert(token, TokenStats {int(model.vocabulary.size()), 0});
                model.vocabulary.push_back(token);
                seenIn.push_back(-1);
            }
            ids.push_back(found->index);
        }
        // A token repeated in one title counts once here, though its repeats stay in ids for
        // weigh. Ids 0, 0, 1 raise the document count of 0 and 1 by one each.
        for (int id : ids) {
            if (seenIn[std::size_t(id)] == int(w))
                continue;
            seenIn[std::size_t(id)] = int(w);
            ++stats[model.vocabulary[std::size_t(id)]].documentCount;
        }
    }
    const double n = double(kept.size());
    model.idf.resize(model.vocabulary.size());
    for (std::size_t id = 0; id < model.vocabulary.size(); ++id) {
        const int documents = stats.value(model.vocabulary[id]).documentCount;
        // Adding 1 to both counts softens the ratio, and n is a double, so the division keeps its
        // fraction. With 3 works, a token in one title gets ln(4/2) + 1, about 1.69, and one in
        // all three gets exactly 1, so no token is weighted away.
        model.idf[id] = std::log((n + 1) / (documents + 1)) + 1;
    }
    for (std::size_t w = 0; w < kept.size(); ++w) {
        // A work whose title has no tokens gets no vector, and suggest later passes over it.
        if (workIds[w].empty())
            continue;
        // No clamping is needed: each id was made from this vocabulary and has its own idf.
        VoiceSparseVector vector = weigh(workIds[w], model.idf, false);
        if (!vector.empty())
            model.putVector(voiceModelKey(*kept[w]), std::move(vector));
    }
    model.version = LocalVoiceModel::kVersion;
    // Reached when no kept title held a token, so a model without vectors is not returned.
    if (model.vectors.empty() || model.vocabulary.empty())
        throw VoiceWorkSuggestionException(QStringLiteral("Недостаточно данных для обучения модели"));
    return model;
}

VoiceSparseVector LocalVoicePredictor::vectorize(const QString& text) const
{
    if (m_model.idf.empty() || m_model.vocabulary.empty())
        return {};
    std::vector<int> ids;
    for (const QString& token : voiceTokens(text)) {
        const int id = m_model.tokenId(token);
        // Words the model does not know are dropped before weighing, so they do not affect the
        // highest count.
        if (id >= 0)
            ids.push_back(id);
    }
    if (ids.empty())
        return {};
    // Here the idf list may come from a stored model and be shorter than the vocabulary; an id
    // past its end then takes the last idf.
    return weigh(ids, m_model.idf, true);
}

// Sums the products of weights with equal ids, which is the cosine when both vectors have unit
// length. For {1: 0.6, 2: 0.8} and {2: 1.0} it gives 0.8. Ids are expected once per vector, as the
// inner search stops at the first match.
double LocalVoicePredictor::similarity(const VoiceSparseVector& a, const VoiceSparseVector& b)
{
    const VoiceSparseVector& small = a.size() <= b.size() ? a : b;
    const VoiceSparseVector& large = a.size() <= b.size() ? b : a;
    double sum = 0;
    for (const auto& [id, weight] : small) {
        for (const auto& [otherId, otherWeight] : large) {
            if (otherId == id) {
                sum += weight * otherWeight;
                break;
            }
        }
    }
    return sum;
}

QList<VoiceSuggestedWork> LocalVoicePredictor::suggest(
    const QList<SettingWorkEntity>& candidates, const QString& text) const
{
    const VoiceSparseVector query = vectorize(text);
    if (query.empty())
        return {};
    struct VoiceCandidate {
        const SettingWorkEntity* work;
        double score;
    };
    std::vector<VoiceCandidate> scored;
    for (const SettingWorkEntity& work : candidates) {
        if (work.isGroup && *work.isGroup != 0)
            continue;
        // No vector is found for works the model was not trained on, and they are skipped.
        const VoiceSparseVector* vector = m_model.vectorOf(voiceModelKey(work));
        if (!vector || vector->empty())
            continue;
        const double score = similarity(query, *vector);
        // A score of zero means no weighted token in common, so fewer than kLimit works may come
        // back, or none.
        if (score > 0)
            scored.push_back({&work, score});
    }
    const std::size_t count = std::min<std::size_t>(scored.size(), kLimit);
    // Only the first count places are sorted, best score first. Works with equal scores have no
    // guaranteed order.
    std::partial_sort(scored.begin(), scored.begin() + std::ptrdiff_t(count), scored.end(),
        [](const VoiceCandidate& a, const VoiceCandidate& b) { return a.score > b.score; });
    QList<VoiceSuggestedWork> suggestions;
    suggestions.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i)
        suggestions.append(VoiceSuggestedWork {*scored[i].work, VoiceSuggestionCountMode::automatic});
    return suggestions;
}
