#pragma once

// The cookie of a device at a login: the server gives it in this header of a successful
// password sign-in, of a registration and its confirmation, of a password-recovery code
// request and of a successful recovery; the device sends it back in the same header with
// its later sign-ins, confirmation, code requests and recoveries for that login. A
// device that shows it is counted by its own failed tries only, not by those of its
// address (which other clients on the same machine share), so guesses at other logins
// never keep the owner out; a recovery code is spent only by the wrong tries of the
// client it was sent for. A password change leaves only the changing device's cookie
// counting. A server that knows nothing of it ignores the header. The cookie is a
// secret: it is kept in the credential store and never logged.
namespace DeviceCookieHeader {
inline constexpr char name[] = "x-DeviceCookie";
} // namespace DeviceCookieHeader
