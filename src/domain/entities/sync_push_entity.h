#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>

// A downloaded message list whose JSON holds a value of the wrong kind.
class PushListFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One message as the server sends it. Every field is optional text; the date stays
// the text that came, read when the message is stored.
struct SyncPushEntity {
    std::optional<QString> uuid;
    std::optional<QString> title;
    std::optional<QString> data;
    std::optional<QString> type;
    std::optional<QString> promo;
    std::optional<QString> dateCreate;

    bool operator==(const SyncPushEntity&) const = default;

    // "data" may be any value: a text is taken unchanged, an object or any other
    // value becomes its JSON text. Throws PushListFormatError when another field is
    // not text or null.
    static SyncPushEntity fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};

// One download: the messages and the server's count of them.
struct PushListEntity {
    // The most messages one download may hold, far more than any user receives; each
    // is stored and acknowledged on its own, so a longer list is refused unread.
    static constexpr qsizetype kMaxPushes = 10000;

    QList<SyncPushEntity> pushes;
    qint64 total = 0;

    bool operator==(const PushListEntity&) const = default;

    // A missing or null "pushes" is an empty list, a missing or null "total" 0.
    // Throws PushListFormatError when the value is not an object, "pushes" is not a
    // list of objects or holds more than kMaxPushes, or "total" is not an integer.
    static PushListEntity fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};
