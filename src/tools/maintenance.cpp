/*
 * Turns the page's preferences into text lines, writes those lines to a file, turns local file
 * names into addresses and saves snapshots as bitmaps. The preference dump reads the page's
 * profile, its settings and the application-wide proxy. It names enum values either through Qt's
 * meta-object data or through the local tables of value and name pairs. A value missing from a
 * table falls back to its number. writePreferencesFile takes the lines that preferenceLines
 * returns, and the lines are built without touching the disk.
 */
#include "maintenance.h"

#include <QImage>
#include <QImageWriter>
#include <QMetaEnum>
#include <QNetworkProxy>
#include <QSaveFile>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

// Pairs an enum value with the lowercase name written into the dump. The value is stored as int,
// so one table type serves every enum.
struct Named
{
    int value;
    const char *name;
};

// QWebEngineSettings' enums carry no meta-data: their names are listed here.
constexpr Named webAttributes[] = {
        {QWebEngineSettings::AutoLoadImages, "auto_load_images"},
        {QWebEngineSettings::JavascriptEnabled, "javascript_enabled"},
        {QWebEngineSettings::JavascriptCanOpenWindows, "javascript_can_open_windows"},
        {QWebEngineSettings::JavascriptCanAccessClipboard, "javascript_can_access_clipboard"},
        {QWebEngineSettings::LinksIncludedInFocusChain, "links_included_in_focus_chain"},
        {QWebEngineSettings::LocalStorageEnabled, "local_storage_enabled"},
        {QWebEngineSettings::LocalContentCanAccessRemoteUrls,
         "local_content_can_access_remote_urls"},
        {QWebEngineSettings::XSSAuditingEnabled, "xss_auditing_enabled"},
        {QWebEngineSettings::SpatialNavigationEnabled, "spatial_navigation_enabled"},
        {QWebEngineSettings::LocalContentCanAccessFileUrls, "local_content_can_access_file_urls"},
        {QWebEngineSettings::HyperlinkAuditingEnabled, "hyperlink_auditing_enabled"},
        {QWebEngineSettings::ScrollAnimatorEnabled, "scroll_animator_enabled"},
        {QWebEngineSettings::ErrorPageEnabled, "error_page_enabled"},
        {QWebEngineSettings::PluginsEnabled, "plugins_enabled"},
        {QWebEngineSettings::FullScreenSupportEnabled, "full_screen_support_enabled"},
        {QWebEngineSettings::ScreenCaptureEnabled, "screen_capture_enabled"},
        {QWebEngineSettings::WebGLEnabled, "webgl_enabled"},
        {QWebEngineSettings::Accelerated2dCanvasEnabled, "accelerated_2d_canvas_enabled"},
        {QWebEngineSettings::AutoLoadIconsForPage, "auto_load_icons_for_page"},
        {QWebEngineSettings::TouchIconsEnabled, "touch_icons_enabled"},
        {QWebEngineSettings::FocusOnNavigationEnabled, "focus_on_navigation_enabled"},
        {QWebEngineSettings::PrintElementBackgrounds, "print_element_backgrounds"},
        {QWebEngineSettings::AllowRunningInsecureContent, "allow_running_insecure_content"},
        {QWebEngineSettings::AllowGeolocationOnInsecureOrigins,
         "allow_geolocation_on_insecure_origins"},
        {QWebEngineSettings::AllowWindowActivationFromJavaScript,
         "allow_window_activation_from_javascript"},
        {QWebEngineSettings::ShowScrollBars, "show_scroll_bars"},
        {QWebEngineSettings::PlaybackRequiresUserGesture, "playback_requires_user_gesture"},
        {QWebEngineSettings::WebRTCPublicInterfacesOnly, "webrtc_public_interfaces_only"},
        {QWebEngineSettings::JavascriptCanPaste, "javascript_can_paste"},
        {QWebEngineSettings::DnsPrefetchEnabled, "dns_prefetch_enabled"},
        {QWebEngineSettings::PdfViewerEnabled, "pdf_viewer_enabled"},
        {QWebEngineSettings::NavigateOnDropEnabled, "navigate_on_drop_enabled"},
};

// Font family keys, printed in this order under "settings.font_family.".
constexpr Named fontFamilies[] = {
        {QWebEngineSettings::StandardFont, "standard"},
        {QWebEngineSettings::FixedFont, "fixed"},
        {QWebEngineSettings::SerifFont, "serif"},
        {QWebEngineSettings::SansSerifFont, "sans_serif"},
        {QWebEngineSettings::CursiveFont, "cursive"},
        {QWebEngineSettings::FantasyFont, "fantasy"},
        {QWebEngineSettings::PictographFont, "pictograph"},
};

// Font size keys; each value is printed as the number the settings hold for that size.
constexpr Named fontSizes[] = {
        {QWebEngineSettings::MinimumFontSize, "minimum"},
        {QWebEngineSettings::MinimumLogicalFontSize, "minimum_logical"},
        {QWebEngineSettings::DefaultFontSize, "default"},
        {QWebEngineSettings::DefaultFixedFontSize, "default_fixed"},
};

// Names for the unknown URL scheme policy; nameOf looks the current policy up here.
constexpr Named unknownUrlSchemePolicies[] = {
        {QWebEngineSettings::DisallowUnknownUrlSchemes, "disallow"},
        {QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction,
         "allow_from_user_interaction"},
        {QWebEngineSettings::AllowAllUnknownUrlSchemes, "allow_all"},
};

// Names for QNetworkProxy's types, used only for proxy.type; an unlisted type prints as its
// number.
constexpr Named proxyTypes[] = {
        {QNetworkProxy::DefaultProxy, "default"},
        {QNetworkProxy::Socks5Proxy, "socks5"},
        {QNetworkProxy::NoProxy, "none"},
        {QNetworkProxy::HttpProxy, "http"},
        {QNetworkProxy::HttpCachingProxy, "http_caching"},
        {QNetworkProxy::FtpCachingProxy, "ftp_caching"},
};

// Searches the table in order, and the first matching entry wins. A value absent from the table
// comes back as its decimal number: 7 in a table without 7 gives "7". An unlisted value still
// appears in the dump, never as an empty field.
template<std::size_t N>
QString nameOf(const Named (&names)[N], int value)
{
    for (const Named &entry : names) {
        if (entry.value == value)
            return QLatin1String(entry.name);
    }
    return QString::number(value);
}

// Booleans are written as the words true and false, not as 1 and 0.
QString text(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Works only for enums registered with the meta-object system. valueToKey gives the enumerator's
// identifier, or null for a value with no enumerator, which becomes an empty string here.
template<typename Enum>
QString enumKey(Enum value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(int(value)));
}

} // namespace

// fromLocalFile never parses the name as a URL. FullyEncoded then writes "#" as %23 and "%" as
// %25, so neither is read back as a fragment or an escape.
QString localFileAddress(const QString &fileName)
{
    return QUrl::fromLocalFile(fileName).toString(QUrl::FullyEncoded);
}

// The order of lines is fixed: profile keys, then each settings table in its own order, then the
// zoom factor, then the proxy.
QStringList preferenceLines(const QWebEnginePage &page)
{
    QStringList lines;
    // Captures the list by reference; each call appends one "key : value" line in call order.
    const auto add = [&lines](const QString &key, const QString &value) {
        lines.append(key + QLatin1String(" : ") + value);
    };
    const QWebEngineProfile *profile = page.profile();
    add(QStringLiteral("profile.storage_name"), profile->storageName());
    add(QStringLiteral("profile.off_the_record"), text(profile->isOffTheRecord()));
    add(QStringLiteral("profile.persistent_storage_path"), profile->persistentStoragePath());
    add(QStringLiteral("profile.cache_path"), profile->cachePath());
    // The two profile enums go through enumKey and its meta-object lookup; the settings enums
    // below have no such data and use the tables instead.
    add(QStringLiteral("profile.http_cache_type"), enumKey(profile->httpCacheType()));
    add(QStringLiteral("profile.http_cache_maximum_size"),
        QString::number(profile->httpCacheMaximumSize()));
    add(QStringLiteral("profile.persistent_cookies_policy"),
        enumKey(profile->persistentCookiesPolicy()));
    add(QStringLiteral("profile.http_user_agent"), profile->httpUserAgent());
    add(QStringLiteral("profile.http_accept_language"), profile->httpAcceptLanguage());
    add(QStringLiteral("profile.spell_check_enabled"), text(profile->isSpellCheckEnabled()));
    // Languages are joined by commas: en-US and de-DE give "en-US,de-DE", and an empty list gives
    // an empty value.
    add(QStringLiteral("profile.spell_check_languages"), profile->spellCheckLanguages().join(u','));
    add(QStringLiteral("profile.download_path"), profile->downloadPath());

    const QWebEngineSettings *settings = page.settings();
    // Each attribute becomes "settings.<name> : true" or "false". The stored int is cast back to
    // WebAttribute, which is why the table's values must come from that enum.
    for (const Named &attribute : webAttributes) {
        add(QLatin1String("settings.") + QLatin1String(attribute.name),
            text(settings->testAttribute(QWebEngineSettings::WebAttribute(attribute.value))));
    }
    for (const Named &family : fontFamilies) {
        add(QLatin1String("settings.font_family.") + QLatin1String(family.name),
            settings->fontFamily(QWebEngineSettings::FontFamily(family.value)));
    }
    for (const Named &size : fontSizes) {
        add(QLatin1String("settings.font_size.") + QLatin1String(size.name),
            QString::number(settings->fontSize(QWebEngineSettings::FontSize(size.value))));
    }
    add(QStringLiteral("settings.default_text_encoding"), settings->defaultTextEncoding());
    // The policy is looked up in its table, so a policy missing from it prints as its number.
    add(QStringLiteral("settings.unknown_url_scheme_policy"),
        nameOf(unknownUrlSchemePolicies, settings->unknownUrlSchemePolicy()));
    add(QStringLiteral("page.zoom_factor"), QString::number(page.zoomFactor()));

    // The application-wide proxy, read at the moment the dump is made, not a proxy of the profile.
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    add(QStringLiteral("proxy.type"), nameOf(proxyTypes, proxy.type()));
    // Host, port and user are printed only for a proxy other than "none" and "default". A socks5
    // proxy therefore gives four proxy lines, and the none type gives one.
    if (proxy.type() != QNetworkProxy::NoProxy && proxy.type() != QNetworkProxy::DefaultProxy) {
        add(QStringLiteral("proxy.host"), proxy.hostName());
        add(QStringLiteral("proxy.port"), QString::number(proxy.port()));
        add(QStringLiteral("proxy.user"), proxy.user());
    }
    return lines;
}

// QSaveFile writes to a temporary file and replaces fileName only on commit, so a failed write
// leaves any earlier file unchanged.
bool writePreferencesFile(const QString &fileName, const QStringList &lines)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &line : lines)
        file.write(line.toUtf8() + '\n');
    return file.commit();
}

bool saveSnapshot(const QImage &bitmap, const QString &fileName)
{
    // The format is forced to "bmp" whatever the file name's suffix, so a name ending in .png
    // still gets a bitmap.
    QImageWriter writer(fileName, "bmp");
    return writer.write(bitmap);
}
