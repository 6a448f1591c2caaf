#pragma once

#include "domain/entities/record_definition.h"
#include "ground/date_time_value.h"

#include <QString>

#include <optional>

// One row of table "Push" as it is stored: every column but "isRead", which the
// message reads by its own rule (1 is read, anything else unread).
struct PushRow {
    std::optional<QString> uuid;
    std::optional<QString> title;
    std::optional<QString> type;
    std::optional<QString> data;
    std::optional<QString> promo;
    std::optional<DateTimeValue> dateCreate;

    // Table "Push": "uuid", "title", "type", "data", "promo", "dateCreate", "isRead".
    static const RecordDefinition<PushRow>& definition();
};
extern template class RecordDefinition<PushRow>;

// A notice from the application's server: a title, a body that is plain text or a
// JSON object ("short", "click", "video", "desc", "image"), a kind and a read mark.
struct PushEntity {
    static inline const QString kIsRead = QStringLiteral("isRead");

    QString uuid;
    std::optional<QString> title;
    std::optional<QString> data;
    std::optional<QString> type;
    std::optional<QString> promo;
    std::optional<DateTimeValue> dateCreate;
    bool isRead = false;

    bool operator==(const PushEntity&) const = default;

    using RowValues = RecordDefinition<PushRow>::RowValues;
    // The row of table "Push", in the table's column order; absent values as NULL.
    RowValues toMap() const;
    // Throws RecordReadError when "uuid" is missing or not text, or "dateCreate" is
    // text that is not ISO-8601.
    static PushEntity fromMap(const RowValues& row);

    // The same message marked read.
    PushEntity copyWith() const;

    // The body's "click" value, trimmed; absent when empty.
    std::optional<QString> link() const;
    // The body's "video" value, trimmed; absent when empty.
    std::optional<QString> video() const;
    // The text shown for the message in a list row or a pop-up: the body's "short"
    // value when the body is a JSON object, else the whole body.
    std::optional<QString> displayData() const;

private:
    std::optional<QString> dataString(const char* key) const;
};
