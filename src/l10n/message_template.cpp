/*
 * Expands catalogue texts held as C strings. select and plural first find a case as a byte range
 * inside the compiled text; fill and plural copy a range while replacing its markers. No state is
 * kept between calls.
 */
#include "l10n/message_template.h"

#include <cstring>

namespace {

// One pass over the bytes: plain pieces are copied between markers, and inserted arguments are not
// scanned again, so a \x01 inside one stays as it is.
QString fillRange(const char* compiled, const char* end, std::initializer_list<QString> args)
{
    QString result;
    const char* piece = compiled;
    const char* p = compiled;
    for (; p < end; ++p) {
        if (*p != '\x01' || p + 1 >= end)
            continue;
        result += QString::fromUtf8(piece, p - piece);
        // A byte below '0' wraps to a huge index, so it fails the size check and the marker yields
        // nothing.
        const auto index = static_cast<std::size_t>(p[1] - '0');
        if (index < args.size())
            result += *(args.begin() + index);
        ++p;
        piece = p + 1;
    }
    result += QString::fromUtf8(piece, p - piece);
    return result;
}

// The text of the case equal to `wanted`, as a range of `compiled`; false when none is.
bool findCase(const char* compiled, QByteArrayView wanted, const char*& begin, const char*& end)
{
    const char* p = compiled;
    while (*p) {
        const char* caseEnd = std::strchr(p, '\x1f');
        if (!caseEnd)
            break;
        const char* textEnd = std::strchr(caseEnd + 1, '\x1e');
        if (!textEnd)
            textEnd = caseEnd + std::strlen(caseEnd);
        if (QByteArrayView(p, caseEnd - p) == wanted) {
            begin = caseEnd + 1;
            end = textEnd;
            return true;
        }
        // Steps over the separator, or stays on the terminator after the last case, which ends the
        // loop.
        p = *textEnd ? textEnd + 1 : textEnd;
    }
    return false;
}

} // namespace

QString MessageTemplate::fill(const char* compiled, std::initializer_list<QString> args)
{
    return fillRange(compiled, compiled + std::strlen(compiled), args);
}

QString MessageTemplate::select(const char* compiled, const QString& value)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!findCase(compiled, QByteArrayView(value.toUtf8()), begin, end))
        return QString();
    return QString::fromUtf8(begin, end - begin);
}

QString MessageTemplate::plural(const char* compiled, const QByteArray& category, std::initializer_list<QString> args)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!findCase(compiled, QByteArrayView(category), begin, end)
        && !findCase(compiled, QByteArrayView("other"), begin, end))
        return QString();
    return fillRange(begin, end, args);
}
