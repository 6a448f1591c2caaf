/*
 * Sorts Qt's reply errors into time-out, protocol or socket failures, and pairs that kind with the
 * reply's own error text for replies that ended without an HTTP status.
 */
#include "data/internet_storage_impl/network_failure.h"

NetworkError::Kind networkErrorKindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError: // what setTransferTimeout reports
    case QNetworkReply::TimeoutError:
        return NetworkError::Kind::timeOut;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::UnknownServerError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::OperationNotImplementedError:
        return NetworkError::Kind::protocol;
    // Refused connections, unknown hosts and TLS failures land here, as does every code not listed
    // above.
    default:
        return NetworkError::Kind::socket;
    }
}

NetworkError networkErrorOf(const QNetworkReply& reply)
{
    return NetworkError(reply.errorString(), networkErrorKindOf(reply.error()));
}
