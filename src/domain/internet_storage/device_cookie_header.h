#pragma once

// The cookie of a device that signed in: the server gives it in this header of a
// successful password sign-in, and the device sends it back in the same header with its
// later sign-ins and password-recovery requests for that login. A device that shows it
// is counted by its own failed tries only, not by those of its address (which other
// clients on the same machine share), so guesses at other logins never keep the owner
// out. A server that knows nothing of it ignores the header. The cookie is a secret:
// it is kept in the credential store and never logged.
namespace DeviceCookieHeader {
inline constexpr char name[] = "x-DeviceCookie";
} // namespace DeviceCookieHeader
