/*
 * Builds the routes' JSON answers and turns unusable request bodies into refusals. RequestBody
 * parses the body once on construction, and its readers then look fields up in that object. A
 * failed check ends in refuse, which throws a RouteRefusal holding the finished answer, so a
 * reader that returns has a checked value.
 */
#include "route_answers.h"

#include "ground/outside_json.h"

namespace RouteAnswers {

ServerAnswer json(int status, const Json& body)
{
    return {status, QByteArray::fromStdString(body.dump()), "application/json"};
}

ServerAnswer refusal(int status, const QString& message)
{
    Json body = Json::object();
    body["message"] = message.toStdString();
    return json(status, body);
}

ServerAnswer recoveryRefusal(int status, const QString& message)
{
    Json body = Json::object();
    body["message"] = message.toStdString();
    body["errorText"] = message.toStdString();
    return json(status, body);
}

} // namespace RouteAnswers

RequestBody::RequestBody(const ServerCall& call, bool recoveryForm)
    : m_recoveryForm(recoveryForm)
{
    // The recovery flag is set before this point, so even a body that does not parse is refused in
    // the form the call's client reads.
    m_json = OutsideJson::tryParse(call.body);
    if (m_json.is_discarded() || !m_json.is_object())
        refuse(QStringLiteral("Тело запроса должно быть объектом JSON."), 400);
}

void RequestBody::refuse(const QString& message, int status) const
{
    throw RouteRefusal(
        m_recoveryForm ? RouteAnswers::recoveryRefusal(status, message) : RouteAnswers::refusal(status, message));
}

QString RequestBody::text(const char* key, int maxLength) const
{
    auto it = m_json.find(key);
    if (it == m_json.end() || !it->is_string())
        refuse(QStringLiteral("Поле «%1» должно быть текстом.").arg(QString::fromLatin1(key)));
    const QString value = QString::fromStdString(it->get<std::string>());
    // QString counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // takes two of maxLength.
    if (value.size() > maxLength)
        refuse(QStringLiteral("Поле «%1» длиннее %2 знаков.").arg(QString::fromLatin1(key)).arg(maxLength));
    return value;
}

QString RequestBody::filledText(const char* key, int maxLength) const
{
    const QString value = text(key, maxLength);
    // Trimming serves the test only: " a " is returned with its blanks, while "  " is refused.
    if (value.trimmed().isEmpty())
        refuse(QStringLiteral("Поле «%1» не заполнено.").arg(QString::fromLatin1(key)));
    return value;
}

bool RequestBody::flag(const char* key) const
{
    auto it = m_json.find(key);
    if (it == m_json.end() || !it->is_boolean())
        refuse(QStringLiteral("Поле «%1» должно быть true или false.").arg(QString::fromLatin1(key)));
    return it->get<bool>();
}

std::optional<qint64> RequestBody::optionalInteger(const char* key) const
{
    auto it = m_json.find(key);
    if (it == m_json.end() || it->is_null())
        return std::nullopt;
    // Absent and null both mean no value, but a number written as 5.0 is held as a float and is
    // refused.
    if (!it->is_number_integer())
        refuse(QStringLiteral("Поле «%1» должно быть целым числом.").arg(QString::fromLatin1(key)));
    return it->get<qint64>();
}
