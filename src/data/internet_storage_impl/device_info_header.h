#pragma once

#include "ground/date_time_value.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <variant>

// One fact about this machine as the server's device header names it. A fact the
// platform does not have stays empty (monostate) and is sent as "null".
using DeviceFactValue = std::variant<std::monostate, qint64, QString, QByteArray, DateTimeValue>;
using DeviceFacts = QList<QPair<QString, DeviceFactValue>>;

// The facts of this Linux machine, in the header's key order. Names of the host and
// the user are not secret; facts Linux lacks (owner, product ids, …) stay empty.
// `deviceId` is the installation's own random id.
DeviceFacts readLinuxDeviceFacts(const QString& deviceId);

// The value of "x-DeviceInfo": every fact as text, "pushActions": "1" appended,
// compact JSON percent-encoded as a URI component.
QString encodeDeviceInfoHeader(const DeviceFacts& facts);
