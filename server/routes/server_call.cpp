/*
 * Finds request headers by a scan in which the first match wins, and reads the bearer token
 * through that same lookup.
 */
#include "server_call.h"

QByteArray ServerCall::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Tells a header sent empty from an absent one, which header() cannot.
bool ServerCall::hasHeader(const QByteArray& name) const
{
    for (const auto& pair : headers)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString ServerCall::bearerToken() const
{
    const QByteArray value = header("Authorization").trimmed();
    static const QByteArray prefix = "Bearer ";
    if (!value.startsWith(prefix))
        return {};
    return QString::fromLatin1(value.mid(prefix.size()).trimmed());
}
