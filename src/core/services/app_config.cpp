#include "core/services/app_config.h"

#include "build_config.h"

#include <QtGlobal>

QString AppConfig::value(const char* environmentName, const char* builtDefault)
{
    if (qEnvironmentVariableIsSet(environmentName))
        return qEnvironmentVariable(environmentName);
    return QString::fromUtf8(builtDefault);
}

QString AppConfig::serverUrl() { return value("TARVIK_SERVER_URL", TARVIK_SERVER_URL_DEFAULT); }
QString AppConfig::retailerUrl() { return value("TARVIK_RETAILER_URL", TARVIK_RETAILER_URL_DEFAULT); }
QString AppConfig::retailerCdnUrl() { return value("TARVIK_RETAILER_CDN_URL", TARVIK_RETAILER_CDN_URL_DEFAULT); }
QString AppConfig::partnerUrl() { return value("TARVIK_PARTNER_URL", TARVIK_PARTNER_URL_DEFAULT); }
QString AppConfig::updateFeedUrl() { return value("TARVIK_UPDATE_FEED_URL", TARVIK_UPDATE_FEED_URL_DEFAULT); }
QString AppConfig::analyticsUrl() { return value("TARVIK_ANALYTICS_URL", TARVIK_ANALYTICS_URL_DEFAULT); }
QString AppConfig::analyticsKey() { return value("TARVIK_ANALYTICS_KEY", TARVIK_ANALYTICS_KEY_DEFAULT); }
QString AppConfig::mobileAppId() { return QString::fromUtf8(TARVIK_MOBILE_APP_ID); }
QString AppConfig::version() { return QString::fromUtf8(TARVIK_VERSION); }
