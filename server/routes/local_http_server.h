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
//   address, or any) whose client has done nothing for the longest time: whose last
//   request came whole, or whose last answer was read by its client, longest ago (if
//   `minIdleToEvictMs` ago at least). Only a request being answered and a large body
//   (of a signed-in account) keep their place; an idle connection, one whose head or
//   small body is on its way, one whose answers wait to be read and one whose request
//   waits its turn may all be taken. When none may, the newcomer is answered 503 and
//   closed. A connection without a request on its way closes after `idleTimeoutMs`; a
//   request whose head does not arrive within `headTimeoutMs` of its first byte, or
//   whose body stalls for `idleTimeoutMs`, is dropped.
// - Heads: at most `maxHeadBytes` for the request line and headers together (431).
// - Bodies: only with a Content-Length (411 otherwise), refused (413) by the declared
//   length, before a byte of it is read, when it is above the route's cap; bodies
//   being received all together stay under `maxBodyBytesInFlight` (503). One above
//   ServerRoutes::kMaxBodyBytes needs a signed-in account (401, from its head) and
//   takes room under the budget less `smallBodyReserve`, at most
//   `maxLargeBodiesPerAccount` of one account at once (503); when that is full, the
//   account that holds the most gives up its newest body (answered 503) as long as
//   it holds more than the newcomer's account would, so every account gets its share.
//   A body that arrives slower than `minBodyBytesPerSecond` over any
//   `bodyRateWindowMs` is dropped.
// - Answers: requests are answered by holder (the signed-in account, else the client
//   address, the whole loopback range counting as one): at most `maxAnswering` at once,
//   `maxAnsweringPerHolder` of one account and `maxAnsweringPerAddress` of one address
//   without one (whose calls have small answers), a request whose connection closed
//   counting until its work ends; a holder whose answers wait to be written has one
//   request answered at a time, and once they exceed `maxAnswerBytesPerHolder` (or all
//   answers waiting exceed `maxAnswerBytes`) none until they left. Requests that
//   wait their turn are held read but unanswered, in the order they came. A
//   connection's next request is read once its answers left but 64 KiB. Memory freed
//   by closed connections is given back to the system.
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
        int maxLargeBodiesPerAccount = 4;
        qint64 minBodyBytesPerSecond = 10 * 1024;
        int bodyRateWindowMs = 5 * 1000;
        qint64 maxAnswerBytes = 192LL * 1024 * 1024;
        qint64 maxAnswerBytesPerHolder = 48LL * 1024 * 1024;
        int maxAnswering = 16;
        int maxAnsweringPerHolder = 2;
        // Of one address without a signed-in account: its calls (sign-ins and the like)
        // have small answers.
        int maxAnsweringPerAddress = 4;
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
    // Connections of one client address.
    struct Share {
        int links = 0;
    };
    // What one holder (an account, or a client address) has the server do and keep.
    struct Holder {
        int answering = 0;
        qint64 unsent = 0; // of its answers, not yet taken by the system
        qint64 largeBodyBytes = 0;
        int largeBodies = 0;
    };
    void accept();
    // Closes the connection of the address (any, when empty) whose client has done
    // nothing for the longest time; false when none may be closed.
    bool evictLeastUseful(const QString& address);
    void adopt(QTcpSocket* socket, bool counted);
    void refuse(QTcpSocket* socket, const ServerAnswer& answer);
    void readFrom(Link* link);
    bool readHead(Link* link);
    void dispatch(Link* link);
    bool mayAnswer(const Link* link) const;
    void startAnswering(Link* link);
    void schedulePump();
    void pump();
    // Counts what the link's socket still has to send under the holder of its answers.
    void noteUnsent(Link* link);
    bool roomForLargeBody(const QString& holder, qint64 length);
    void forgetHolderIfEmpty(const QString& key);
    void scheduleTrim();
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
    int m_answering = 0;
    qint64 m_unsent = 0;
    bool m_pumpPosted = false;
    bool m_trimPosted = false;
    QElapsedTimer m_clock;
    QHash<QString, Share> m_shares;
    QHash<QString, Holder> m_holders;
    QList<Link*> m_served;
    QList<Link*> m_waiting; // requests read whole, waiting their turn
};
