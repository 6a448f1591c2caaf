#pragma once

#include <QString>

#include <initializer_list>

// Reads the compiled texts of the message catalogue. A message with arguments is
// stored as UTF-8 in which "\x01" followed by '0' + n stands for argument n; a
// selection is stored as cases "code\x1ftext" separated by "\x1e", and a counted
// message likewise, with the plural categories as cases and templates as texts.
class MessageTemplate {
public:
    // The text with each argument marker replaced by its argument, unchanged.
    static QString fill(const char* compiled, std::initializer_list<QString> args);
    // The text of the case equal to value (exact comparison); empty when none is.
    static QString select(const char* compiled, const QString& value);
    // The template of the plural category (or of "other" when the text lacks it),
    // filled with the arguments.
    static QString plural(const char* compiled, const QByteArray& category, std::initializer_list<QString> args);
};
