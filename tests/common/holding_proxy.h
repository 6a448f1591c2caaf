#pragma once

// A forwarding proxy on 127.0.0.1 in front of a server (the tarvik-server program): a
// device pointed at it talks to the server as before, while the test can hold chosen
// requests back until it releases them, so that another device's request lands
// first (one device's upload between the other's download and upload), and can see
// what went through. Requests are read by their head and Content-Length, answers by
// theirs (the server always gives one), so a connection that carries several requests
// is followed request by request.
#include "loop_check.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>

#include <sys/socket.h>

class HoldingProxy {
public:
    // What went through: the request as "METHOD path" (the path below "/api/" and
    // without its query), the bytes of its body, and its answer's status once the
    // answer came back (0 until then).
    struct Exchange {
        QString request;
        qint64 bodyBytes = 0;
        int status = 0;
    };

    explicit HoldingProxy(const QString& upstreamUrl)
        : m_upstreamPort(quint16(QUrl(upstreamUrl).port()))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection())
                adopt(client);
        });
    }
    HoldingProxy(const HoldingProxy&) = delete;
    HoldingProxy& operator=(const HoldingProxy&) = delete;
    ~HoldingProxy()
    {
        for (const auto& link : std::as_const(m_links)) {
            if (link->client)
                link->client->abort();
            if (link->upstream)
                link->upstream->abort();
        }
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // Holds the next `count` requests named `request` ("POST sync/project"): each
    // waits here, whole or not, until release().
    void hold(const QString& request, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            m_holds << request;
    }
    // Requests waiting here now.
    int held() const
    {
        int n = 0;
        for (const auto& link : m_links)
            n += link->holding ? 1 : 0;
        return n;
    }
    // Waits until `count` requests are held (false when the wait timed out).
    bool waitHeld(int count = 1, int timeoutMs = 20000)
    {
        return TestAwait::until([this, count] { return held() >= count; }, timeoutMs);
    }
    // Sends every held request on (and holds nothing more unless asked again).
    void release()
    {
        m_holds.clear();
        for (const auto& link : std::as_const(m_links))
            if (link->holding) {
                link->holding = false;
                pumpRequests(*link);
            }
    }
    // Waits until every request that went on has its answer back.
    bool waitAnswered(int timeoutMs = 20000)
    {
        return TestAwait::until(
            [this] {
                for (const Exchange& e : m_seen)
                    if (e.status == 0)
                        return false;
                return true;
            },
            timeoutMs);
    }

    const QList<Exchange>& seen() const { return m_seen; }
    // How many requests named `request` went on to the server.
    int count(const QString& request) const
    {
        int n = 0;
        for (const Exchange& e : m_seen)
            n += e.request == request ? 1 : 0;
        return n;
    }
    // The body bytes of the requests named `request` that went on.
    qint64 bytes(const QString& request) const
    {
        qint64 n = 0;
        for (const Exchange& e : m_seen)
            n += e.request == request ? e.bodyBytes : 0;
        return n;
    }

private:
    struct Link {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        // The server closed its side (as it does after refusing a body still on its way):
        // its answer goes on, then the client's side is closed for writing only, and what
        // the client still sends is read and dropped, so that it reads the answer (as it
        // would from the server itself) rather than a reset.
        bool upstreamClosed = false;
        QByteArray fromClient; // not yet sent on
        QByteArray fromUpstream; // of the answer being followed
        qint64 requestBodyLeft = -1; // of the request being sent on; -1: its head is awaited
        bool holding = false;
        QList<qsizetype> answering; // indices into m_seen, oldest first
        qint64 answerBodyLeft = -1;
    };

    static qint64 contentLength(const QByteArray& head)
    {
        for (const QByteArray& line : head.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith("content-length:"))
                return trimmed.mid(15).trimmed().toLongLong();
        }
        return 0;
    }

    void adopt(QTcpSocket* client)
    {
        auto link = std::make_shared<Link>();
        link->client = client;
        link->upstream = new QTcpSocket(client);
        m_links << link;
        Link* raw = link.get();
        QObject::connect(client, &QTcpSocket::readyRead, [this, raw] {
            if (raw->upstreamClosed) {
                raw->client->readAll();
                return;
            }
            raw->fromClient += raw->client->readAll();
            pumpRequests(*raw);
        });
        QObject::connect(link->upstream, &QTcpSocket::connected, [this, raw] { pumpRequests(*raw); });
        QObject::connect(link->upstream, &QTcpSocket::readyRead, [this, raw] { pumpAnswers(*raw); });
        QObject::connect(client, &QTcpSocket::disconnected, [raw] {
            if (raw->upstream && raw->fromClient.isEmpty())
                raw->upstream->disconnectFromHost();
        });
        QObject::connect(link->upstream, &QTcpSocket::disconnected, [this, raw] {
            if (!raw->client)
                return;
            pumpAnswers(*raw);
            raw->upstreamClosed = true;
            raw->fromClient.clear();
            raw->client->flush();
            if (raw->client->bytesToWrite() == 0)
                ::shutdown(int(raw->client->socketDescriptor()), SHUT_WR);
            else
                QObject::connect(raw->client, &QTcpSocket::bytesWritten, [raw] {
                    if (raw->client && raw->client->bytesToWrite() == 0)
                        ::shutdown(int(raw->client->socketDescriptor()), SHUT_WR);
                });
        });
        link->upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
    }

    // Sends on what the client sent, request by request, stopping at a held one.
    void pumpRequests(Link& link)
    {
        if (!link.upstream || link.upstream->state() != QAbstractSocket::ConnectedState)
            return;
        while (!link.holding && !link.fromClient.isEmpty()) {
            if (link.requestBodyLeft < 0) {
                const qsizetype end = link.fromClient.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = link.fromClient.left(end + 4);
                const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
                QString path = words.value(1).isEmpty() ? QString() : QString::fromLatin1(words.value(1));
                path = path.section(QLatin1Char('?'), 0, 0);
                const qsizetype api = path.indexOf(QLatin1String("/api/"));
                if (api >= 0)
                    path = path.mid(api + 5);
                const QString request = QString::fromLatin1(words.value(0)) + QLatin1Char(' ') + path;
                if (!link.holding && m_holds.removeOne(request)) {
                    link.holding = true;
                    return;
                }
                link.requestBodyLeft = contentLength(head);
                link.answering << m_seen.size();
                m_seen << Exchange {request, link.requestBodyLeft, 0};
                link.upstream->write(head);
                link.fromClient.remove(0, head.size());
            }
            const qint64 part = std::min<qint64>(link.requestBodyLeft, link.fromClient.size());
            link.upstream->write(link.fromClient.left(part));
            link.fromClient.remove(0, part);
            link.requestBodyLeft -= part;
            if (link.requestBodyLeft > 0)
                return;
            link.requestBodyLeft = -1;
        }
    }

    // Hands the server's answers back, noting each one's status.
    void pumpAnswers(Link& link)
    {
        if (!link.upstream)
            return;
        const QByteArray bytes = link.upstream->readAll();
        if (link.client)
            link.client->write(bytes);
        link.fromUpstream += bytes;
        while (!link.fromUpstream.isEmpty()) {
            if (link.answerBodyLeft < 0) {
                const qsizetype end = link.fromUpstream.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = link.fromUpstream.left(end + 4);
                if (!link.answering.isEmpty())
                    m_seen[link.answering.takeFirst()].status = head.mid(9, 3).toInt();
                link.answerBodyLeft = contentLength(head);
                link.fromUpstream.remove(0, head.size());
            }
            const qint64 part = std::min<qint64>(link.answerBodyLeft, link.fromUpstream.size());
            link.fromUpstream.remove(0, part);
            link.answerBodyLeft -= part;
            if (link.answerBodyLeft > 0)
                return;
            link.answerBodyLeft = -1;
        }
    }

    QTcpServer m_server;
    quint16 m_upstreamPort;
    QStringList m_holds;
    QList<std::shared_ptr<Link>> m_links;
    QList<Exchange> m_seen;
};
