#include "local_http_server.h"

#include "caller.h"
#include "route_answers.h"
#include "server_routes.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <sys/socket.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <optional>
#include <string_view>

namespace {
// What a connection being closed may still send us (read and dropped), and for how
// long, so that its client reads our answer rather than a reset.
constexpr qint64 kLingerBytes = 1024 * 1024;
constexpr int kLingerMs = 2000;
// The most of a body refused as too large that is drained (read and dropped) for its
// client to read the refusal.
constexpr qint64 kMostDrained = 256LL * 1024 * 1024;
// What the socket itself buffers at most while a request is being answered.
constexpr qint64 kSocketBuffer = 64 * 1024;
// A connection's next request is read only once its answers left but this much: a
// client that sends requests and never reads their answers holds one answer.
constexpr qint64 kMostUnsent = 64 * 1024;
// Connections being refused at once (each told why) before the next are just reset.
constexpr int kMostRefusing = 256;
// How long accepting rests after the system refused a connection (no descriptors left).
constexpr int kAcceptPauseMs = 100;
// How often a body's pace is looked at; a look that comes much later than that means
// the serving thread was held, and the pace is measured afresh.
constexpr int kBodyTickMs = 1000;
// How long a connection's answers must have been left unread before they may be
// dropped to let another client's request be answered.
constexpr int kUnreadGraceMs = 1000;
// Memory is handed back to the system at most this often, once connections that held
// answers closed.
constexpr int kTrimPauseMs = 1000;

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Status";
    }
}

bool isToken(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (c <= ' ' || c >= 127 || std::string_view("\"(),/:;<=>?@[\\]{}").find(c) != std::string_view::npos)
            return false;
    return true;
}

ServerAnswer busy()
{
    return RouteAnswers::refusal(503, QStringLiteral("Сервер занят. Повторите запрос через минуту."));
}

// Who a request is counted under: its signed-in account, else its client's address,
// every address of the loopback range being one.
QString holderOf(const std::optional<qint64>& account, const QString& address)
{
    if (account)
        return QStringLiteral("account:%1").arg(*account);
    return QHostAddress(address).isLoopback() ? QStringLiteral("address:loopback")
                                              : QStringLiteral("address:") + address;
}

// The client of a holder that a request is counted under: the device it names (the
// holder's requests that name none count together).
QString clientOf(const QString& holder, const QString& device)
{
    return holder + QStringLiteral(" device:") + device;
}
} // namespace

struct LocalHttpServer::Link : QObject {
    enum class Stage { Head, Body, Waiting, Handling, Closing };

    QTcpSocket* socket = nullptr;
    QString address;
    QTimer timer;
    QTimer bodyTicks;
    // When its client last did something whole: its request came, or it read an answer.
    qint64 progressMs = 0;
    qint64 bodyStartMs = 0; // when its head was read
    // The body's pace: what of it had come at the start of the stretch being measured.
    qint64 stretchStartMs = 0;
    qint64 stretchStartBytes = 0;
    qint64 lastTickMs = 0;
    bool largeBody = false; // its reservation counts among the large bodies
    Stage stage = Stage::Head;
    QByteArray buffer; // the next request's head, or what came after the last one
    ServerCall call;
    qint64 bodyLength = 0;
    qint64 reserved = 0; // body bytes counted in the server's budget
    QString holder; // of the request being read or answered
    QString client; // of that holder
    QString unsentHolder; // of the answers its socket still sends
    QString unsentClient;
    qint64 unsent = 0; // counted under unsentHolder and unsentClient
    bool answering = false; // counted among the requests being answered
    bool routesWorking = false; // the routes answer it (and end its count)
    qint64 discarded = 0;
    // What may still be read and dropped once the answer is written: a body refused as
    // too large is drained whole (up to kMostDrained), so that its client, still
    // sending, reads the refusal rather than a reset.
    qint64 lingerBytes = kLingerBytes;
    bool keepAlive = true;
    bool headOnly = false; // HEAD: the answer has no body
    bool headStarted = false;
    bool counted = true; // a served connection; else one being refused
    bool shutDown = false;
    bool dropped = false;
    bool waitingToSend = false; // the next request waits for the answers to leave

    explicit Link(QObject* parent)
        : QObject(parent)
    {
        timer.setSingleShot(true);
        bodyTicks.setInterval(kBodyTickMs);
    }
};

LocalHttpServer::LocalHttpServer(ServerRoutes& routes)
    : LocalHttpServer(routes, Limits())
{
}

LocalHttpServer::LocalHttpServer(ServerRoutes& routes, Limits limits)
    : m_routes(routes)
    , m_limits(limits)
    , m_server(new QTcpServer(this))
{
    m_clock.start();
    // Large bodies and requests being answered keep their places: together they leave
    // a place to take under either connection cap.
    m_mostLargeBodies = std::max(1,
        std::min(m_limits.maxLargeBodies,
            std::min(m_limits.maxConnections, m_limits.maxConnectionsPerAddress) - m_limits.maxAnswering - 1));
    m_pool.setMaxThreadCount(
        m_limits.workers > 0 ? m_limits.workers : std::clamp(QThread::idealThreadCount() - 1, 2, 4));
    connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    // Out of descriptors: rest instead of being woken for the same connection again.
    connect(m_server, &QTcpServer::acceptError, this, [this] {
        m_server->pauseAccepting();
        QTimer::singleShot(kAcceptPauseMs, this, [this] { m_server->resumeAccepting(); });
    });
}

LocalHttpServer::~LocalHttpServer()
{
    // Work not started is dropped; what runs ends before the routes' answers, posted
    // to this object, are discarded with it.
    m_pool.clear();
    m_pool.waitForDone();
}

quint16 LocalHttpServer::listen(quint16 port)
{
    if (!m_server->listen(QHostAddress(QHostAddress::LocalHost), port))
        return 0;
    return m_server->serverPort();
}

int LocalHttpServer::connectionCount() const
{
    return m_links;
}

void LocalHttpServer::close()
{
    m_server->close();
}

void LocalHttpServer::setIntercept(Intercept intercept)
{
    m_intercept = std::move(intercept);
}

bool LocalHttpServer::toRouteCall(ServerCall& call)
{
    static const QString root = QStringLiteral("/api/");
    if (call.path.startsWith(root)) {
        call.path.remove(0, root.size());
        return true;
    }
    call.method.clear();
    return false;
}

QByteArray LocalHttpServer::headOf(const ServerAnswer& result, bool close)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(result.status) + ' ' + reasonOf(result.status)
        + "\r\nContent-Type: " + result.contentType + "\r\nContent-Length: " + QByteArray::number(result.body.size())
        + "\r\n";
    for (const auto& [name, value] : result.headers) {
        // The framing is this writer's own; a header that would break the head is
        // left out rather than let it split the answer.
        const QByteArray lower = name.toLower();
        if (!isToken(name) || lower == "content-length" || lower == "content-type" || lower == "connection"
            || lower == "transfer-encoding" || value.contains('\r') || value.contains('\n'))
            continue;
        head += name + ": " + value + "\r\n";
    }
    if (close)
        head += "Connection: close\r\n";
    head += "\r\n";
    return head;
}

void LocalHttpServer::Exchange::answer(const ServerAnswer& result) const
{
    auto* link = static_cast<Link*>(m_link.data());
    if (!m_server || !link || link->dropped || link->stage != Link::Stage::Handling)
        return;
    m_server->answer(link, result, !link->keepAlive);
}

void LocalHttpServer::Exchange::drop() const
{
    auto* link = static_cast<Link*>(m_link.data());
    if (!m_server || !link || link->dropped || link->stage != Link::Stage::Handling)
        return;
    m_server->drop(link);
}

bool LocalHttpServer::Exchange::isOpen() const
{
    const auto* link = static_cast<const Link*>(m_link.data());
    return m_server && link && !link->dropped && link->stage == Link::Stage::Handling
        && link->socket->state() == QAbstractSocket::ConnectedState;
}

void LocalHttpServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // A connection that waits for nothing makes room for a newcomer: idle ones
        // cannot keep everyone else out.
        const QString address = socket->peerAddress().toString();
        bool room = true;
        if (m_shares.value(address).links >= m_limits.maxConnectionsPerAddress)
            room = evictLeastUseful(address);
        else if (m_links >= m_limits.maxConnections)
            room = evictLeastUseful(QString());
        if (room)
            adopt(socket, true);
        else
            refuse(socket, busy());
    }
}

// A connection keeps its place by what its client does, not by what it keeps on its
// way: a head or a body dribbled in, or answers left unread, count for nothing. Only
// the server's own work (a request being answered) and a signed-in account's large
// body (which has its own budget and places) are never taken; there are fewer of
// them than places, so one of the others is always there to take.
bool LocalHttpServer::evictLeastUseful(const QString& address)
{
    Link* oldest = nullptr;
    bool oldestDone = false;
    const qint64 before = m_clock.elapsed() - m_limits.minIdleToEvictMs;
    for (Link* link : std::as_const(m_served)) {
        const bool kept = link->stage == Link::Stage::Handling || link->largeBody;
        if (kept || (!address.isEmpty() && link->address != address))
            continue;
        // One being closed whose answer has left only drains what its client still
        // sends: it goes first, so that a crowd refused and sent again takes its own
        // places rather than those of newcomers whose requests were not read yet.
        const bool done = link->stage == Link::Stage::Closing && link->socket->bytesToWrite() == 0;
        if (!done && link->progressMs > before)
            continue;
        if (!oldest || (done && !oldestDone) || (done == oldestDone && link->progressMs < oldest->progressMs)) {
            oldest = link;
            oldestDone = done;
        }
    }
    if (!oldest)
        return false;
    drop(oldest);
    return true;
}

void LocalHttpServer::adopt(QTcpSocket* socket, bool counted)
{
    auto* link = new Link(this);
    link->socket = socket;
    link->address = socket->peerAddress().toString();
    link->counted = counted;
    link->progressMs = m_clock.elapsed();
    socket->setParent(link);
    socket->setReadBufferSize(kSocketBuffer);
    if (counted) {
        ++m_links;
        ++m_shares[link->address].links;
        m_served.append(link);
    }
    connect(&link->timer, &QTimer::timeout, link, [this, link] { drop(link); });
    connect(&link->bodyTicks, &QTimer::timeout, link, [this, link] { checkBodyRate(link); });
    connect(socket, &QTcpSocket::readyRead, link, [this, link] { readFrom(link); });
    connect(socket, &QTcpSocket::bytesWritten, link, [this, link] {
        if (link->dropped)
            return;
        link->progressMs = m_clock.elapsed();
        noteUnsent(link);
        if (link->waitingToSend && link->socket->bytesToWrite() <= kMostUnsent) {
            link->waitingToSend = false;
            readFrom(link);
            return;
        }
        if (link->stage == Link::Stage::Closing && !link->shutDown && link->socket->bytesToWrite() == 0) {
            // Our side is done; what the client still sends is read and dropped.
            link->shutDown = true;
            ::shutdown(int(link->socket->socketDescriptor()), SHUT_WR);
        }
    });
    connect(socket, &QTcpSocket::disconnected, link, [this, link] { drop(link); });
    connect(socket, &QTcpSocket::errorOccurred, link, [this, link] { drop(link); });
    link->timer.start(m_limits.idleTimeoutMs);
}

void LocalHttpServer::refuse(QTcpSocket* socket, const ServerAnswer& refusal)
{
    if (m_closing >= std::max(kMostRefusing, m_limits.maxConnections)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++m_closing;
    adopt(socket, false);
    answer(static_cast<Link*>(socket->parent()), refusal, true);
}

void LocalHttpServer::readFrom(Link* link)
{
    for (;;) {
        switch (link->stage) {
        case Link::Stage::Head:
            if (link->socket->bytesToWrite() > kMostUnsent) {
                // The client reads our answers slower than it sends requests: the
                // rest waits in its socket until they left.
                link->waitingToSend = true;
                return;
            }
            if (!readHead(link))
                return;
            break;
        case Link::Stage::Body: {
            const qint64 missing = link->bodyLength - link->call.body.size();
            if (missing > 0) {
                const QByteArray chunk = link->socket->read(missing);
                if (chunk.isEmpty())
                    return;
                link->call.body.append(chunk);
                link->timer.start(m_limits.idleTimeoutMs);
            }
            if (link->call.body.size() < link->bodyLength)
                break;
            dispatch(link);
            return;
        }
        case Link::Stage::Waiting:
        case Link::Stage::Handling:
            return;
        case Link::Stage::Closing: {
            const qint64 skipped = link->socket->skip(kSocketBuffer);
            if (skipped <= 0)
                return;
            link->discarded += skipped;
            if (link->discarded > link->lingerBytes) {
                drop(link);
                return;
            }
            // A body being drained keeps the connection while it keeps coming.
            if (link->lingerBytes > kLingerBytes)
                link->timer.start(kLingerMs);
            break;
        }
        }
    }
}

// Reads what is there of the head; true once it was read whole and the request moved
// on (or was refused), false while more must come.
bool LocalHttpServer::readHead(Link* link)
{
    const qsizetype cap = m_limits.maxHeadBytes;
    if (link->buffer.size() <= cap + 4)
        link->buffer.append(link->socket->read(cap + 4 - link->buffer.size()));
    // Blank lines between requests are allowed.
    while (link->buffer.startsWith("\r\n"))
        link->buffer.remove(0, 2);
    if (link->buffer.isEmpty())
        return false;
    if (!link->headStarted) {
        link->headStarted = true;
        link->timer.start(m_limits.headTimeoutMs);
    }
    const qsizetype end = link->buffer.indexOf("\r\n\r\n");
    if (end < 0 || end > cap) {
        if (end > cap || link->buffer.size() > cap + 3)
            answer(link, RouteAnswers::refusal(431, QStringLiteral("Заголовки запроса слишком велики.")), true);
        return false;
    }
    const QByteArray head = link->buffer.left(end);
    link->buffer.remove(0, end + 4);
    link->headStarted = false;
    link->progressMs = m_clock.elapsed();

    const auto bad = [&](int status, const QString& message) {
        answer(link, RouteAnswers::refusal(status, message), true);
        return false;
    };
    QList<QByteArray> lines;
    for (qsizetype from = 0; from <= head.size();) {
        qsizetype next = head.indexOf("\r\n", from);
        if (next < 0)
            next = head.size();
        lines.append(head.mid(from, next - from));
        from = next + 2;
    }
    const QList<QByteArray> start = lines.front().split(' ');
    if (start.size() != 3 || !isToken(start[0]) || !start[1].startsWith('/'))
        return bad(400, QStringLiteral("Неверная строка запроса."));
    if (start[2] != "HTTP/1.1" && start[2] != "HTTP/1.0")
        return bad(505, QStringLiteral("Поддерживается только HTTP/1.1."));

    ServerCall call;
    call.method = start[0];
    const QUrl url = QUrl::fromEncoded("http://127.0.0.1" + start[1]);
    if (!url.isValid())
        return bad(400, QStringLiteral("Неверный адрес запроса."));
    call.path = url.path(QUrl::FullyEncoded);
    call.query = url.query(QUrl::FullyEncoded);
    call.peer = link->socket->peerAddress().toString();
    const bool http10 = start[2] == "HTTP/1.0";
    link->keepAlive = !http10;
    bool expectContinue = false;
    std::optional<qint64> length;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        const QByteArray name = colon > 0 ? lines[i].left(colon) : QByteArray();
        if (!isToken(name))
            return bad(400, QStringLiteral("Неверный заголовок запроса."));
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        const QByteArray lower = name.toLower();
        if (lower == "content-length") {
            bool ok = value.size() <= 18 && !value.isEmpty();
            for (char c : value)
                ok = ok && c >= '0' && c <= '9';
            if (!ok || (length && *length != value.toLongLong()))
                return bad(400, QStringLiteral("Неверная длина тела запроса."));
            length = value.toLongLong();
        } else if (lower == "transfer-encoding") {
            return bad(411, QStringLiteral("Тело запроса должно приходить с его длиной (Content-Length)."));
        } else if (lower == "connection") {
            const QByteArray options = value.toLower();
            if (options.contains("close"))
                link->keepAlive = false;
            else if (options.contains("keep-alive"))
                link->keepAlive = true;
        } else if (lower == "expect") {
            if (value.toLower() != "100-continue")
                return bad(400, QStringLiteral("Неверный заголовок Expect."));
            expectContinue = true;
        }
        call.headers.append({name, value});
    }

    const qint64 bodyLength = length.value_or(0);
    ServerCall routed;
    routed.method = call.method;
    routed.path = call.path;
    const qsizetype bodyCap
        = toRouteCall(routed) ? m_routes.maxBodyBytes(routed.method, routed.path) : ServerRoutes::kMaxBodyBytes;
    if (bodyLength > bodyCap) {
        link->lingerBytes = std::clamp(bodyLength, kLingerBytes, kMostDrained);
        return bad(413, QStringLiteral("Запрос слишком велик."));
    }
    const std::optional<qint64> account = m_routes.accountOf(call);
    link->holder = holderOf(account, link->address);
    link->client = clientOf(link->holder, deviceIdOf(call));
    // A large body is taken only from a signed-in account, known from the head before
    // a byte of the body is read; large bodies leave room for the small ones (sign-ins
    // and the like), and slow ones give way to newcomers.
    const bool large = bodyLength > ServerRoutes::kMaxBodyBytes;
    if (large && !account)
        return bad(401, QStringLiteral("Unauthenticated."));
    if (large ? !roomForLargeBody(link->holder, bodyLength)
              : bodyLength > 0 && m_bodyBytes + bodyLength > m_limits.maxBodyBytesInFlight) {
        answer(link, busy(), true);
        return false;
    }
    m_bodyBytes += bodyLength;
    if (large) {
        m_largeBodyBytes += bodyLength;
        ++m_largeBodies;
        Holder& holder = m_holders[link->holder];
        holder.largeBodyBytes += bodyLength;
        ++holder.largeBodies;
    }
    link->largeBody = large;
    link->reserved = bodyLength;
    link->bodyLength = bodyLength;
    link->headOnly = call.method == "HEAD";
    link->call = std::move(call);
    link->call.body.reserve(bodyLength);
    const qsizetype now = std::min<qsizetype>(link->buffer.size(), bodyLength);
    link->call.body.append(link->buffer.left(now));
    link->buffer.remove(0, now);
    if (expectContinue && link->call.body.size() < bodyLength)
        link->socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    link->stage = Link::Stage::Body;
    link->bodyStartMs = m_clock.elapsed();
    link->timer.start(m_limits.idleTimeoutMs);
    if (link->call.body.size() < bodyLength) {
        link->stretchStartMs = link->lastTickMs = m_clock.elapsed();
        link->stretchStartBytes = link->call.body.size();
        link->bodyTicks.start();
    }
    return true;
}

// A body must keep a pace: one that trickles in would hold a connection and its part
// of the body budget for as long as its client likes.
void LocalHttpServer::checkBodyRate(Link* link)
{
    readFrom(link);
    if (link->dropped || link->stage != Link::Stage::Body) {
        link->bodyTicks.stop();
        return;
    }
    const qint64 now = m_clock.elapsed();
    const qint64 got = link->call.body.size();
    if (now - link->lastTickMs > 2 * kBodyTickMs) {
        link->stretchStartMs = now;
        link->stretchStartBytes = got;
    }
    link->lastTickMs = now;
    const qint64 stretch = now - link->stretchStartMs;
    if (stretch < m_limits.bodyRateWindowMs)
        return;
    if ((got - link->stretchStartBytes) * 1000 < m_limits.minBodyBytesPerSecond * stretch) {
        drop(link);
        return;
    }
    link->stretchStartMs = now;
    link->stretchStartBytes = got;
}

qint64 LocalHttpServer::paceOf(const Link* link) const
{
    // Over a second at least: a body that just began has shown no pace yet.
    const qint64 ms = std::max<qint64>(m_clock.elapsed() - link->bodyStartMs, 1000);
    return link->call.body.size() * 1000 / ms;
}

// A newcomer's pace is not known: it may take the room of bodies that came slower
// than a reasonable pace so far, the slowest first, but never that of a body keeping
// that pace, which would let slow bodies push out a fast one (whatever its size or
// its account's share).
bool LocalHttpServer::roomForLargeBody(const QString& holder, qint64 length)
{
    const qint64 budget = m_limits.maxBodyBytesInFlight;
    const qint64 largeBudget = budget - m_limits.smallBodyReserve;
    if (m_holders.value(holder).largeBodies >= m_limits.maxLargeBodiesPerAccount)
        return false;
    while (m_largeBodies >= m_mostLargeBodies || m_largeBodyBytes + length > largeBudget
        || m_bodyBytes + length > budget) {
        Link* victim = nullptr;
        qint64 slowest = m_limits.reasonableBodyBytesPerSecond;
        for (Link* link : std::as_const(m_served)) {
            if (link->dropped || !link->largeBody || link->stage != Link::Stage::Body || link->holder == holder)
                continue;
            // Of two as slow, the one with more still to come.
            const qint64 pace = paceOf(link);
            if (pace < slowest
                || (victim && pace == slowest
                    && link->bodyLength - link->call.body.size() > victim->bodyLength - victim->call.body.size())) {
                slowest = pace;
                victim = link;
            }
        }
        if (!victim)
            return false;
        answer(victim, busy(), true);
    }
    return true;
}

void LocalHttpServer::dispatch(Link* link)
{
    link->stage = Link::Stage::Waiting;
    link->progressMs = m_clock.elapsed();
    link->timer.stop();
    link->bodyTicks.stop();
    if (link->holder.isEmpty())
        link->holder = holderOf(std::nullopt, link->address);
    if (link->client.isEmpty())
        link->client = clientOf(link->holder, {});
    m_waiting.append(link);
    pump();
}

bool LocalHttpServer::mayAnswer(const Link* link) const
{
    const Holder holder = m_holders.value(link->holder);
    const int most = link->holder.startsWith(QLatin1String("account:")) ? m_limits.maxAnsweringPerHolder
                                                                        : m_limits.maxAnsweringPerAddress;
    if (m_answering >= m_limits.maxAnswering || holder.answering >= most)
        return false;
    // A holder with nothing on its way is answered whatever the others hold.
    if (holder.answering == 0 && holder.unsent <= kMostUnsent)
        return true;
    // Past that, a client's unread answers hold that client alone, not its account's
    // other devices: it has one more made at a time, and none past its budget or
    // while all answers waiting are past the server's.
    const Client client = m_clients.value(link->client);
    if (client.answering > 0 && client.unsent > kMostUnsent)
        return false;
    return client.unsent <= m_limits.maxAnswerBytesPerClient && m_unsent <= m_limits.maxAnswerBytes;
}

void LocalHttpServer::countAnswering(const QString& holder, const QString& client, int change)
{
    m_answering += change;
    m_holders[holder].answering += change;
    m_clients[client].answering += change;
    if (change < 0) {
        forgetIfEmpty(holder, client);
        schedulePump();
    }
}

void LocalHttpServer::schedulePump()
{
    if (m_pumpPosted || m_waiting.isEmpty())
        return;
    m_pumpPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pumpPosted = false;
            pump();
        },
        Qt::QueuedConnection);
}

// Answers the waiting requests that may be answered now, the oldest first, those of
// clients that have nothing being answered before the others: a client that asks
// many at once does not keep its account's other devices behind its queue.
void LocalHttpServer::pump()
{
    for (const bool firstTurns : {true, false}) {
        for (qsizetype i = 0; i < m_waiting.size();) {
            Link* link = m_waiting[i];
            if ((firstTurns && m_clients.value(link->client).answering > 0) || !mayAnswer(link)) {
                ++i;
                continue;
            }
            m_waiting.removeAt(i);
            startAnswering(link);
            // Answering may have closed or queued others: look again from the start.
            i = 0;
        }
    }
    for (Link* link : std::as_const(m_waiting))
        if (waitsOnOthersUnread(link)) {
            dropUnreadFor(link->client);
            return;
        }
}

// A client with nothing on its way whose request is kept waiting only by what all
// answers waiting to be read hold.
bool LocalHttpServer::waitsOnOthersUnread(const Link* link) const
{
    const Holder holder = m_holders.value(link->holder);
    const int most = link->holder.startsWith(QLatin1String("account:")) ? m_limits.maxAnsweringPerHolder
                                                                        : m_limits.maxAnsweringPerAddress;
    const Client client = m_clients.value(link->client);
    return m_unsent > m_limits.maxAnswerBytes && m_answering < m_limits.maxAnswering && holder.answering < most
        && client.answering == 0 && client.unsent <= kMostUnsent;
}

// Answers left unread keep no client waiting: the connection of another client that
// holds the most of them, and read nothing for a while, is closed (which lets the
// waiting requests be looked at again).
void LocalHttpServer::dropUnreadFor(const QString& client)
{
    Link* most = nullptr;
    const qint64 before = m_clock.elapsed() - kUnreadGraceMs;
    for (Link* link : std::as_const(m_served))
        if (!link->dropped && link->unsent > kMostUnsent && link->unsentClient != client && link->progressMs <= before
            && (!most || link->unsent > most->unsent))
            most = link;
    if (most) {
        drop(most);
        return;
    }
    // None read nothing for long enough yet: look again once one may have.
    if (!m_unreadCheckPosted) {
        m_unreadCheckPosted = true;
        QTimer::singleShot(kUnreadGraceMs, this, [this] {
            m_unreadCheckPosted = false;
            schedulePump();
        });
    }
}

void LocalHttpServer::startAnswering(Link* link)
{
    link->stage = Link::Stage::Handling;
    link->answering = true;
    countAnswering(link->holder, link->client, 1);
    ServerCall call = std::move(link->call);
    link->call = ServerCall {};
    if (m_intercept) {
        Exchange exchange;
        exchange.m_server = this;
        exchange.m_link = link;
        if (m_intercept(call, exchange))
            return;
    }
    if (!toRouteCall(call)) {
        answer(link, RouteAnswers::refusal(404, QStringLiteral("Нет такого запроса.")), !link->keepAlive);
        return;
    }
    // The routes' work goes on when its connection goes: it is counted until it ends,
    // so that requests left behind by closed connections cannot pile up.
    link->routesWorking = true;
    m_routes.handle(call, m_pool, this,
        [this, link = QPointer<Link>(link), holder = link->holder, client = link->client](ServerAnswer result) {
            if (link && !link->dropped) {
                link->routesWorking = false;
                answer(link, result, !link->keepAlive);
                return;
            }
            countAnswering(holder, client, -1);
            if (result.body.size() > 1024 * 1024)
                scheduleTrim();
        });
}

void LocalHttpServer::noteUnsent(Link* link)
{
    const qint64 now = link->dropped ? 0 : link->socket->bytesToWrite();
    if (now == link->unsent)
        return;
    const qint64 change = now - link->unsent;
    m_unsent += change;
    m_holders[link->unsentHolder].unsent += change;
    m_clients[link->unsentClient].unsent += change;
    link->unsent = now;
    if (change < 0) {
        forgetIfEmpty(link->unsentHolder, link->unsentClient);
        schedulePump();
    }
}

void LocalHttpServer::forgetIfEmpty(const QString& holder, const QString& client)
{
    auto it = m_holders.find(holder);
    if (it != m_holders.end() && it->answering == 0 && it->unsent == 0 && it->largeBodies == 0)
        m_holders.erase(it);
    auto at = m_clients.find(client);
    if (at != m_clients.end() && at->answering == 0 && at->unsent == 0)
        m_clients.erase(at);
}

// Memory that answers and bodies held goes back to the system once they are freed
// (the allocator keeps it otherwise, above all that of the worker threads).
void LocalHttpServer::scheduleTrim()
{
#if defined(__GLIBC__)
    if (m_trimPosted)
        return;
    m_trimPosted = true;
    QTimer::singleShot(kTrimPauseMs, this, [this] {
        m_trimPosted = false;
        ::malloc_trim(0);
    });
#endif
}

void LocalHttpServer::answer(Link* link, const ServerAnswer& result, bool close)
{
    releaseBody(link);
    link->call = ServerCall {};
    if (link->answering) {
        link->answering = false;
        countAnswering(link->holder, link->client, -1);
    }
    // What the socket still sends is counted under this answer's holder and client from
    // now on.
    if (link->unsentHolder != link->holder || link->unsentClient != link->client) {
        if (link->unsent > 0) {
            m_holders[link->unsentHolder].unsent -= link->unsent;
            m_clients[link->unsentClient].unsent -= link->unsent;
            forgetIfEmpty(link->unsentHolder, link->unsentClient);
            m_holders[link->holder].unsent += link->unsent;
            m_clients[link->client].unsent += link->unsent;
        }
        link->unsentHolder = link->holder;
        link->unsentClient = link->client;
    }
    link->socket->write(headOf(result, close));
    if (!link->headOnly)
        link->socket->write(result.body);
    link->headOnly = false;
    link->progressMs = m_clock.elapsed();
    noteUnsent(link);
    if (result.body.size() > 1024 * 1024)
        scheduleTrim();
    if (close) {
        link->stage = Link::Stage::Closing;
        link->buffer.clear();
        link->timer.start(kLingerMs);
        // Handed to the system now: a connection whose last answer left is the first
        // to make room for a newcomer.
        link->socket->flush();
    } else {
        link->stage = Link::Stage::Head;
        link->timer.start(m_limits.idleTimeoutMs);
    }
    // A request that came behind this one is read once this answer is on its way.
    QMetaObject::invokeMethod(
        link,
        [this, link] {
            if (!link->dropped)
                readFrom(link);
        },
        Qt::QueuedConnection);
}

void LocalHttpServer::releaseBody(Link* link)
{
    m_bodyBytes -= link->reserved;
    if (link->largeBody) {
        m_largeBodyBytes -= link->reserved;
        --m_largeBodies;
        Holder& holder = m_holders[link->holder];
        holder.largeBodyBytes -= link->reserved;
        --holder.largeBodies;
        forgetIfEmpty(link->holder, QString());
    }
    if (link->reserved > 1024 * 1024)
        scheduleTrim();
    link->largeBody = false;
    link->reserved = 0;
}

void LocalHttpServer::drop(Link* link)
{
    if (link->dropped)
        return;
    link->dropped = true;
    releaseBody(link);
    link->timer.stop();
    link->bodyTicks.stop();
    if (link->answering && !link->routesWorking) {
        link->answering = false;
        countAnswering(link->holder, link->client, -1);
    }
    m_waiting.removeOne(link);
    const bool heldAnswers = link->unsent > 1024 * 1024;
    noteUnsent(link);
    schedulePump();
    if (heldAnswers)
        scheduleTrim();
    if (link->counted) {
        --m_links;
        m_served.removeOne(link);
        auto share = m_shares.find(link->address);
        if (--share->links == 0)
            m_shares.erase(share);
    } else
        --m_closing;
    link->socket->abort();
    link->deleteLater();
}
