/*
 * Asks the server for a new token in place of a user's old one, identifying itself with a random
 * key kept in the credential store for that old token. submit() lets callers with the same token
 * share one run, runFlight passes the outcome to them through a promise, and doSubmit talks to the
 * server: first "user/restore" and, when that demands verification, "session-recovery". An empty
 * result means that no new token was obtained; a request that gets no HTTP answer ends in an
 * exception.
 */
#include "data/internet_storage_impl/mobile_session_recovery.h"

#include "data/internet_storage_impl/restore_upload.h"
#include "data/models/user_model.h"
#include "data/stores/credential_store.h"
#include "ground/outside_json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QRandomGenerator>
#include <QUrl>

#include <QCoroFuture>
#include <QCoroNetworkReply>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {
struct Reply {
    int status = 0;
    Json json; // discarded when the body is not JSON
};

// Draws 32 bytes from the operating system's random source and gives them as 64 hex characters,
// plain ASCII that can travel in a header unchanged.
QString randomKey()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

// A missing key and a value that is not a string both give empty text, so callers need only one
// check.
QString textOf(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}
} // namespace

MobileSessionRecovery::MobileSessionRecovery(QString apiRoot, CredentialStore& credentials)
    : m_apiRoot(std::move(apiRoot))
    , m_credentials(credentials)
{
}

MobileSessionRecovery::~MobileSessionRecovery() = default;

// The entry is found again only by computing the same name from the same token. With another
// prefix or digest, keys already stored would no longer be found.
QString MobileSessionRecovery::keyName(const QString& token)
{
    return QStringLiteral("recovery.v1.") + RestoreUpload::digest(token);
}

QString MobileSessionRecovery::proofName(const QString& token)
{
    return QStringLiteral("recovery.proof.") + RestoreUpload::digest(token);
}

// A short form of the key that doSubmit compares with the "reference" in the server's answers, to
// tell that an answer belongs to this key.
QString MobileSessionRecovery::reference(const QString& key)
{
    return RestoreUpload::digest(key).left(24);
}

// A missing or empty proof removes the stored one, so that doSubmit does not send an outdated
// proof for this token.
QCoro::Task<> MobileSessionRecovery::rememberProof(
    CredentialStore& credentials, QString token, std::optional<QString> proof)
{
    if (proof && !proof->isEmpty())
        co_await credentials.write(proofName(token), *proof);
    else
        co_await credentials.remove(proofName(token));
}

QCoro::Task<> MobileSessionRecovery::forget(CredentialStore& credentials, std::optional<QString> token)
{
    if (!token)
        co_return;
    co_await credentials.remove(keyName(*token));
    co_await credentials.remove(proofName(*token));
}

// Only reads: a token without a stored key gives nothing, and no key is made for it.
QCoro::Task<std::optional<QString>> MobileSessionRecovery::referenceFor(CredentialStore& credentials, QString token)
{
    std::optional<QString> key = co_await credentials.read(keyName(token));
    if (!key)
        co_return std::nullopt;
    std::optional<QString> result = reference(*key);
    co_return result;
}

QCoro::Task<std::optional<QString>> MobileSessionRecovery::submit(UserEntity cached)
{
    const QString token = cached.api_token;
    if (token.isEmpty())
        co_return std::nullopt;
    auto found = m_inFlight.find(token);
    QFuture<std::optional<QString>> future;
    if (found != m_inFlight.end()) {
        // Joins the run already under way for this token; the `cached` user of this later call is
        // not sent.
        future = found->second;
    } else {
        auto promise = std::make_shared<QPromise<std::optional<QString>>>();
        promise->start();
        future = promise->future();
        // Entered before runFlight starts, because the coroutine runs at once and erases the entry
        // when it ends; added afterwards, a finished run could stay in the map. The returned task
        // is not awaited, as the outcome comes through the promise.
        m_inFlight[token] = future;
        runFlight(cached, token, promise);
    }
    co_await future;
    std::optional<QString> result = future.result(); // rethrows the chain's failure
    co_return result;
}

QCoro::Task<> MobileSessionRecovery::runFlight(
    UserEntity cached, QString token, std::shared_ptr<QPromise<std::optional<QString>>> promise)
{
    try {
        std::optional<QString> result = co_await doSubmit(cached, token);
        promise->addResult(result);
    } catch (...) {
        // Nobody awaits this task, so a failure can reach the waiting callers only through the
        // promise.
        promise->setException(std::current_exception());
    }
    // Erased before finish() wakes the waiters, so one that submits again starts a new run instead
    // of getting this result once more.
    m_inFlight.erase(token);
    promise->finish();
}

QCoro::Task<std::optional<QString>> MobileSessionRecovery::doSubmit(UserEntity cached, QString token)
{
    std::optional<QString> key = co_await m_credentials.read(keyName(token));
    if (!key) {
        const QString made = randomKey();
        co_await m_credentials.write(keyName(token), made);
        // Read back before anything is sent: later attempts and referenceFor depend on the stored
        // key, so a key that the store does not return unchanged is not used.
        key = co_await m_credentials.read(keyName(token));
        if (key != made)
            co_return std::nullopt; // the store did not keep it
    }
    const QString ownReference = reference(*key);

    Json body = cached.deMap().toJson();
    // The token travels in the Authorization header, so it is taken out of the body.
    body.erase("api_token");
    std::optional<QString> proof = co_await m_credentials.read(proofName(token));
    if (proof)
        body["recovery_proof"] = proof->toStdString();
    const QByteArray payload = QByteArray::fromStdString(body.dump());

    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    // Both requests carry the same token, key and body; only the path and the time limit differ.
    // The path is appended as it is, so the root has to end with a slash.
    auto post = [&](const QString& path, int timeoutMs) -> QNetworkReply* {
        QNetworkRequest request(QUrl(m_apiRoot + path));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setRawHeader("X-Tarvik-Recovery-Key", key->toUtf8());
        request.setRawHeader("Platform", "windows");
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("Accept", "application/json");
        request.setTransferTimeout(timeoutMs);
        return m_network->post(request, payload);
    };
    auto read = [](QNetworkReply* reply) {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status means that no HTTP answer arrived, for instance after a timeout. An error
        // status such as 409 is an answer and is returned for the caller to judge.
        if (!status.isValid())
            throw std::runtime_error(reply->errorString().toStdString());
        Reply answer;
        answer.status = status.toInt();
        answer.json = OutsideJson::tryParse(reply->readAll());
        return answer;
    };

    QNetworkReply* restoreReply = post(QStringLiteral("user/restore"), kRestoreTimeoutMs);
    co_await qCoro(restoreReply).waitForFinished();
    const Reply restore = read(restoreReply);
    if (restore.status != 200 && restore.status != 409)
        co_return std::nullopt;
    if (restore.json.is_discarded() || !restore.json.is_object())
        co_return std::nullopt;
    if (restore.status == 200) {
        // Here the reference may be absent, but one that is present has to match. The
        // session-recovery answer below must contain it, since a missing one reads as empty text
        // and fails the comparison.
        if (restore.json.contains("reference") && textOf(restore.json, "reference") != ownReference)
            co_return std::nullopt;
        const QString newToken = textOf(restore.json, "api_token");
        if (newToken.isEmpty())
            co_return std::nullopt;
        std::optional<QString> result = newToken;
        co_return result;
    }
    // A 409 leads on to the second request only with this code; any other conflict ends without a
    // token.
    if (textOf(restore.json, "code") != QLatin1String("restore_verification_required"))
        co_return std::nullopt;

    QNetworkReply* recoveryReply = post(QStringLiteral("session-recovery"), kRecoveryTimeoutMs);
    co_await qCoro(recoveryReply).waitForFinished();
    const Reply recovery = read(recoveryReply);
    if ((recovery.status != 200 && recovery.status != 202) || recovery.json.is_discarded()
        || !recovery.json.is_object())
        co_return std::nullopt;
    if (textOf(recovery.json, "reference") != ownReference)
        co_return std::nullopt;
    const QString newToken = textOf(recovery.json, "api_token");
    // A 202 passes the checks above but gives no token: only 200 with status "approved" and a
    // non-empty "api_token" does. The stored key is left in place either way, so a later submit
    // for the same token sends the same key and reference.
    if (recovery.status == 200 && textOf(recovery.json, "status") == QLatin1String("approved") && !newToken.isEmpty()) {
        std::optional<QString> result = newToken;
        co_return result;
    }
    co_return std::nullopt;
}
