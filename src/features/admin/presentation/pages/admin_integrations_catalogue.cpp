#include "features/admin/presentation/pages/admin_integrations_catalogue.h"

#include "core/ui/palette.h"

#include <QHash>

namespace integrations {

namespace {

Field secret(const char* label, const char* hint = "") {
    return {QString::fromUtf8(label), true, {}, QString::fromUtf8(hint)};
}
Field plain(const char* label, const char* hint = "") {
    return {QString::fromUtf8(label), false, {}, QString::fromUtf8(hint)};
}
Field choice(const char* label, std::initializer_list<const char*> options) {
    QStringList o;
    for (const char* option : options) o << QString::fromUtf8(option);
    return {QString::fromUtf8(label), false, o, QString()};
}

struct Row {
    const char* name;
    const char* description;
    const char* category;
    const char* icon;
    QColor color;
    bool connected;
    const char* tier;
    const char* pricing;
    QList<Field> fields;
    const char* explicitKey = nullptr;
};

const char* const kAi = "AI Models";
const char* const kOcr = "OCR & Documents";
const char* const kSpeech = "Speech & Voice";
const char* const kMedia = "Media Generation";
const char* const kTranslation = "Translation";
const char* const kPayments = "Payments";
const char* const kAuth = "Authentication";
const char* const kMessaging = "Messaging";
const char* const kPush = "Push & Realtime";
const char* const kLive = "Live Classes";
const char* const kStorage = "Storage & Search";
const char* const kMonitoring = "Monitoring";
const char* const kAds = "Advertising";
const char* const kMaps = "Maps";

const char* const kRec = "Recommended";
const char* const kPremium = "Premium";
const char* const kRequired = "Required";
const char* const kFallback = "Fallback";

QList<Row> rows() {
    const auto liveTest = [] { return choice("Environment", {"Live", "Test"}); };
    return {
        {"Google Gemini", "Workhorse for all AI Copilots (Flash tier)", kAi, "auto_awesome_rounded", palette::mark::googleBlue, true, kRec,
         "Free tier \u00b7 ~$0.10/M in",
         {secret("API Key", "AIza\u2026"),
          choice("Model", {"gemini-2.5-flash", "gemini-2.5-pro", "gemini-2.0-flash", "gemini-1.5-flash"})},
         "gemini"},
        {"DeepSeek", "Cheapest bulk generation (worksheets, quizzes)", kAi, "psychology_rounded", palette::mark::deepSeek, true, kRec,
         "~$0.27/M in \u00b7 $1.10/M out",
         {secret("API Key", "sk-\u2026"), choice("Model", {"deepseek-chat", "deepseek-reasoner"})},
         "deepseek"},
        {"Anthropic Claude", "Premium reasoning & curriculum translation", kAi, "smart_toy_rounded", palette::mark::anthropic, false,
         kPremium, "Haiku ~$1/M \u00b7 Opus premium",
         {secret("API Key", "sk-ant-\u2026"),
          choice("Default Model", {"claude-haiku-4-5", "claude-sonnet-4-6", "claude-opus-4-8"})},
         "anthropic"},
        {"OpenAI", "Premium fallback (GPT-5 mini / images)", kAi, "bolt_rounded", palette::mark::openAi, false, kPremium,
         "Pay/use \u00b7 GPT-5 mini cheap", {secret("API Key", "sk-proj-\u2026"), plain("Organization ID")}, "openai"},
        {"Zhipu GLM", "Low-cost multilingual fallback", kAi, "language_rounded", palette::mark::zhipu, false, kFallback,
         "Very low cost", {secret("API Key")}},

        {"Google Cloud Vision", "Document Center OCR & handwriting", kOcr, "document_scanner_rounded", palette::mark::googleGreen, true,
         kRec, "1k/mo free \u00b7 then $1.50/1k", {secret("API Key", "AIza\u2026"), plain("Project ID")},
         "google_vision"},
        {"PaddleOCR", "Self-hosted OCR fallback (free)", kOcr, "text_snippet_rounded", palette::mark::paddle, false, kFallback,
         "Free \u00b7 self-hosted", {plain("Endpoint URL", "http://ocr.internal:8866/predict/ocr_system")}},

        {"Groq Whisper", "Fast, cheap speech-to-text", kSpeech, "mic_rounded", palette::mark::groq, true, kRec,
         "Very cheap \u00b7 ultra fast", {secret("API Key", "gsk_\u2026")}},
        {"Deepgram", "Premium speech-to-text (live captions)", kSpeech, "graphic_eq_rounded", palette::mark::deepgram, false, kPremium,
         "$200 credit \u00b7 ~$0.0043/min", {secret("API Key")}},
        {"Google Cloud TTS", "Neural text-to-speech (lesson audio)", kSpeech, "record_voice_over_rounded", palette::mark::googleBlue,
         true, kRec, "Free tier \u00b7 ~$4/M chars",
         {secret("Service Account JSON"), choice("Voice", {"en-US-Neural2-F", "en-GB-Neural2-A", "multi"})}},
        {"ElevenLabs", "Premium lifelike voices", kSpeech, "voice_chat_rounded", palette::nearBlack, false, kPremium,
         "Free 10k/mo \u00b7 paid plans", {secret("API Key"), plain("Voice ID")}},
        {"Piper TTS", "Self-hosted TTS fallback (free)", kSpeech, "speaker_rounded", palette::violet, false, kFallback,
         "Free \u00b7 self-hosted", {plain("Endpoint URL")}},

        {"fal.ai", "Image/video gen (Flux Schnell, LTX)", kMedia, "image_rounded", palette::mark::fal, true, kRec,
         "Pay/use \u00b7 Flux from $0.003/img", {secret("API Key")}, "fal"},
        {"Replicate", "SDXL / AnimateDiff fallback", kMedia, "auto_fix_high_rounded", palette::blue, false, kRec,
         "Pay/use \u00b7 pennies per run", {secret("API Token", "r8_\u2026")}},
        {"OpenAI Images", "Premium image generation (gpt-image-1)", kMedia, "palette_rounded", palette::mark::openAi, false,
         kPremium, "Pay/use", {secret("API Key")}},
        {"Google Veo", "Premium AI video (gated feature)", kMedia, "movie_rounded", palette::mark::googleRed, false, kPremium,
         "Pay/use \u00b7 high cost", {secret("API Key"), plain("Project ID")}},

        {"DeepL", "Curriculum translation engine", kTranslation, "translate_rounded", palette::mark::deepL, true, kRec,
         "Free 500k/mo \u00b7 then metered", {secret("Auth Key")}},
        {"LibreTranslate", "Self-hosted translation fallback", kTranslation, "g_translate_rounded", palette::teal, false,
         kFallback, "Free \u00b7 self-hosted", {plain("Endpoint URL"), secret("API Key")}},

        {"Stripe", "Web & desktop card payments", kPayments, "credit_card_rounded", palette::mark::stripe, true, kRec,
         "2.9% + 30\u00a2 \u00b7 no monthly fee",
         {plain("Publishable Key", "pk_live_\u2026"), secret("Secret Key"), secret("Webhook Secret"), liveTest()}},
        {"Paystack", "Card & mobile money (Africa)", kPayments, "payments_rounded", palette::mark::paystack, true, kRec,
         "1.5\u20133.9% local (Africa)", {plain("Public Key", "pk_live_\u2026"), secret("Secret Key"), liveTest()}},
        {"Apple App Store", "StoreKit in-app purchases (iOS/Mac)", kPayments, "apple_rounded", palette::nearBlack, true, kRequired,
         "15\u201330% commission", {secret("Shared Secret"), plain("Bundle ID"), plain("Issuer ID")}},
        {"Google Play Billing", "In-app purchases (Android)", kPayments, "shop_rounded", palette::mark::googlePlay, true, kRequired,
         "15\u201330% commission", {secret("Service Account JSON"), plain("Package Name")}},
        {"Flutterwave", "Pan-African payments fallback", kPayments, "account_balance_wallet_rounded", palette::mark::flutterwave, false,
         kFallback, "Local rates (Africa)", {plain("Public Key"), secret("Secret Key"), liveTest()}},

        {"Laravel Sanctum", "In-house JWT / session tokens", kAuth, "vpn_key_rounded", palette::mark::laravel, true, kRec,
         "Free \u00b7 built-in", {plain("Token TTL (mins)", "1440")}},
        {"Google OAuth", "Continue with Google (web \u00b7 iOS \u00b7 Android)", kAuth, "login_rounded", palette::mark::googleBlue,
         true, kRec, "Free",
         {plain("Client ID", "1234567890-web.apps.googleusercontent.com"),
          plain("iOS Client ID", "1234567890-ios.apps.googleusercontent.com"),
          plain("Android Client ID", "1234567890-android.apps.googleusercontent.com"), secret("Client Secret"),
          plain("Redirect URI")},
         "google_oauth"},
        {"Apple Sign In", "Continue with Apple (web \u00b7 iOS)", kAuth, "phone_iphone_rounded", palette::nearBlack, true,
         kRequired, "Free (needed for iOS store)",
         {plain("Service ID", "web \u2014 com.quorvin.signin"), plain("Bundle ID", "iOS app \u2014 com.quorvin.app"),
          plain("Team ID"), secret("Private Key")},
         "apple_sign_in"},
        {"Microsoft OAuth", "Continue with Microsoft (schools)", kAuth, "business_rounded", palette::mark::microsoftBlue, false, kFallback,
         "Free", {plain("Client ID"), secret("Client Secret"), plain("Tenant ID")}},

        {"Brevo", "Transactional email (receipts, alerts, OTP)", kMessaging, "email_rounded", palette::mark::brevo, true, kRec,
         "Free 300/day \u00b7 then cheap",
         {secret("API Key", "xsmtpsib-\u2026 (SMTP key)"), plain("SMTP Login", "you@smtp-brevo.com"),
          plain("Sender Email", "no-reply@quorvin.com"), plain("Sender Name")},
         "brevo"},
        {"Amazon SES", "High-volume email at scale", kMessaging, "alternate_email_rounded", palette::mark::amazon, false, kFallback,
         "$0.10 / 1,000 emails", {plain("Access Key ID"), secret("Secret Access Key"), plain("Region")}},
        {"Arkesel", "SMS & OTP for Africa", kMessaging, "sms_rounded", palette::teal, true, kRec, "Low per-SMS (Africa)",
         {secret("API Key"), plain("Sender ID")}},
        {"Twilio", "Global SMS & voice broadcasts", kMessaging, "phone_in_talk_rounded", palette::mark::twilio, false, kPremium,
         "Pay/use \u00b7 global reach", {plain("Account SID"), secret("Auth Token"), plain("From Number")}},

        {"Firebase Cloud Messaging", "Mobile & web push notifications", kPush, "notifications_active_rounded", palette::mark::firebase,
         true, kRec, "Free", {secret("Service Account JSON"), plain("Sender ID")}},
        {"Laravel Reverb", "Realtime chat & live updates (WebSockets)", kPush, "sync_rounded", palette::mark::laravel, true, kRec,
         "Free \u00b7 self-hosted", {plain("App Key"), secret("App Secret"), plain("Host")}},

        {"LiveKit", "Live classes & video rooms (OSS)", kLive, "videocam_rounded", palette::mark::liveKit, false, kRec,
         "Self-host free \u00b7 cloud free tier", {secret("API Key"), secret("API Secret"), plain("WS URL")}},
        {"Daily.co", "Managed video rooms", kLive, "video_call_rounded", palette::mark::daily, false, kRec, "Free 10,000 min/mo",
         {secret("API Key"), plain("Domain")}},
        {"Jitsi", "Self-hosted video fallback (free)", kLive, "video_camera_front_rounded", palette::mark::jitsi, false, kFallback,
         "Free \u00b7 self-hosted", {plain("Domain"), plain("App ID")}},

        {"Cloudflare R2", "Resource & document storage", kStorage, "cloud_rounded", palette::mark::cloudflare, true, kRec,
         "$0.015/GB \u00b7 zero egress fees",
         {plain("Account ID"), plain("Access Key ID"), secret("Secret Access Key"), plain("Bucket")}},
        {"Cloudflare CDN", "Asset delivery, caching & WAF", kStorage, "public_rounded", palette::mark::cloudflare, true, kRec,
         "Free tier", {plain("Zone ID"), secret("API Token")}},
        {"Meilisearch", "Curriculum & marketplace search", kStorage, "manage_search_rounded", palette::mark::meilisearch, true, kRec,
         "Self-host free \u00b7 cloud cheap", {plain("Host"), secret("Master Key")}},
        {"AWS S3", "Alternative object storage", kStorage, "storage_rounded", palette::mark::amazon, false, kFallback,
         "Pay/use + egress",
         {plain("Access Key ID"), secret("Secret Access Key"), plain("Region"), plain("Bucket")}},

        {"Sentry", "Crash & error reporting", kMonitoring, "bug_report_rounded", palette::mark::sentry, true, kRec,
         "Free 5k errors/mo", {secret("DSN")}},
        {"PostHog", "Product & usage analytics", kMonitoring, "analytics_rounded", palette::mark::postHog, true, kRec,
         "Free 1M events/mo", {secret("Project API Key"), plain("Host")}},
        {"Uptime Kuma", "Self-hosted uptime monitoring", kMonitoring, "monitor_heart_rounded", palette::mark::uptimeKuma, false,
         kFallback, "Free \u00b7 self-hosted", {plain("Webhook URL")}},

        {"Google AdMob", "In-app ads & rewarded units", kAds, "ads_click_rounded", palette::mark::googleRed, true, kRec,
         "Free \u00b7 revenue share",
         {plain("App ID"), plain("Banner Unit ID"), plain("Rewarded Unit ID"), secret("SSV Key")}},
        {"Google AdSense", "Web ads on free-tier & marketing", kAds, "campaign_rounded", palette::mark::adSense, false, kRec,
         "Free \u00b7 revenue share", {plain("Publisher ID")}},

        {"Mapbox", "School locations & transport routes", kMaps, "map_rounded", palette::mark::mapbox, false, kRec,
         "Free 50k loads/mo", {secret("Access Token")}},
        {"Google Maps", "Premium maps & geocoding", kMaps, "place_rounded", palette::mark::googleGreen, false, kPremium,
         "$200/mo free credit", {secret("API Key")}},
    };
}

// Where each provider issues its keys (or the project's home page).
const QHash<QString, QString>& consoles() {
    static const QHash<QString, QString> table = {
        {QStringLiteral("Google Gemini"), QStringLiteral("https://aistudio.google.com/app/apikey")},
        {QStringLiteral("DeepSeek"), QStringLiteral("https://platform.deepseek.com/api_keys")},
        {QStringLiteral("Anthropic Claude"), QStringLiteral("https://console.anthropic.com/settings/keys")},
        {QStringLiteral("OpenAI"), QStringLiteral("https://platform.openai.com/api-keys")},
        {QStringLiteral("Zhipu GLM"), QStringLiteral("https://open.bigmodel.cn/usercenter/apikeys")},
        {QStringLiteral("Google Cloud Vision"),
         QStringLiteral("https://console.cloud.google.com/apis/library/vision.googleapis.com")},
        {QStringLiteral("PaddleOCR"), QStringLiteral("https://github.com/PaddlePaddle/PaddleOCR")},
        {QStringLiteral("Groq Whisper"), QStringLiteral("https://console.groq.com/keys")},
        {QStringLiteral("Deepgram"), QStringLiteral("https://console.deepgram.com/")},
        {QStringLiteral("Google Cloud TTS"),
         QStringLiteral("https://console.cloud.google.com/apis/library/texttospeech.googleapis.com")},
        {QStringLiteral("ElevenLabs"), QStringLiteral("https://elevenlabs.io/app/settings/api-keys")},
        {QStringLiteral("Piper TTS"), QStringLiteral("https://github.com/rhasspy/piper")},
        {QStringLiteral("fal.ai"), QStringLiteral("https://fal.ai/dashboard/keys")},
        {QStringLiteral("Replicate"), QStringLiteral("https://replicate.com/account/api-tokens")},
        {QStringLiteral("OpenAI Images"), QStringLiteral("https://platform.openai.com/api-keys")},
        {QStringLiteral("Google Veo"), QStringLiteral("https://console.cloud.google.com/vertex-ai")},
        {QStringLiteral("DeepL"), QStringLiteral("https://www.deepl.com/your-account/keys")},
        {QStringLiteral("LibreTranslate"), QStringLiteral("https://github.com/LibreTranslate/LibreTranslate")},
        {QStringLiteral("Stripe"), QStringLiteral("https://dashboard.stripe.com/apikeys")},
        {QStringLiteral("Paystack"), QStringLiteral("https://dashboard.paystack.com/#/settings/developers")},
        {QStringLiteral("Apple App Store"), QStringLiteral("https://appstoreconnect.apple.com/")},
        {QStringLiteral("Google Play Billing"), QStringLiteral("https://play.google.com/console")},
        {QStringLiteral("Flutterwave"), QStringLiteral("https://app.flutterwave.com/dashboard/settings/apis")},
        {QStringLiteral("Laravel Sanctum"), QStringLiteral("https://laravel.com/docs/sanctum")},
        {QStringLiteral("Google OAuth"), QStringLiteral("https://console.cloud.google.com/apis/credentials")},
        {QStringLiteral("Apple Sign In"),
         QStringLiteral("https://developer.apple.com/account/resources/identifiers/list/serviceId")},
        {QStringLiteral("Microsoft OAuth"), QStringLiteral("https://entra.microsoft.com/")},
        {QStringLiteral("Brevo"), QStringLiteral("https://app.brevo.com/settings/keys/api")},
        {QStringLiteral("Amazon SES"), QStringLiteral("https://console.aws.amazon.com/ses/")},
        {QStringLiteral("Arkesel"), QStringLiteral("https://sms.arkesel.com/")},
        {QStringLiteral("Twilio"), QStringLiteral("https://console.twilio.com/")},
        {QStringLiteral("Firebase Cloud Messaging"), QStringLiteral("https://console.firebase.google.com/")},
        {QStringLiteral("Laravel Reverb"), QStringLiteral("https://reverb.laravel.com/")},
        {QStringLiteral("LiveKit"), QStringLiteral("https://cloud.livekit.io/")},
        {QStringLiteral("Daily.co"), QStringLiteral("https://dashboard.daily.co/developers")},
        {QStringLiteral("Jitsi"), QStringLiteral("https://jitsi.github.io/handbook/")},
        {QStringLiteral("Cloudflare R2"), QStringLiteral("https://dash.cloudflare.com/?to=/:account/r2")},
        {QStringLiteral("Cloudflare CDN"), QStringLiteral("https://dash.cloudflare.com/")},
        {QStringLiteral("Meilisearch"), QStringLiteral("https://cloud.meilisearch.com/")},
        {QStringLiteral("AWS S3"), QStringLiteral("https://console.aws.amazon.com/s3/")},
        {QStringLiteral("Sentry"), QStringLiteral("https://sentry.io/settings/")},
        {QStringLiteral("PostHog"), QStringLiteral("https://app.posthog.com/project/settings")},
        {QStringLiteral("Uptime Kuma"), QStringLiteral("https://github.com/louislam/uptime-kuma")},
        {QStringLiteral("Google AdMob"), QStringLiteral("https://apps.admob.com/")},
        {QStringLiteral("Google AdSense"), QStringLiteral("https://www.google.com/adsense/")},
        {QStringLiteral("Mapbox"), QStringLiteral("https://account.mapbox.com/access-tokens/")},
        {QStringLiteral("Google Maps"), QStringLiteral("https://console.cloud.google.com/google/maps-apis/credentials")},
    };
    return table;
}

}  // namespace

QString slug(const QString& text) {
    QString out;
    bool gap = false;
    for (const QChar c : text.toLower()) {
        const bool keep = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (keep) {
            if (gap) out += QLatin1Char('_');
            gap = false;
            out += c;
        } else {
            gap = true;
        }
        // A run at the very start leaves no "_" behind.
        if (out.isEmpty()) gap = false;
    }
    return out;
}

QString Field::key() const { return slug(label); }

QString Integ::key() const { return explicitKey ? *explicitKey : slug(name); }

const QList<Integ>& catalogue() {
    static const QList<Integ> all = [] {
        QList<Integ> out;
        for (const Row& r : rows())
            out.push_back({QString::fromUtf8(r.name), QString::fromUtf8(r.description), QString::fromUtf8(r.category),
                           QString::fromLatin1(r.icon), r.color, r.connected,
                           QString::fromUtf8(r.tier), QString::fromUtf8(r.pricing), r.fields,
                           r.explicitKey ? std::optional<QString>(QString::fromLatin1(r.explicitKey)) : std::nullopt});
        return out;
    }();
    return all;
}

const QStringList& categories() {
    static const QStringList list = [] {
        QStringList out;
        for (const Integ& i : catalogue())
            if (!out.contains(i.category)) out << i.category;
        return out;
    }();
    return list;
}

const QStringList& filterLabels() {
    static const QStringList list = QStringList{QStringLiteral("All")} + categories();
    return list;
}

std::optional<QString> consoleUrl(const QString& name) {
    auto it = consoles().constFind(name);
    if (it == consoles().constEnd()) return std::nullopt;
    return *it;
}

QColor tierColor(const QString& tier) {
    if (tier == QLatin1String("Recommended")) return palette::green;
    if (tier == QLatin1String("Premium")) return palette::violet;
    if (tier == QLatin1String("Required")) return palette::accent;
    return palette::blue;
}

}  // namespace integrations
