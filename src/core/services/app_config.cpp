/*
 * Looks up the program's settings, taking an environment variable first and the value built in
 * second. Most getters only pass a variable name and its default to value(); a few work on the
 * result, as with the probe host, the probe timeout and the video hosts. Nothing is cached, so
 * each call reads the environment again and a caller that needs a stable value must keep its own
 * copy.
 */
#include "core/services/app_config.h"

#include "build_config.h"

#include <QUrl>
#include <QtGlobal>

QString AppConfig::value(const char* environmentName, const char* builtDefault)
{
    // Tests whether the variable is set, not whether it has text, so setting it to nothing blanks
    // a setting whose default is not empty.
    if (qEnvironmentVariableIsSet(environmentName))
        return qEnvironmentVariable(environmentName);
    return QString::fromUtf8(builtDefault);
}

QString AppConfig::serverUrl()
{
    return value("TARVIK_SERVER_URL", TARVIK_SERVER_URL_DEFAULT);
}
QString AppConfig::retailerUrl()
{
    return value("TARVIK_RETAILER_URL", TARVIK_RETAILER_URL_DEFAULT);
}
QString AppConfig::retailerCatalogUrl()
{
    return value("TARVIK_RETAILER_CATALOG_URL", TARVIK_RETAILER_CATALOG_URL_DEFAULT);
}
QString AppConfig::retailerSiteUrl()
{
    return value("TARVIK_RETAILER_SITE_URL", TARVIK_RETAILER_SITE_URL_DEFAULT);
}
QString AppConfig::retailerCdnUrl()
{
    return value("TARVIK_RETAILER_CDN_URL", TARVIK_RETAILER_CDN_URL_DEFAULT);
}
QString AppConfig::partnerUrl()
{
    return value("TARVIK_PARTNER_URL", TARVIK_PARTNER_URL_DEFAULT);
}

QString AppConfig::partnerToken()
{
    return value("TARVIK_PARTNER_TOKEN", TARVIK_PARTNER_TOKEN_DEFAULT);
}
QString AppConfig::updateFeedUrl()
{
    return value("TARVIK_UPDATE_FEED_URL", TARVIK_UPDATE_FEED_URL_DEFAULT);
}
QString AppConfig::analyticsUrl()
{
    return value("TARVIK_ANALYTICS_URL", TARVIK_ANALYTICS_URL_DEFAULT);
}
QString AppConfig::analyticsKey()
{
    return value("TARVIK_ANALYTICS_KEY", TARVIK_ANALYTICS_KEY_DEFAULT);
}
QString AppConfig::probeHost()
{
    const QString host = value("TARVIK_PROBE_HOST", TARVIK_PROBE_HOST_DEFAULT);
    // An empty probe host falls back to the host part of the server address, without scheme, port
    // or path. A server address written without a scheme has no host part, and the result is then
    // empty.
    if (!host.isEmpty())
        return host;
    return QUrl(serverUrl()).host();
}
int AppConfig::probeTimeoutMs()
{
    bool ok = false;
    // The whole text must be a number that fits an int: "5000" gives 5000, while "5s", "0", "-1"
    // and an empty text all give 10000.
    const int timeout = value("TARVIK_PROBE_TIMEOUT_MS", TARVIK_PROBE_TIMEOUT_MS_DEFAULT).toInt(&ok);
    return ok && timeout > 0 ? timeout : 10000;
}
QString AppConfig::mobileAppId()
{
    // Does not go through value(), so the environment cannot change it; the same holds for
    // version().
    return QString::fromUtf8(TARVIK_MOBILE_APP_ID);
}
QString AppConfig::version()
{
    return QString::fromUtf8(TARVIK_VERSION);
}
QString AppConfig::knowledgeBaseUrl()
{
    return value("TARVIK_KNOWLEDGE_BASE_URL", TARVIK_KNOWLEDGE_BASE_URL_DEFAULT);
}
QString AppConfig::channelUrl()
{
    return value("TARVIK_CHANNEL_URL", TARVIK_CHANNEL_URL_DEFAULT);
}
QString AppConfig::communityChatUrl()
{
    return value("TARVIK_COMMUNITY_CHAT_URL", TARVIK_COMMUNITY_CHAT_URL_DEFAULT);
}
QString AppConfig::instagramUrl()
{
    return value("TARVIK_INSTAGRAM_URL", TARVIK_INSTAGRAM_URL_DEFAULT);
}
QString AppConfig::youtubeUrl()
{
    return value("TARVIK_YOUTUBE_URL", TARVIK_YOUTUBE_URL_DEFAULT);
}
QString AppConfig::maxSupportUrl()
{
    return value("TARVIK_MAX_SUPPORT_URL", TARVIK_MAX_SUPPORT_URL_DEFAULT);
}
QString AppConfig::whatsappSupportUrl()
{
    return value("TARVIK_WHATSAPP_SUPPORT_URL", TARVIK_WHATSAPP_SUPPORT_URL_DEFAULT);
}
QString AppConfig::agreementUrl()
{
    return value("TARVIK_AGREEMENT_URL", TARVIK_AGREEMENT_URL_DEFAULT);
}
QString AppConfig::aboutCardPicture()
{
    return value("TARVIK_ABOUT_CARD_PICTURE", TARVIK_ABOUT_CARD_PICTURE_DEFAULT);
}

VideoServices AppConfig::videoServices()
{
    // Host names do not depend on case, so they are lowered here to allow plain comparison with
    // hosts in lower case. The addresses further down keep their case, since paths can depend on
    // it.
    VideoServices services;
    services.youtubeShortHost
        = value("TARVIK_VIDEO_YOUTUBE_SHORT_HOST", TARVIK_VIDEO_YOUTUBE_SHORT_HOST_DEFAULT).toLower();
    services.youtubeHost = value("TARVIK_VIDEO_YOUTUBE_HOST", TARVIK_VIDEO_YOUTUBE_HOST_DEFAULT).toLower();
    services.youtubeMobileHost
        = value("TARVIK_VIDEO_YOUTUBE_MOBILE_HOST", TARVIK_VIDEO_YOUTUBE_MOBILE_HOST_DEFAULT).toLower();
    services.youtubeEmbedUrl = value("TARVIK_VIDEO_YOUTUBE_EMBED_URL", TARVIK_VIDEO_YOUTUBE_EMBED_URL_DEFAULT);
    services.rutubeUrl = value("TARVIK_VIDEO_RUTUBE_URL", TARVIK_VIDEO_RUTUBE_URL_DEFAULT);
    services.vkUrl = value("TARVIK_VIDEO_VK_URL", TARVIK_VIDEO_VK_URL_DEFAULT);
    services.okUrl = value("TARVIK_VIDEO_OK_URL", TARVIK_VIDEO_OK_URL_DEFAULT);
    return services;
}
QString AppConfig::speechModelDir()
{
    return value("TARVIK_SPEECH_MODEL_DIR", TARVIK_SPEECH_MODEL_DIR_DEFAULT);
}
