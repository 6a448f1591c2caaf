#pragma once

#include "server_routes.h"

// Who calls: the account of the bearer token and the device of "x-DeviceInfo" (empty
// when the header names none).
struct Caller {
    qint64 userId = 0;
    QString deviceId;
};

// The caller of a call that needs an account; refuses (401) a call without a valid
// token. The device is recorded as one of the account's devices.
Caller callerOf(const ServerCall& call, ServerContext& context);

// The device a call names in "x-DeviceInfo" (empty when it names none).
QString deviceIdOf(const ServerCall& call);
