#pragma once

#include <QList>
#include <QtGlobal>

#include <QCoroTask>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

// Records go up in requests bounded by count and by bytes: they are built one after
// another, a batch closes when the next record would take it past either bound (a
// record larger than the byte bound goes alone), and each batch is sent, and its
// answer awaited, before the next record is built. So a set of any size reaches the
// server a request at a time, and no more than one batch is held at once.
//
// The byte bound counts each record's JSON text; a form body percent-encodes it, at
// most three bytes a byte, so 16 MB of records stay under the server's 64 MB a call.
struct UploadBounds {
    int records = 40;
    qint64 bytes = 16LL * 1024 * 1024;
};

namespace UploadBatches {

// `build(i)` gives the record of item i, or none for an item left out; `size` its
// bytes; `post(batch, last)` sends one batch (`last` when nothing follows it). With
// `sendEmpty` the upload always ends in a batch marked last, empty when no record was
// left for it (an empty set, or the last records left out).
template <typename Record>
QCoro::Task<> send(qsizetype count, std::function<QCoro::Task<std::optional<Record>>(qsizetype)> build,
    std::function<qint64(const Record&)> size, std::function<QCoro::Task<>(QList<Record>, bool)> post,
    UploadBounds bounds, bool sendEmpty = false)
{
    QList<Record> batch;
    qint64 bytes = 0;
    const int most = std::max(1, bounds.records);
    // A batch full by count goes before the next record is built; one that the next
    // record would take past the byte bound goes once that record is built.
    for (qsizetype i = 0; i < count; ++i) {
        if (batch.size() >= most) {
            QList<Record> full = std::exchange(batch, QList<Record>());
            bytes = 0;
            co_await post(std::move(full), false);
        }
        std::optional<Record> record = co_await build(i);
        if (!record)
            continue;
        const qint64 recordBytes = size(*record);
        if (!batch.isEmpty() && bytes + recordBytes > bounds.bytes) {
            QList<Record> full = std::exchange(batch, QList<Record>());
            bytes = 0;
            co_await post(std::move(full), false);
        }
        bytes += recordBytes;
        batch.append(std::move(*record));
    }
    if (!batch.isEmpty() || sendEmpty)
        co_await post(std::move(batch), true);
}

} // namespace UploadBatches
