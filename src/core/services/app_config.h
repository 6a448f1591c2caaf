#pragma once

#include <QString>

// The addresses and keys the program is built with (CMake cache variables of the
// same names), each overridable at run time by an environment variable named like
// the setting (TARVIK_SERVER_URL, …), so that tests and a self-hosted server can
// point the program elsewhere. Clients take the address in their constructor;
// start-up reads it here once and hands it over.
class AppConfig {
public:
    static QString serverUrl();       // TARVIK_SERVER_URL
    static QString retailerUrl();     // TARVIK_RETAILER_URL
    static QString retailerCdnUrl();  // TARVIK_RETAILER_CDN_URL
    static QString partnerUrl();      // TARVIK_PARTNER_URL
    static QString updateFeedUrl();   // TARVIK_UPDATE_FEED_URL
    static QString analyticsUrl();    // TARVIK_ANALYTICS_URL (empty: events go to the log only)
    static QString analyticsKey();    // TARVIK_ANALYTICS_KEY (never logged)
    static QString mobileAppId();     // application id of the former mobile build
    static QString version();         // the program's version, "0.1.0"

    // The environment variable when it is set (even to an empty text), else the default.
    static QString value(const char* environmentName, const char* builtDefault);
};
