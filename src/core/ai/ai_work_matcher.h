#pragma once

#include "domain/entities/setting_work_entity.h"

#include <QList>
#include <QString>
#include <QStringList>

// Ranks catalogue works against the model's search words by word stems: a crude
// stemmer (words of 6 letters or more lose 2, of 4 or 5 lose 1) that lets "плитки"
// find "плитка" without a dictionary.
class AiWorkMatcher {
public:
    // The stems of the words of a text: lower-cased, "ё" read as "е", words of
    // letters and digits of at least 2 characters that are not stop words, each cut
    // to its stem; repeated words stay.
    static QStringList stems(const QString& text);
    // Two stems match when they are equal, or, both 3 characters or longer, one
    // starts with the other.
    static bool stemsMatch(const QString& a, const QString& b);
    // How well a title answers the query: the share of query stems found in the
    // title, plus 0.3 times the share of title stems found in the query, plus 0.5
    // when the lower-cased title holds the whole (lower-cased, trimmed) query, plus
    // 0.05 for a top work; 0 when no query stem is found.
    static double score(const QStringList& queryStems, const QString& loweredQuery, const SettingWorkEntity& work);
    // The works that match, best first; equal scores keep the given order. At most
    // `limit` of them when it is not negative (only those are copied).
    static QList<SettingWorkEntity> rank(
        const QString& query, const QList<SettingWorkEntity>& works, qsizetype limit = -1);
};
