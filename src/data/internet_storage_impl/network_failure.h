#pragma once

#include "domain/internet_storage/tarvik_repository.h"

#include <QNetworkReply>

// The kind of a reply that got no HTTP status: a transfer time-out (Qt cancels the
// request), a broken HTTP exchange, or else a connection failure.
NetworkError::Kind networkErrorKindOf(QNetworkReply::NetworkError error);

// The typed error of a reply that got no HTTP status, with the reply's own text.
NetworkError networkErrorOf(const QNetworkReply& reply);
