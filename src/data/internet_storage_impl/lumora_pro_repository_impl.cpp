/*
 * Posts an estimate as JSON to one of two paths and turns the answer into a draft that holds a
 * link. Both public calls go through post(), which checks the configuration, sends through
 * ServerExchange and hands the body to parseDraft on status 200 or 201, otherwise to errorMessage.
 * LumoraProNetworkException stands for a failed exchange or an unreadable answer;
 * LumoraProApiException for a client that is not configured, a refusal or an answer without a
 * usable link, with empty text when there is no message to pass on.
 */
#include "data/internet_storage_impl/lumora_pro_repository_impl.h"

#include "domain/internet_storage/tarvik_repository.h"

#include <QStringDecoder>
#include <QUrl>
#include <QUuid>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kDetailsLength = 500;
const char kContinueUrl[] = "continue_url";
const char kSelectMeasurementUrl[] = "select_measurement_url";

// The body as UTF-8 text; a body that is not valid UTF-8 is an unreadable answer.
QString decoded(const QByteArray& body)
{
    // Stateless makes a sequence cut off at the end of the body an error instead of input kept for
    // a next call. The decoding itself runs on the conversion to QString, so hasError() means
    // something only after that line.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(body);
    if (decoder.hasError())
        throw LumoraProNetworkException("the answer is not UTF-8 text");
    return text;
}

// A JSON value as text: a string as it is, null as nothing, anything else as JSON.
QString lumoraTextOf(const Json& value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// Flattens error details into lines, calling itself for the entries of an object. {"phone":
// ["bad", "short"], "name": null} becomes "phone: bad", a line break and "short"; the null entry
// gives empty text and is dropped with its key.
QString detailsText(const Json& value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return lumoraTextOf(value).trimmed();
    if (value.is_array()) {
        QStringList lines;
        // Elements are not flattened further: an object inside an array appears as its JSON text.
        for (const Json& element : value)
            lines << lumoraTextOf(element);
        return lines.join(QLatin1Char('\n')).trimmed();
    }
    if (value.is_object()) {
        QStringList lines;
        for (const auto& [key, entry] : value.items()) {
            const QString text = detailsText(entry);
            if (!text.isEmpty())
                lines << QString::fromStdString(key) + QStringLiteral(": ") + text;
        }
        // The cut applies at each object level, so a nested object is already at most 500
        // characters before its key is put in front and the outer text is cut again. Strings and
        // arrays outside an object keep their full length.
        return lines.join(QLatin1Char('\n')).left(kDetailsLength);
    }
    return lumoraTextOf(value).trimmed();
}

} // namespace

LumoraProRepositoryImpl::LumoraProRepositoryImpl(const QString& baseUrl, QString token, int timeoutMs)
    : m_baseUrl(baseUrl)
    , m_exchange(baseUrl, ServerExchange::Root::asGiven)
    , m_token(std::move(token))
    , m_timeoutMs(timeoutMs)
{
}

bool LumoraProRepositoryImpl::isConfigured() const
{
    if (m_token.trimmed().isEmpty())
        return false;
    // StrictMode reports a malformed address as invalid instead of repairing it.
    const QUrl base(m_baseUrl, QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty())
        return false;
    const QString scheme = base.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    // QUrl::host() gives an IPv6 address without its brackets, so an address written with [::1]
    // matches "::1" here.
    const QString host = base.host().toLower();
    return scheme == QLatin1String("http")
        && (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1"));
}

QCoro::Task<LumoraProDraft> LumoraProRepositoryImpl::createPartnerProjectDraft(nlohmann::ordered_json estimate)
{
    return post(QString::fromLatin1(kPartnerProjectPath), std::move(estimate), QString::fromLatin1(kContinueUrl));
}

QCoro::Task<LumoraProDraft> LumoraProRepositoryImpl::createMeasurementResultDraft(nlohmann::ordered_json estimate)
{
    return post(
        QString::fromLatin1(kMeasurementResultPath), std::move(estimate), QString::fromLatin1(kSelectMeasurementUrl));
}

QCoro::Task<LumoraProDraft> LumoraProRepositoryImpl::post(
    QString path, nlohmann::ordered_json estimate, QString linkKey)
{
    // Checked before the request is built, so the token is not put into a header for an address
    // that does not qualify.
    if (!isConfigured())
        throw LumoraProApiException(QString());
    Json body = Json::object();
    body["estimate"] = std::move(estimate);
    ServerExchange::Request request;
    request.method = "POST";
    request.path = std::move(path);
    // The idempotency key is made anew for each call, so posting the same estimate twice sends two
    // different keys.
    request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json; charset=UTF-8"},
        {"Authorization", "Bearer " + m_token.toUtf8()},
        {"Idempotency-Key", QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1()}};
    request.body = QByteArray::fromStdString(body.dump());
    request.totalTimeoutMs = m_timeoutMs;
    ServerExchange::Answer answer;
    try {
        answer = co_await m_exchange.send(std::move(request));
    } catch (const NetworkError& error) {
        throw LumoraProNetworkException(error.what());
    }
    if (answer.status == 200 || answer.status == 201)
        co_return parseDraft(answer.body, linkKey);
    QString message = errorMessage(answer.body);
    // A peer that echoes the token does not get it shown.
    message.replace(m_token.trimmed(), QStringLiteral("***"));
    throw LumoraProApiException(message);
}

LumoraProDraft LumoraProRepositoryImpl::parseDraft(const QByteArray& body, const QString& linkKey)
{
    const QString text = decoded(body);
    Json json;
    try {
        json = Json::parse(text.toStdString());
    } catch (const Json::exception&) {
        throw LumoraProNetworkException("the answer is not JSON");
    }
    if (!json.is_object())
        throw LumoraProApiException(QString());
    QString link;
    // The key asked for comes first, then both known keys as a fallback. With `linkKey`
    // "select_measurement_url" and a body that holds only "continue_url", the latter's value is
    // used; a null or blank value also moves on to the next key.
    for (const QString& key :
        {linkKey, QString::fromLatin1(kContinueUrl), QString::fromLatin1(kSelectMeasurementUrl)}) {
        const auto found = json.find(key.toStdString());
        if (found == json.end())
            continue;
        const QString value = lumoraTextOf(*found).trimmed();
        if (!value.isEmpty()) {
            link = value;
            break;
        }
    }
    // A relative link such as "drafts/5" has no scheme and is refused, as is any scheme but http
    // and https. The draft gets QUrl's own text of the link, which can differ in form from the one
    // received, for example with the scheme in lower case.
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (link.isEmpty() || !url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw LumoraProApiException(QString());
    return LumoraProDraft {url.toString()};
}

// {"error": {"message": "Bad", "details": {"area": "missing"}}} gives "Bad", a line break and
// "area: missing"; with only one of the two present, that one stands alone. A body that is not
// JSON gives empty text, but one that is not UTF-8 throws LumoraProNetworkException from
// decoded().
QString LumoraProRepositoryImpl::errorMessage(const QByteArray& body)
{
    const QString text = decoded(body);
    Json json;
    try {
        json = Json::parse(text.toStdString());
    } catch (const Json::exception&) {
        return QString();
    }
    if (!json.is_object())
        return QString();
    const auto error = json.find("error");
    if (error == json.end() || !error->is_object())
        return QString();
    const auto messageValue = error->find("message");
    const QString message = messageValue == error->end() ? QString() : lumoraTextOf(*messageValue).trimmed();
    const auto detailsValue = error->find("details");
    const QString details = detailsValue == error->end() ? QString() : detailsText(*detailsValue);
    if (!message.isEmpty() && !details.isEmpty())
        return message + QLatin1Char('\n') + details;
    return message.isEmpty() ? details : message;
}
