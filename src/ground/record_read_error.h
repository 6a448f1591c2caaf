#pragma once

#include <stdexcept>
#include <string>

// A record that cannot be read: a stored or received value of the wrong kind (text
// in a number column, a real in a date column, an array where a text is due), a
// required key missing, or not an object at all. The message names the table or
// record and the column or key; the whole read fails.
class RecordReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // A value under a known key: `key` is the column or key, or a path of them
    // ("materials[0].settingMaterialObject.price") once nested readers added theirs;
    // `value` is the offending value's text, when there is one.
    RecordReadError(const std::string& message, std::string key, std::string value = {})
        : std::runtime_error(message)
        , m_key(std::move(key))
        , m_value(std::move(value))
    {
    }

    const std::string& key() const { return m_key; } // empty when not known
    const std::string& value() const { return m_value; }

private:
    std::string m_key;
    std::string m_value;
};
