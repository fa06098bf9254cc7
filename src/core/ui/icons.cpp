/*
 * Draws named icons as single glyphs of three ligature fonts. A name is looked up in a fixed table
 * that gives the font set and the ligature text; the text is shaped once through QTextLayout, and
 * the glyph index that comes out is drawn with a copy of the font at the wanted size. The table,
 * the shaped glyphs and the sized fonts are function-level statics shared by all callers, and the
 * last two grow without a lock, so icons are to be shaped and painted on one thread. The Icon
 * widget keeps only a name, a size and a colour, and takes this path on each paint.
 */
#include "core/ui/icons.h"

#include "core/theme/font_loader.h"
#include "core/theme/theme_controller.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>


namespace ui {

namespace {

// The identifiers the screens use. The set follows from the suffix
// ("_rounded", "_outlined", none: filled) and the ligature is the rest.
// Adding an icon is one line here; the icon test checks that each one
// shapes to a single glyph of its font.
constexpr const char* kIdentifiers[] = {
    // filled
    "account_tree", "auto_fix_high", "biotech", "center_focus_strong", "check", "close", "description",
    "document_scanner", "draw", "error", "error_outline", "gesture", "grading", "image", "insights",
    "lightbulb_outline", "menu_book", "movie_creation", "palette", "payments", "picture_as_pdf", "quiz",
    "record_voice_over", "slideshow", "style", "subject", "timeline", "translate", "wifi_off", "build",
    "school", "person", "logout", "login", "dashboard", "groups", "forum", "storefront", "devices", "hub", "web",
    "rule", "assignment", "arrow_back", "arrow_forward", "language", "keyboard_arrow_down", "verified_user",
    "shield", "visibility", "visibility_off", "mail", "lock", "phone", "search", "apple", "celebration",
    "auto_awesome", "public", "engineering", "lock_clock", "check_circle", "travel_explore",
    "mark_email_unread", "mark_email_read", "sms", "smartphone", "password", "lock_reset", "fingerprint",
    // rounded
    "account_balance_rounded", "account_balance_wallet_rounded", "add_box_rounded", "add_rounded",
    "admin_panel_settings_rounded", "ads_click_rounded", "android_rounded", "apartment_rounded", "apple_rounded",
    "arrow_back_rounded", "arrow_downward_rounded", "arrow_forward_rounded", "arrow_upward_rounded",
    "assignment_rounded", "assignment_turned_in_rounded", "attach_money_rounded", "auto_awesome_rounded",
    "bar_chart_rounded", "block_rounded", "bolt_rounded", "calculate_rounded", "calendar_month_rounded",
    "calendar_today_rounded", "campaign_rounded", "cast_for_education_rounded", "category_rounded",
    "chat_bubble_rounded", "check_circle_rounded", "check_rounded", "chevron_left_rounded",
    "chevron_right_rounded", "close_rounded", "cloud_off_rounded", "collections_bookmark_rounded", "dashboard_rounded",
    "delete_outline_rounded", "description_rounded", "desktop_windows_rounded", "devices_other_rounded",
    "devices_rounded", "edit_note_rounded", "emoji_events_rounded", "error_outline_rounded",
    "escalator_warning_rounded", "event_note_rounded", "expand_more_rounded", "fact_check_rounded",
    "family_restroom_rounded", "favorite_border_rounded", "folder_copy_rounded", "forum_rounded",
    "grade_rounded", "grid_view_rounded", "groups_rounded", "help_outline_rounded", "home_rounded",
    "hourglass_bottom_rounded", "hub_rounded", "insights_rounded", "inventory_2_rounded",
    "keyboard_arrow_down_rounded", "language_rounded", "laptop_mac_rounded", "light_mode_rounded",
    "lightbulb_outline_rounded", "local_fire_department_rounded", "lock_open_rounded", "lock_rounded",
    "logout_rounded", "meeting_room_rounded", "menu_book_rounded", "menu_rounded", "pause_circle_rounded",
    "payments_rounded", "pending_actions_rounded", "people_alt_rounded", "people_rounded", "percent_rounded",
    "person_add_alt_1_rounded", "person_rounded", "phone_iphone_rounded", "play_circle_fill_rounded",
    "quiz_rounded", "receipt_long_rounded", "refresh_rounded", "replay_rounded", "rocket_launch_rounded",
    "rule_rounded", "palette_rounded", "schedule_rounded", "school_rounded", "science_rounded",
    "search_off_rounded", "search_rounded", "send_rounded", "settings_rounded", "shopping_bag_rounded",
    "show_chart_rounded", "speed_rounded", "star_rounded", "storefront_rounded", "sync_rounded",
    "task_alt_rounded", "timer_rounded", "translate_rounded", "travel_explore_rounded", "trending_down_rounded",
    "trending_up_rounded", "upload_file_rounded", "video_camera_front_rounded", "videocam_rounded",
    "visibility_off_rounded", "visibility_rounded", "vpn_key_rounded", "warning_amber_rounded", "web_rounded",
    "workspace_premium_rounded",
    // the teaching tools
    "layers_rounded",
    "inbox_rounded",
    "upload_rounded",
    "insert_drive_file_rounded",
    "attach_file_rounded",
    "download_rounded",
    "flag_rounded",
    "login_rounded",
    "more_vert_rounded",
    "notifications_rounded",
    "person_add_rounded",
    "play_arrow_rounded",
    "share_rounded",
    "verified_rounded",
    "psychology_rounded",
    "smart_toy_rounded",
    "document_scanner_rounded",
    "text_snippet_rounded",
    "mic_rounded",
    "graphic_eq_rounded",
    "record_voice_over_rounded",
    "voice_chat_rounded",
    "speaker_rounded",
    "image_rounded",
    "auto_fix_high_rounded",
    "movie_rounded",
    "g_translate_rounded",
    "credit_card_rounded",
    "shop_rounded",
    "business_rounded",
    "email_rounded",
    "alternate_email_rounded",
    "sms_rounded",
    "phone_in_talk_rounded",
    "notifications_active_rounded",
    "video_call_rounded",
    "cloud_rounded",
    "public_rounded",
    "manage_search_rounded",
    "storage_rounded",
    "bug_report_rounded",
    "analytics_rounded",
    "monitor_heart_rounded",
    "map_rounded",
    "place_rounded",
    "health_and_safety_rounded",
    "open_in_new_rounded",
    "sell_rounded",
    "mark_email_read_rounded",
    "dark_mode_rounded",
    "vpn_lock_rounded",
    "radio_button_unchecked_rounded",
    "check_box_rounded",
    "check_box_outline_blank_rounded",
    "badge_rounded",
    "checklist_rounded",
    "how_to_reg_rounded",
    "receipt_rounded",
    "save_rounded",
    // outlined
    "campaign_outlined", "chat_bubble_outline_outlined", "class_outlined", "description_outlined",
    "edit_outlined", "emoji_events_outlined", "file_download_outlined", "help_outline_outlined",
    "insights_outlined", "light_mode_outlined", "meeting_room_outlined", "menu_book_outlined",
    "notifications_none_outlined", "notifications_outlined", "person_outlined", "quiz_outlined",
    "shield_outlined", "visibility_outlined", "workspace_premium_outlined",
    // account screens
    "abc_rounded", "accessibility_rounded", "animation_rounded", "brightness_auto_rounded", "contrast_rounded",
    "favorite_rounded", "format_size_rounded", "info_outline_rounded", "mail_outline_rounded",
    "new_releases_rounded", "policy_rounded", "privacy_tip_rounded", "tune_rounded", "verified_user_rounded",
    "location_on_rounded", "military_tech_rounded", "phone_rounded", "photo_camera_rounded", "play_circle_rounded",
    "track_changes_rounded", "expand_less_rounded",
    "content_copy_rounded", "group_add_rounded", "how_to_reg_rounded", "savings_rounded", "celebration_rounded",
    "star_outline_rounded", "done_all_rounded", "north_east_rounded", "south_west_rounded", "event_repeat_rounded",
};

// Identifiers that no font has, drawn as the icon of the same meaning.
struct Substitute {
    // The whole name as the screens write it. It does not pass through glyphFor(), so a suffix in
    // it would not choose the set.
    const char* identifier;
    IconSet set;
    // The name inside the font, written without a set suffix because `set` already says which font
    // to look in.
    const char* ligature;
};
constexpr Substitute kSubstitutes[] = {
    // A clipboard with a plus: a page with a plus means the same (new assignment).
    {"assignment_add", IconSet::Filled, "post_add"},
};

// Only the end of the name is looked at, and the suffix is cut by its length, 8 or 9 characters.
// "edit_outlined" becomes "edit" in the outlined set, "chat_bubble_outline_outlined" loses just
// its last part, and "error_outline" has neither suffix and stays whole in the filled set.
IconGlyph glyphFor(QStringView id) {
    if (id.endsWith(u"_rounded")) return {IconSet::Rounded, id.chopped(8).toString()};
    if (id.endsWith(u"_outlined")) return {IconSet::Outlined, id.chopped(9).toString()};
    return {IconSet::Filled, id.toString()};
}

// Built on the first call and only read after that. A name listed twice, such as
// "how_to_reg_rounded", ends up as one entry.
const QHash<QString, IconGlyph>& table() {
    static const QHash<QString, IconGlyph> t = [] {
        QHash<QString, IconGlyph> h;
        for (const char* id : kIdentifiers) h.insert(QString::fromLatin1(id), glyphFor(QString::fromLatin1(id)));
        // Substitutes go in last because insert() replaces an existing value: a name in both lists
        // is drawn as its substitute.
        for (const Substitute& s : kSubstitutes)
            h.insert(QString::fromLatin1(s.identifier), {s.set, QString::fromLatin1(s.ligature)});
        return h;
    }();
    return t;
}

// One shaped glyph per identifier, shaped once.
struct Shaped {
    QRawFont font;  // at the reference size
    quint32 glyph = 0;
    // False when the text did not become exactly one real glyph of the wanted font; `font` and
    // `glyph` hold nothing usable then.
    bool ok = false;
};

// Lays the ligature text out as one line and lets the font replace the letters: "school" goes in
// as six characters and has to come out as one glyph index. Failures are cached too, so an icon
// that cannot be shaped is not laid out again on every paint.
Shaped shape(const IconGlyph& g) {
    static QHash<QString, Shaped> cache;
    // The set is part of the key because the fonts share ligature names: "school" is kept as
    // "0:school" for the filled set and as "1:school" for the rounded one.
    const QString key = QString::number(int(g.set)) + QLatin1Char(':') + g.ligature;
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    Shaped s;
    // The 64 pixels do not decide the drawn size. A glyph index is the same at every size of a
    // font, and sizedFont() sets the real size later.
    QTextLayout layout(g.ligature, iconFont(g.set, 64));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // Several glyphs mean the ligature did not form and the name's letters would be drawn. Another
    // family means a fallback font answered, and its glyph index would pick an unrelated shape in
    // the icon font.
    if (runs.size() == 1 && runs.first().glyphIndexes().size() == 1 &&
        runs.first().rawFont().familyName() == iconFamily(g.set)) {
        s.font = runs.first().rawFont();
        s.glyph = runs.first().glyphIndexes().first();
        // Index 0 is a font's missing-glyph shape, not an icon.
        s.ok = s.glyph != 0;
    }
    cache.insert(key, s);
    return s;
}

// The icon font at a drawing size, made once per size: resizing a QRawFont
// makes a new font engine with an empty glyph cache, so an icon resized for
// each paint is rasterised again on every paint.
QRawFont sizedFont(IconSet set, const QRawFont& reference, double size) {
    // The set can stand for the reference font in the key, since shape() only hands out fonts of
    // that set's family. Sizes are compared exactly, so an icon that grows step by step adds an
    // entry for each step.
    static QHash<QPair<int, double>, QRawFont> fonts;
    const QPair<int, double> key(int(set), size);
    if (auto it = fonts.constFind(key); it != fonts.constEnd()) return *it;
    // Emptied as a whole when full, and before the insert so that the new font stays. Fonts still
    // in use are made again at their next paint; copies already returned are not affected.
    if (fonts.size() >= 256) fonts.clear();
    // QRawFont is implicitly shared. Resizing detaches this copy, so the one in the cache of
    // shaped glyphs keeps its reference size.
    QRawFont raw = reference;
    raw.setPixelSize(size);
    fonts.insert(key, raw);
    return raw;
}

}  // namespace

// The name must match an entry whole and in the same case. A name the font knows but the table
// lacks gives none.
std::optional<IconGlyph> iconGlyph(QStringView identifier) {
    const auto& t = table();
    auto it = t.constFind(identifier.toString());
    if (it == t.constEnd()) return std::nullopt;
    return *it;
}

// Reads the arrays and not the hash, which has no stable order. A name listed twice therefore
// comes out twice.
std::vector<QString> iconIdentifiers() {
    std::vector<QString> out;
    for (const char* id : kIdentifiers) out.push_back(QString::fromLatin1(id));
    for (const Substitute& s : kSubstitutes) out.push_back(QString::fromLatin1(s.identifier));
    return out;
}

// The font file is requested before the family name is handed out, so a QFont made from the name
// can find it. shape() compares the font it got with this same string, so the string must equal
// the family name stored in the file, or no icon of the set is drawn.
QString iconFamily(IconSet set) {
    // Each set's font is registered when the set is first used.
    switch (set) {
    case IconSet::Filled:
        ensureFontFileLoaded(QStringLiteral("MaterialIcons-Regular.ttf"));
        return QStringLiteral("Material Icons");
    case IconSet::Rounded:
        ensureFontFileLoaded(QStringLiteral("material-icons-round.ttf"));
        return QStringLiteral("Material Icons Round");
    case IconSet::Outlined:
        ensureFontFileLoaded(QStringLiteral("material-icons-outlined.ttf"));
        return QStringLiteral("Material Icons Outlined");
    }
    return {};
}

QFont iconFont(IconSet set, double pixelSize) {
    QFont f(iconFamily(set));
    // QFont takes whole pixels and refuses sizes below 1, so 23.6 becomes 24 and 0.3 becomes 1.
    // paintIcon() still draws at fractional sizes, because it resizes the QRawFont instead.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    // Without this, characters the icon font lacks could be filled in from a text font.
    f.setStyleStrategy(QFont::NoFontMerging);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void paintIcon(QPainter& p, const QRectF& box, QStringView identifier, double size, const QColor& color) {
    const std::optional<IconGlyph> g = iconGlyph(identifier);
    if (!g || size <= 0) return;
    Shaped s = shape(*g);
    if (!s.ok) return;
    // The icon fonts draw each icon in the em square above the baseline.
    const QRawFont raw = sizedFont(g->set, s.font, size);
    // In a 48 by 48 box at the origin, a size of 24 gives x = 12 and a baseline at 36, so the em
    // square covers 12 to 36 both ways. A size larger than the box overhangs it evenly on all
    // sides; nothing here clips it.
    const double x = box.center().x() - size / 2;
    const double baseline = box.center().y() + size / 2;
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes({s.glyph});
    run.setPositions({QPointF(0, 0)});
    // The caller goes on using this painter, so its pen and render hints are put back afterwards.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(color);
    p.drawGlyphRun(QPointF(x, baseline), run);
    p.restore();
}

Icon::Icon(const QString& identifier, double size, const ThemeColor& color, QWidget* parent)
    : QWidget(parent), identifier_(identifier), size_(size), color_(color) {
    // Clicks pass through to the widget underneath, so an icon placed on a button does not swallow
    // its presses.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The colour is resolved in paintEvent(), so a repaint is enough to show a new theme's
    // colours.
    connect(&ThemeController::instance(), &ThemeController::changed, this, qOverload<>(&QWidget::update));
#ifndef NDEBUG
    // An empty name means no icon and gives no warning.
    if (!identifier.isEmpty() && !iconGlyph(identifier))
        qWarning("Icon: \"%s\" is not in the icon table", qPrintable(identifier));
#endif
}

// A repaint is enough: the widget's size depends on the icon size and text scale, not on which
// icon it shows.
void Icon::setIcon(const QString& identifier) {
    identifier_ = identifier;
    update();
}

void Icon::setIconSize(double size) {
    size_ = size;
    // The size hint has changed with the size, so the layout has to ask for it again; update()
    // alone would redraw in the old box.
    updateGeometry();
    update();
}

void Icon::setColor(const ThemeColor& color) {
    color_ = color;
    update();
}

QColor Icon::resolvedColor() const { return color_.resolveOr(currentTheme().colors.onSurface); }

double Icon::shownSize() const { return size_ * currentTextScale(); }

QSize Icon::sizeHint() const {
    // Rounded up so that a fractional size is not squeezed: 24 at a text scale of 1.3 is 31.2,
    // which gets a box of 32 and is still drawn at 31.2.
    const int s = int(std::ceil(shownSize()));
    return {s, s};
}

// An icon of 24 at a text scale of 1.5 wants 36 pixels; in a widget 30 wide and 40 high it is
// drawn at 30, centred. A widget with no width or height gives size 0, for which paintIcon() draws
// nothing.
void Icon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Where a box holds the icon at a fixed size, the icon grows only as far as the box.
    const double size = std::min({shownSize(), double(width()), double(height())});
    paintIcon(p, rect(), identifier_, size, resolvedColor());
}

}  // namespace ui
