#include "l10n/message_template.h"

#include <cstring>

QString MessageTemplate::fill(const char* compiled, std::initializer_list<QString> args)
{
    QString result;
    const char* piece = compiled;
    const char* p = compiled;
    for (; *p; ++p) {
        if (*p != '\x01' || p[1] == '\0')
            continue;
        result += QString::fromUtf8(piece, p - piece);
        const auto index = static_cast<std::size_t>(p[1] - '0');
        if (index < args.size())
            result += *(args.begin() + index);
        ++p;
        piece = p + 1;
    }
    result += QString::fromUtf8(piece, p - piece);
    return result;
}

QString MessageTemplate::select(const char* compiled, const QString& value)
{
    const QByteArray wanted = value.toUtf8();
    const char* p = compiled;
    while (*p) {
        const char* caseEnd = std::strchr(p, '\x1f');
        if (!caseEnd)
            break;
        const char* textEnd = std::strchr(caseEnd + 1, '\x1e');
        if (!textEnd)
            textEnd = caseEnd + std::strlen(caseEnd);
        if (QByteArrayView(p, caseEnd - p) == QByteArrayView(wanted))
            return QString::fromUtf8(caseEnd + 1, textEnd - caseEnd - 1);
        p = *textEnd ? textEnd + 1 : textEnd;
    }
    return QString();
}
