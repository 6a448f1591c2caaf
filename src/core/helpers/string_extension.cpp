#include "core/helpers/string_extension.h"

QString capitalize(const QString& text)
{
    if (text.isEmpty())
        return text;
    // The first character is a whole code point, so a letter outside the basic plane
    // is not split.
    const qsizetype firstLength = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(firstLength).toUpper() + text.mid(firstLength).toLower();
}
