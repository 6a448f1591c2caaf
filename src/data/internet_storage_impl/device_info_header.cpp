/*
 * Reads facts about the running Linux machine into an ordered list of key and value pairs, and
 * turns such a list into percent-encoded JSON text. The two public functions share no state: the
 * list built by the first is the input of the second, which makes text of each value, adds one
 * fixed entry and escapes the UTF-8 bytes. The list order reaches the output because the JSON
 * object keeps insertion order.
 */
#include "data/internet_storage_impl/device_info_header.h"

#include <QSysInfo>
#include <QThread>

#include <nlohmann/json.hpp>

#include <unistd.h>

namespace {
// The result is stored as a JSON string whatever the kind, so a number arrives quoted and a
// missing fact as the quoted text "null".
QString factText(const DeviceFactValue& value)
{
    struct Visitor {
        QString operator()(std::monostate) const { return QStringLiteral("null"); }
        QString operator()(qint64 v) const { return QString::number(v); }
        QString operator()(const QString& v) const { return v; }
        QString operator()(const QByteArray& bytes) const
        {
            // The cast keeps bytes above 127 positive where char is signed: the bytes 1 and 255
            // give "[1, 255]", no bytes give "[]".
            QStringList parts;
            for (char b : bytes)
                parts << QString::number(static_cast<unsigned char>(b));
            return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
        }
        // The date with a blank instead of "T", otherwise the one date writer's form.
        QString operator()(const DateTimeValue& v) const
        {
            return dateTimeToText(v).replace(QLatin1Char('T'), QLatin1Char(' '));
        }
    };
    return std::visit(Visitor {}, value);
}

bool unreserved(unsigned char c)
{
    // The characters JavaScript's encodeURIComponent leaves alone; a blank therefore becomes "%20"
    // and not "+".
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
        || QByteArrayView("-_.!~*'()").contains(static_cast<char>(c));
}

qint64 memoryMegabytes()
{
    // sysconf gives -1 for a value it cannot tell; the size is then reported as 0.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // 4194304 pages of 4096 bytes give 16384.
    return static_cast<qint64>(pages) * pageSize / (1024 * 1024);
}

qint64 versionPart(int index)
{
    // "6.8.0-45-generic" splits into "6", "8" and "0-45-generic"; the last gives 0, since reading
    // stops at the first character that is no digit. A part that is absent or starts with no digit
    // also gives 0.
    const QStringList parts = QSysInfo::kernelVersion().split(QLatin1Char('.'));
    if (index >= parts.size())
        return 0;
    QString digits;
    for (QChar c : parts.at(index)) {
        if (!c.isDigit())
            break;
        digits += c;
    }
    return digits.toLongLong();
}
} // namespace

DeviceFacts readLinuxDeviceFacts(const QString& deviceId)
{
    // With neither variable set the name is empty text, which is sent as "" and not as "null".
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    const DeviceFactValue none;
    return {
        {QStringLiteral("computerName"), QSysInfo::machineHostName()},
        {QStringLiteral("numberOfCores"), static_cast<qint64>(QThread::idealThreadCount())},
        {QStringLiteral("systemMemoryInMegabytes"), memoryMegabytes()},
        {QStringLiteral("userName"), user},
        {QStringLiteral("majorVersion"), versionPart(0)},
        {QStringLiteral("minorVersion"), versionPart(1)},
        {QStringLiteral("buildNumber"), versionPart(2)},
        {QStringLiteral("platformId"), none},
        {QStringLiteral("csdVersion"), none},
        {QStringLiteral("servicePackMajor"), none},
        {QStringLiteral("servicePackMinor"), none},
        {QStringLiteral("suitMask"), none},
        {QStringLiteral("productType"), none},
        {QStringLiteral("reserved"), none},
        {QStringLiteral("buildLab"), QSysInfo::kernelVersion()},
        {QStringLiteral("buildLabEx"), QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion()},
        {QStringLiteral("digitalProductId"), none},
        {QStringLiteral("displayVersion"), QSysInfo::productVersion()},
        {QStringLiteral("editionId"), QSysInfo::productType()},
        {QStringLiteral("installDate"), none},
        {QStringLiteral("productId"), none},
        {QStringLiteral("productName"), QSysInfo::prettyProductName()},
        {QStringLiteral("registeredOwner"), none},
        {QStringLiteral("releaseId"), none},
        {QStringLiteral("deviceId"), deviceId.isEmpty() ? none : DeviceFactValue(deviceId)},
    };
}

QString encodeDeviceInfoHeader(const DeviceFacts& facts)
{
    // A key that occurs twice keeps its first place and takes the last value.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [key, value] : facts)
        json[key.toStdString()] = factText(value).toStdString();
    json["pushActions"] = "1";
    const std::string text = json.dump();
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()) * 2);
    static const char hex[] = "0123456789ABCDEF";
    // Works on UTF-8 bytes, so "{" becomes "%7B" and "é" becomes "%C3%A9". The unsigned type keeps
    // the shift below within the 16 hex digits.
    for (unsigned char c : text) {
        if (unreserved(c)) {
            out += QLatin1Char(static_cast<char>(c));
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0xF]);
        }
    }
    return out;
}
