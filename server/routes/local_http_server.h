#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class ServerRoutes;
struct ServerAnswer;
struct ServerCall;

// The local server's HTTP/1.1 on 127.0.0.1: it reads each request within bounds and
// answers it from the routes, whose heavy work (password hashes, large uploads) runs
// on a small worker pool so the serving thread stays free.
//
// - Connections: at most `maxConnections`, and `maxConnectionsPerAddress` from one
//   client address. A newcomer over either takes the place of the connection (of that
//   address, or any) that has been idle longest, if for `minIdleToEvictMs` at least;
//   when none is, it is answered 503 and closed. A connection without a request on its way closes after
//   `idleTimeoutMs`; a request whose head does not arrive within `headTimeoutMs` of
//   its first byte, or whose body stalls for `idleTimeoutMs`, is dropped.
// - Heads: at most `maxHeadBytes` for the request line and headers together (431).
// - Bodies: only with a Content-Length (411 otherwise), refused (413) by the declared
//   length, before a byte of it is read, when it is above the route's cap; bodies
//   being received all together stay under `maxBodyBytesInFlight` (503), those above
//   ServerRoutes::kMaxBodyBytes under it less `smallBodyReserve`, and one address's
//   under half of it. A body that arrives slower than `minBodyBytesPerSecond` over
//   any `bodyRateWindowMs` is dropped.
// - Answers: a connection's next request is read once its answers left but 64 KiB.
class LocalHttpServer : public QObject {
public:
    struct Limits {
        int maxConnections = 128;
        int maxConnectionsPerAddress = 96;
        int minIdleToEvictMs = 0;
        int idleTimeoutMs = 60 * 1000;
        int headTimeoutMs = 10 * 1000;
        qsizetype maxHeadBytes = 16 * 1024;
        qint64 maxBodyBytesInFlight = 256LL * 1024 * 1024;
        qint64 smallBodyReserve = 16LL * 1024 * 1024;
        qint64 minBodyBytesPerSecond = 10 * 1024;
        int bodyRateWindowMs = 5 * 1000;
        // Threads for the routes' work; 0: one fewer than the cores, 2 to 4.
        int workers = 0;
    };

    explicit LocalHttpServer(ServerRoutes& routes);
    LocalHttpServer(ServerRoutes& routes, Limits limits);
    ~LocalHttpServer() override;

    // Listens on 127.0.0.1 only, on the port (0: a free one). Gives the port, or 0
    // when it could not listen.
    quint16 listen(quint16 port = 0);
    // Stops listening; connections open now are served on.
    void close();
    // Connections open now (those being refused not counted).
    int connectionCount() const;

    // A request being answered by someone other than the routes: it gets one answer,
    // now or later, or its connection breaks without one. Both do nothing once the
    // request was answered or its connection is gone.
    class Exchange {
    public:
        void answer(const ServerAnswer& answer) const;
        void drop() const;
        bool isOpen() const;

    private:
        friend class LocalHttpServer;
        QPointer<LocalHttpServer> m_server;
        QPointer<QObject> m_link;
    };
    // Sees every request whole, as sent (its path still with "/api/", or another
    // service's), before the routes do; it takes the request by returning true. The
    // tests' server answers canned answers and faults through it.
    using Intercept = std::function<bool(const ServerCall& call, const Exchange& exchange)>;
    void setIntercept(Intercept intercept);

    // Makes a request as sent into the routes' call: its path below "/api/". False,
    // with the method cleared, for a path outside "/api/".
    static bool toRouteCall(ServerCall& call);
    // The bytes of an answer's status line and headers: its content type and length,
    // every header the route set, and "Connection: close" when `close`. The one
    // writer of the local server's answers.
    static QByteArray headOf(const ServerAnswer& answer, bool close);

private:
    struct Link;
    // What one client address holds.
    struct Share {
        int links = 0;
        qint64 bodyBytes = 0;
    };
    void accept();
    // Closes the connection of the address (any, when empty) that has been idle
    // longest; false when none is idle.
    bool evictIdle(const QString& address);
    void adopt(QTcpSocket* socket, bool counted);
    void refuse(QTcpSocket* socket, const ServerAnswer& answer);
    void readFrom(Link* link);
    bool readHead(Link* link);
    void dispatch(Link* link);
    void answer(Link* link, const ServerAnswer& answer, bool close);
    void drop(Link* link);
    void releaseBody(Link* link);
    void checkBodyRate(Link* link);

    ServerRoutes& m_routes;
    Limits m_limits;
    QTcpServer* m_server = nullptr;
    QThreadPool m_pool;
    Intercept m_intercept;
    int m_links = 0;
    int m_closing = 0;
    qint64 m_bodyBytes = 0;
    qint64 m_largeBodyBytes = 0;
    QElapsedTimer m_clock;
    QHash<QString, Share> m_shares;
    QList<Link*> m_served;
};
