#pragma once

// Request bodies sent at a steady pace, each on a connection of its own to a server on
// 127.0.0.1, for the rows and drivers that play slow, hostile or merely distant
// uploaders. Everything runs on the caller's event loop.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

// One request whose head goes at once and whose body goes at `bytesPerSecond`, its
// bytes `content` when given, else filler.
struct PacedBody {
    QTcpSocket socket;
    QByteArray content;
    qint64 length = 0;
    qint64 sent = 0; // of the body
    double bytesPerSecond = 0;
    QElapsedTimer clock;
    QByteArray received;
    std::optional<int> status; // of the answer once its head came; 0: closed without one

    // From `from`, an address of the loopback range (127.0.0.1 when empty).
    PacedBody(quint16 port, const QByteArray& head, qint64 length, double bytesPerSecond, const QString& from = {},
        QByteArray content = {})
        : content(std::move(content))
        , length(length)
        , bytesPerSecond(bytesPerSecond)
    {
        if (!from.isEmpty())
            socket.bind(QHostAddress(from));
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        socket.write(head);
        clock.start();
    }

    // Sends what is due by now; notes the answer's status once it came.
    void step()
    {
        if (status)
            return;
        if (socket.isOpen())
            received += socket.readAll();
        if (received.contains("\r\n\r\n")) {
            status = received.mid(9, 3).toInt();
            return;
        }
        if (socket.state() == QAbstractSocket::UnconnectedState) {
            status = 0;
            return;
        }
        const auto due = std::min<qint64>(length, qint64(bytesPerSecond * double(clock.elapsed()) / 1000));
        // Only while the server takes what went before: the client's pace, not its
        // socket's buffer.
        if (due > sent && socket.bytesToWrite() < 256 * 1024) {
            const qint64 now = std::min<qint64>(due - sent, 1024 * 1024);
            socket.write(content.isEmpty() ? QByteArray(now, 'a') : content.mid(sent, now));
            sent += now;
        }
    }
    bool done() const { return sent >= length || status.has_value(); }
};

// Paced bodies kept on their way by a timer: one that was answered or closed is sent
// again at once (unless `resend` is off), as a hostile client would.
struct PacedBodies {
    struct Slot {
        QByteArray head;
        qint64 length = 0;
        QString from;
        std::unique_ptr<PacedBody> body;
    };
    quint16 port;
    double bytesPerSecond;
    bool resend = true;
    std::vector<Slot> uploads;
    int refused = 0; // answered 503
    int closed = 0; // closed without an answer
    int answered = 0; // answered otherwise
    QTimer ticks;

    PacedBodies(quint16 port, double bytesPerSecond, bool resend = true)
        : port(port)
        , bytesPerSecond(bytesPerSecond)
        , resend(resend)
    {
        ticks.callOnTimeout([this] { step(); });
        ticks.start(50);
    }

    void add(const QByteArray& head, qint64 length, const QString& from = {})
    {
        uploads.push_back({head, length, from, std::make_unique<PacedBody>(port, head, length, bytesPerSecond, from)});
    }
    void step()
    {
        for (Slot& slot : uploads) {
            if (slot.body->status && !resend)
                continue;
            slot.body->step();
            if (!slot.body->status)
                continue;
            const int status = *slot.body->status;
            refused += status == 503;
            closed += status == 0;
            answered += status != 503 && status != 0;
            if (resend)
                slot.body = std::make_unique<PacedBody>(port, slot.head, slot.length, bytesPerSecond, slot.from);
        }
    }
    // The least that a body not answered yet has sent of itself.
    qint64 leastSent() const
    {
        qint64 least = -1;
        for (const Slot& s : uploads)
            if (!s.body->status && (least < 0 || s.body->sent < least))
                least = s.body->sent;
        return least;
    }
    // Every body not answered yet has its head out, and its first bytes with it.
    bool underWay() const
    {
        return std::all_of(uploads.begin(), uploads.end(), [](const Slot& s) {
            return s.body->status
                || (s.body->socket.state() == QAbstractSocket::ConnectedState && s.body->sent > 0
                    && s.body->socket.bytesToWrite() == 0);
        });
    }
};
