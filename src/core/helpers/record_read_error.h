#pragma once

#include <stdexcept>

// A record that cannot be read: a stored or received value of the wrong kind (text
// in a number column, a real in a date column, an array where a text is due), a
// required key missing, or not an object at all. The message names the table or
// record and the column or key; the whole read fails.
class RecordReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
