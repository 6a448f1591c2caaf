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
//   `minIdleToEvictMs` ago at least; one being closed whose answer left goes first).
//   Only a request being answered (`maxAnswering` at most) and a large body (of a
//   signed-in account, `maxLargeBodies` at most) keep their place, and together they
//   stay below either cap, so a newcomer always finds one to take; an idle connection, one whose head or small body is on its way, one
//   whose answers wait to be read and one whose request waits its turn may all be
//   taken. A connection without a request on its way closes after `idleTimeoutMs`; a
//   request whose head does not arrive within `headTimeoutMs` of its first byte, or
//   whose body stalls for `idleTimeoutMs`, is dropped.
// - Heads: at most `maxHeadBytes` for the request line and headers together (431).
// - Bodies: only with a Content-Length (411 otherwise), refused (413) by the declared
//   length, before a byte of it is read, when it is above the route's cap; bodies
//   being received all together stay under `maxBodyBytesInFlight` (503). One above
//   ServerRoutes::kMaxBodyBytes needs a signed-in account (401, from its head) and
//   takes room under the budget less `smallBodyReserve`, one of `maxLargeBodies`
//   places, at most `maxLargeBodiesPerAccount` of one account at once (503). When
//   room or places are short, the large bodies of other accounts that came slower
//   than `reasonableBodyBytesPerSecond` since their heads give way (answered 503),
//   the slowest first; a body that keeps that pace is never taken for a newcomer,
//   whose pace is not known yet, so the newcomer is refused (503) instead. A body
//   that arrives slower than `minBodyBytesPerSecond` over any `bodyRateWindowMs` is
//   dropped.
// - Answers: requests are answered by holder (the signed-in account, else the client
//   address, the whole loopback range counting as one): at most `maxAnswering` at once,
//   `maxAnsweringPerHolder` of one account and `maxAnsweringPerAddress` of one address
//   without one (whose calls have small answers), a request whose connection closed
//   counting until its work ends. A holder with no answer on its way is answered
//   whatever the others hold. Past that the answers are counted by client (the device
//   a request names under its holder, those naming none together): a client whose
//   answers wait to be written has one request answered at a time, and once they exceed
//   `maxAnswerBytesPerClient` (or all answers waiting exceed `maxAnswerBytes`) none
//   until they left, so they hold that client's requests and not its account's other
//   devices. When all answers waiting keep a client with nothing on its way waiting,
//   the connection of another client that holds the most of them, unread for a
//   second, is closed. Requests that wait their turn are held read but unanswered, in
//   the order they came, a client with nothing being answered going first. A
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
        int maxLargeBodies = 64;
        qint64 reasonableBodyBytesPerSecond = 1024 * 1024;
        qint64 minBodyBytesPerSecond = 10 * 1024;
        int bodyRateWindowMs = 5 * 1000;
        qint64 maxAnswerBytes = 192LL * 1024 * 1024;
        qint64 maxAnswerBytesPerClient = 48LL * 1024 * 1024;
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
    // What one client of a holder (a device, or a connection that names none) has the
    // server answer and keep.
    struct Client {
        int answering = 0;
        qint64 unsent = 0;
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
    void countAnswering(const QString& holder, const QString& client, int change);
    void startAnswering(Link* link);
    void schedulePump();
    void pump();
    bool waitsOnOthersUnread(const Link* link) const;
    void dropUnreadFor(const QString& client);
    // Counts what the link's socket still has to send under the holder of its answers.
    void noteUnsent(Link* link);
    bool roomForLargeBody(const QString& holder, qint64 length);
    // What of the link's body came per second since its head did.
    qint64 paceOf(const Link* link) const;
    void forgetIfEmpty(const QString& holder, const QString& client);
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
    int m_largeBodies = 0;
    int m_mostLargeBodies = 0; // maxLargeBodies, kept below the connection caps
    int m_answering = 0;
    qint64 m_unsent = 0;
    bool m_pumpPosted = false;
    bool m_unreadCheckPosted = false;
    bool m_trimPosted = false;
    QElapsedTimer m_clock;
    QHash<QString, Share> m_shares;
    QHash<QString, Holder> m_holders;
    QHash<QString, Client> m_clients;
    QList<Link*> m_served;
    QList<Link*> m_waiting; // requests read whole, waiting their turn
};
