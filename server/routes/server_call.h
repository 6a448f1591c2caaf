#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// One request as the routes see it: the method, the path below "/api/", the headers
// and the body, and the address it came from.
struct ServerCall {
    QByteArray method;
    QString path;
    QString query; // the text after "?", percent-encoded as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString peer; // the client's address ("127.0.0.1"); empty for a call made in process

    // The value of a header (names compare without case); empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // The token of an "Authorization: Bearer …" header; empty when there is none.
    QString bearerToken() const;
};

// One answer: the status, the body and its content type, and any further headers.
struct ServerAnswer {
    int status = 200;
    QByteArray body = "{}";
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers {};
};
