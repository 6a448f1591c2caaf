/*
 * Ranks catalogue works against a free text query by comparing shortened words, so that different
 * endings of a Russian word can still meet. rank cuts the query into stems once, has score rate
 * each title against them, drops titles that share no stem and returns the best first. Both sides
 * must go through stems, since a match relies on the same lowering and shortening.
 */
#include "core/ai/ai_work_matcher.h"

#include <QSet>

#include <algorithm>

namespace {

// Looked up after lowering and after ё has become е, so entries must be written in that form to
// have an effect.
const QSet<QString>& stopWords()
{
    static const QSet<QString> words = {QStringLiteral("и"), QStringLiteral("в"), QStringLiteral("во"),
        QStringLiteral("на"), QStringLiteral("по"), QStringLiteral("для"), QStringLiteral("с"), QStringLiteral("со"),
        QStringLiteral("из"), QStringLiteral("под"), QStringLiteral("над"), QStringLiteral("от"), QStringLiteral("до"),
        QStringLiteral("к"), QStringLiteral("у"), QStringLiteral("о"), QStringLiteral("об"), QStringLiteral("за"),
        QStringLiteral("the"), QStringLiteral("a"), QStringLiteral("of"), QStringLiteral("работа"),
        QStringLiteral("работы")};
    return words;
}

// The characters words are made of: Latin and Russian letters and digits; anything
// else separates words. Compared by hand: a regular expression over every title was
// most of the time of a catalogue search.
bool isWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
        || (u >= u'\u0410' && u <= u'\u044F') || u == u'\u0401' || u == u'\u0451';
}

bool anyMatch(const QString& stem, const QStringList& others)
{
    for (const QString& other : others)
        if (AiWorkMatcher::stemsMatch(stem, other))
            return true;
    return false;
}

} // namespace

QStringList AiWorkMatcher::stems(const QString& text)
{
    QString lowered = text.toLower();
    lowered.replace(QStringLiteral("ё"), QStringLiteral("е"));
    QStringList result;
    const qsizetype size = lowered.size();
    for (qsizetype start = 0; start < size;) {
        if (!isWordCharacter(lowered[start])) {
            ++start;
            continue;
        }
        qsizetype end = start;
        while (end < size && isWordCharacter(lowered[end]))
            ++end;
        const QStringView token = QStringView(lowered).sliced(start, end - start);
        start = end;
        if (token.size() < 2 || stopWords().contains(token.toString()))
            continue;
        // Endings are cut by length: six or more characters lose two, four or five lose one,
        // shorter words stay whole. So "штукатурка" becomes "штукатур" and "стены" becomes "стен".
        // A shortened stem therefore keeps at least three characters.
        if (token.size() >= 6)
            result << token.left(token.size() - 2).toString();
        else if (token.size() >= 4)
            result << token.left(token.size() - 1).toString();
        else
            result << token.toString();
    }
    return result;
}

bool AiWorkMatcher::stemsMatch(const QString& a, const QString& b)
{
    // Stems under three characters must be equal, as a two-letter prefix would match too many
    // words. Longer ones match when either begins the other, such as "сте" and "стен".
    if (a.size() < 3 || b.size() < 3)
        return a == b;
    return a.startsWith(b) || b.startsWith(a);
}

double AiWorkMatcher::score(const QStringList& queryStems, const QString& loweredQuery, const SettingWorkEntity& work)
{
    // Lowered once here: stems() finds it lowered already and keeps it as it is.
    const QString title = work.title.value_or(QString()).toLower();
    const QStringList titleStems = stems(title);
    if (queryStems.isEmpty() || titleStems.isEmpty())
        return 0.0;
    int found = 0;
    for (const QString& stem : queryStems)
        if (anyMatch(stem, titleStems))
            ++found;
    if (found == 0)
        return 0.0;
    int answered = 0;
    for (const QString& stem : titleStems)
        if (anyMatch(stem, queryStems))
            ++answered;
    // The share of query stems found weighs most, and the share of title stems answered adds up to
    // 0.3, favouring titles with few extra words. One of two query stems found in a four-stem
    // title gives 0.5 + 0.075 = 0.575; containing the whole query lifts it to 1.075, and a top
    // work to 1.125.
    double result = double(found) / double(queryStems.size()) + 0.3 * double(answered) / double(titleStems.size());
    if (title.contains(loweredQuery))
        result += 0.5;
    if (work.isTop.value_or(0) == 1)
        result += 0.05;
    return result;
}

QList<SettingWorkEntity> AiWorkMatcher::rank(
    const QString& query, const QList<SettingWorkEntity>& works, qsizetype limit)
{
    const QStringList queryStems = stems(query);
    if (queryStems.isEmpty())
        return {};
    const QString lowered = query.toLower().trimmed();
    // Holds scores with positions in works, so sorting moves small pairs instead of entities.
    std::vector<std::pair<double, qsizetype>> scored;
    for (qsizetype i = 0; i < works.size(); ++i)
        if (const double s = score(queryStems, lowered, works[i]); s > 0.0)
            scored.emplace_back(s, i);
    // The stable sort keeps works of equal score in the order they were given.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // A negative limit keeps every match.
    const qsizetype kept = limit < 0 ? qsizetype(scored.size()) : std::min(limit, qsizetype(scored.size()));
    QList<SettingWorkEntity> ranked;
    ranked.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        ranked << works[scored[size_t(i)].second];
    return ranked;
}
