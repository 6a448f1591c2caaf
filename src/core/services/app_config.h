#pragma once

#include <QString>

// The addresses and keys the program is built with (CMake cache variables of the
// same names), each overridable at run time by an environment variable named like
// the setting (TARVIK_SERVER_URL, …), so that tests and a self-hosted server can
// point the program elsewhere. Clients take the address in their constructor;
// start-up reads it here once and hands it over.
// The video services a push message's video view plays (hosts lower-case).
struct VideoServices {
    QString youtubeShortHost; // TARVIK_VIDEO_YOUTUBE_SHORT_HOST
    QString youtubeHost; // TARVIK_VIDEO_YOUTUBE_HOST
    QString youtubeMobileHost; // TARVIK_VIDEO_YOUTUBE_MOBILE_HOST
    QString youtubeEmbedUrl; // TARVIK_VIDEO_YOUTUBE_EMBED_URL
    QString rutubeUrl; // TARVIK_VIDEO_RUTUBE_URL
    QString vkUrl; // TARVIK_VIDEO_VK_URL
    QString okUrl; // TARVIK_VIDEO_OK_URL
};

class AppConfig {
public:
    static QString serverUrl(); // TARVIK_SERVER_URL
    static QString retailerUrl(); // TARVIK_RETAILER_URL (the commerce API, ends in "/occ/v2/kb/")
    static QString retailerCatalogUrl(); // TARVIK_RETAILER_CATALOG_URL (the catalogue API, the same path)
    static QString retailerSiteUrl(); // TARVIK_RETAILER_SITE_URL (the web site's origin)
    static QString retailerCdnUrl(); // TARVIK_RETAILER_CDN_URL
    static QString partnerUrl(); // TARVIK_PARTNER_URL
    static QString partnerToken(); // TARVIK_PARTNER_TOKEN (empty by default; never logged)
    static QString updateFeedUrl(); // TARVIK_UPDATE_FEED_URL
    static QString analyticsUrl(); // TARVIK_ANALYTICS_URL (empty: events go to the log only)
    static QString analyticsKey(); // TARVIK_ANALYTICS_KEY (never logged)
    // The host whose name lookup tells the sync engine that the network is reachable
    // (TARVIK_PROBE_HOST; empty: the server's host), and how long the lookup may take
    // (TARVIK_PROBE_TIMEOUT_MS, 10 s by default).
    static QString probeHost();
    static int probeTimeoutMs();
    static QString mobileAppId(); // application id of the former mobile build
    static QString version(); // the program's version, "0.1.0"

    // Links of the about and support screens (empty by default: nothing opens).
    static QString knowledgeBaseUrl(); // TARVIK_KNOWLEDGE_BASE_URL
    static QString channelUrl(); // TARVIK_CHANNEL_URL
    static QString communityChatUrl(); // TARVIK_COMMUNITY_CHAT_URL
    static QString instagramUrl(); // TARVIK_INSTAGRAM_URL
    static QString youtubeUrl(); // TARVIK_YOUTUBE_URL
    static QString maxSupportUrl(); // TARVIK_MAX_SUPPORT_URL
    static QString whatsappSupportUrl(); // TARVIK_WHATSAPP_SUPPORT_URL
    // The terms of service shown from the registration screen (empty: nothing opens).
    static QString agreementUrl(); // TARVIK_AGREEMENT_URL
    static VideoServices videoServices();
    // A picture file drawn behind the about cards (empty: the cards draw their own).
    static QString aboutCardPicture(); // TARVIK_ABOUT_CARD_PICTURE
    // The folder of the speech recogniser's language models, one folder per language
    // ("en-us"); by default where Debian's model packages put them.
    static QString speechModelDir(); // TARVIK_SPEECH_MODEL_DIR

    // The environment variable when it is set (even to an empty text), else the default.
    static QString value(const char* environmentName, const char* builtDefault);
};
