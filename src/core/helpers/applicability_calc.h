#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The quantity map of a catalogue section: work measurement index ("0".."6") to a
// quantity-kind key, in the order the entries entered the map. Entries the form
// does not show (other keys, unknown kinds) are kept as they are.
class ApplicabilityCalc {
public:
    // An absent text, a text that is not JSON, or an object with a value that is
    // not text gives an empty map.
    static ApplicabilityCalc parse(const std::optional<QString>& text);

    std::optional<QString> value(const QString& key) const;
    // Replaces the value in place, or appends a new entry.
    void set(const QString& key, const QString& kind);
    void remove(const QString& key);
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<QPair<QString, QString>>& entries() const { return m_entries; }

    // Compact JSON, keys in insertion order; "{}" when empty.
    QString toJson() const;

private:
    QList<QPair<QString, QString>> m_entries;
};
