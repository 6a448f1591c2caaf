/*
 * Turns an event and its optional payload into one line of text, splits it into pieces and hands
 * each piece to the throttled console and then to the sink, if one is set. The aiLog overloads
 * differ only in how they obtain the payload's text, and all end in print. The sink slot is shared
 * between threads under its mutex.
 */
#include "ground/ai_log.h"

#include "ground/dev_log.h"
#include "ground/throttled_printer.h"

#include <QMutex>
#include <QTime>

#include <nlohmann/json.hpp>

namespace {

// Held only while the sink is copied or replaced, not while it runs.
QMutex sinkMutex;
AiLogSink& sinkSlot()
{
    static AiLogSink sink;
    return sink;
}

// The console side of the log: the developer log, at the throttled rate.
ThrottledPrinter& console()
{
    static ThrottledPrinter printer([](const QString& piece) {
        // The developer log writes the "[AI] " tag itself.
        devLog(QStringLiteral("AI"), piece.startsWith(QStringLiteral("[AI] ")) ? piece.mid(5) : piece,
            QStringLiteral("AI"));
    });
    return printer;
}

// The pieces of a long line: at most kAiLogWrapWidth characters each, broken after
// the last blank of a piece when that blank lies in its second half.
QStringList wrapped(const QString& line)
{
    QStringList pieces;
    qsizetype start = 0;
    while (line.size() - start > kAiLogWrapWidth) {
        qsizetype end = start + kAiLogWrapWidth;
        const qsizetype blank = line.lastIndexOf(QLatin1Char(' '), end - 1);
        // In the first piece, a blank at index 1000 gives 1001 characters, the blank included;
        // with the last blank at 512 or earlier the cut falls at 1024.
        if (blank > start + kAiLogWrapWidth / 2)
            end = blank + 1;
        pieces << line.mid(start, end - start);
        start = end;
    }
    pieces << line.mid(start);
    return pieces;
}

// A null payload leaves out the separator; an empty one still writes it.
void print(const QString& event, const QString* payload)
{
    // Characters 12 to 23 of the local time's ISO-8601 text: hours to milliseconds.
    QString line = QStringLiteral("[AI] ") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"))
        + QLatin1Char(' ') + event;
    if (payload)
        line += QStringLiteral(" | ") + aiLogPayloadText(*payload);
    AiLogSink sink;
    {
        // The sink is copied so that it runs outside the lock: QMutex is not recursive, and a sink
        // that replaced itself would otherwise deadlock.
        QMutexLocker lock(&sinkMutex);
        sink = sinkSlot();
    }
    for (const QString& piece : wrapped(line)) {
        console().add(piece);
        if (sink)
            sink(piece);
    }
}

QString plainText(const nlohmann::ordered_json& value)
{
    if (value.is_object()) {
        QStringList parts;
        for (const auto& [key, member] : value.items())
            parts << QString::fromUtf8(key.data(), qsizetype(key.size())) + QStringLiteral(": ") + plainText(member);
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    if (value.is_array()) {
        QStringList parts;
        for (const auto& member : value)
            parts << plainText(member);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // Malformed UTF-8 becomes replacement characters here rather than an exception, so
        // aiLogMapText can fall back on this function.
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

} // namespace

QString aiLogPayloadText(const QString& payload)
{
    // A payload of 1600 characters keeps its first 1500 and ends in "…(+100 симв.)", so the result
    // exceeds the limit slightly.
    if (payload.size() <= kAiLogPayloadLimit)
        return payload;
    return payload.left(kAiLogPayloadLimit) + QStringLiteral("…(+")
        + QString::number(payload.size() - kAiLogPayloadLimit) + QStringLiteral(" симв.)");
}

QString aiLogMapText(const nlohmann::ordered_json& map)
{
    try {
        return QString::fromStdString(map.dump());
    } catch (const nlohmann::ordered_json::exception&) {
        return plainText(map);
    }
}

void aiLog(const QString& event)
{
    print(event, nullptr);
}

void aiLog(const QString& event, const QString& payload)
{
    print(event, &payload);
}

void aiLog(const QString& event, const nlohmann::ordered_json& payload)
{
    // Only objects become JSON; the array ["a", 1] is logged as [a, 1].
    const QString text = payload.is_object() ? aiLogMapText(payload) : plainText(payload);
    print(event, &text);
}

void setAiLogSinkForTests(AiLogSink sink)
{
    QMutexLocker lock(&sinkMutex);
    sinkSlot() = std::move(sink);
}
