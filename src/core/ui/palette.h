#pragma once

#include <QColor>
#include <QRgb>

// Every colour the client paints that is not one of the theme's roles, by
// name, in one place. Features and kits use these names and write no colour
// values of their own.
//
// Each entry says where it is painted and how it behaves across the themes.
// Unless said otherwise a colour is fixed: the same in the light, dark and
// high-contrast themes (high contrast changes the theme's text, outline and
// divider roles, not these). Where one of these is drawn as text, the kits
// draw its text form (dash::readableColor / dash::accentText), which moves it
// only as far as needed to read on the live theme.
namespace palette {

constexpr QColor argb(QRgb v) { return QColor(qRed(v), qGreen(v), qBlue(v), qAlpha(v)); }

// --- Brand and status (every workspace screen, the sign-in screens) --------

// The brand blue: primary buttons, selected entries, links, progress and the
// first series of charts and category lists. Also the light theme's primary.
inline constexpr QColor accent = argb(0xFF2D4FFF);
// The brand gradient's start (sign-in buttons, hero banners, avatars).
inline constexpr QColor gradientStart = argb(0xFF3B49F0);
// Violet: the brand gradient's end, a focused sign-in field's border,
// "Premium" and the fourth category colour.
inline constexpr QColor violet = argb(0xFF6D3DF5);
// The second blue: "Upcoming", "Graded" tiles, category and chart colour.
// Also the light theme's secondary.
inline constexpr QColor blue = argb(0xFF3A7BFF);
// Teal: "Active" tiles, categories, certificates. Also the themes' tertiary.
inline constexpr QColor teal = argb(0xFF16C784);
// Success: "Verified", "Connected", "Free", paid and strong.
inline constexpr QColor green = argb(0xFF00C853);
// Warning and pending: percentages, objectives, "Pending", offline, fair.
inline constexpr QColor amber = argb(0xFFFFB300);
// Errors and danger: failures, "Overdue", "Release", live now, weak. Also the
// themes' error role.
inline constexpr QColor red = argb(0xFFF44336);
// Orange: the brand panel's security feature.
inline constexpr QColor orange = argb(0xFFFF9800);
// Neutral status (closed, unknown).
inline constexpr QColor grey = argb(0xFF9E9E9E);
// Drafts and unpublished items.
inline constexpr QColor slate = argb(0xFF9CA3AF);
// Near black: the Apple platform tile, dark marks.
inline constexpr QColor nearBlack = argb(0xFF111827);
// The hero gradient (the dashboard's welcome banner, the highlighted plan):
// start, middle (violet) and end.
inline constexpr QColor heroStart = argb(0xFF4B36E6);
inline constexpr QColor heroEnd = argb(0xFF8A4FFF);
// The chart tooltip's fill (at 93 %), and the colour its texts read on.
inline constexpr QColor tooltip = argb(0xEE37474F);
inline constexpr QColor tooltipBase = argb(0xFF37474F);
// The snack bar's fill when the theme gives none, and the dark text on a
// custom light fill (the light theme's text colour).
inline constexpr QColor snackInk = argb(0xFF1A1A2E);
// The crown on the shell's "Upgrade to Premium" card.
inline constexpr QColor crown = argb(0xFFFFC107);
// The gold of the logo's mark.
inline constexpr QColor logoGold = argb(0xFFFFC44D);
// The update banner's gradient end: the second blue darkened to the nearest
// blue where white text reads at 4.5:1 (3.9:1 on the second blue).
inline constexpr QColor updateBlue = argb(0xFF3066D4);

// --- Status colours under white text: each darkened to the nearest colour
// where white reads at 4.5:1 (the colour itself stays where nothing is
// written on it) ------------------------------------------------------------

// Count badges on the header's icons (white read 3.7:1 on the red).
inline constexpr QColor redFill = argb(0xFFD73B30);
// The lesson planner's day tiles, the second blue, teal and amber ones (white
// read 3.9:1, 2.6:1 and 2.1:1 on them).
inline constexpr QColor blueFill = argb(0xFF346FE6);
inline constexpr QColor tealFill = argb(0xFF0F8558);
inline constexpr QColor amberFill = argb(0xFF9B6C00);
// A pill of white at 12 % on the brand and hero gradients, under white text:
// counts on the selected sidebar entry, "POPULAR" (at 22 % white read 3.9:1
// on the gradients' violet end).
inline constexpr QColor onGradientPill = argb(0x1FFFFFFF);
// The wallet's balance card, on the hero gradient: white at 86 %, the least
// that reads at 4.5:1 on its violet, for the captions; white at 12.5 % under
// the outlined button's white text (at 18 % it read 4.3:1).
inline constexpr QColor onHeroSoftText = argb(0xDCFFFFFF);
inline constexpr QColor onHeroPill = argb(0x20FFFFFF);

// --- Text forms on a white pill, which stays white in the dark themes ------

// Success ("Free") on white (2.2:1 as it is). The brand blue reads on white
// as it is (5.7:1) and is used there unchanged, not the dark theme's lighter
// accent text.
inline constexpr QColor greenOnWhite = argb(0xFF008738);

// --- Skeleton rows (loading placeholders), by the theme's brightness -------

inline constexpr QColor skeletonLight = argb(0xFFE9E6F2);
inline constexpr QColor skeletonLightShine = argb(0xFFF6F4FB);
inline constexpr QColor skeletonDark = argb(0xFF24242B);
inline constexpr QColor skeletonDarkShine = argb(0xFF34343C);

// --- The sign-in screens' fixed light look (sign-in kit, onboarding,
// splash, status screens); the same in every theme ---------------------------
namespace signin {
inline constexpr QColor ink = argb(0xFF1A1438);       // headlines, card titles
inline constexpr QColor labelInk = argb(0xFF2A2440);  // field captions, secondary button text
// The nearest greys to 0xFF6B7280 and 0xFF9CA3AF (2.5:1) that read at 4.5:1
// on white and on the page's lavender.
inline constexpr QColor muted = argb(0xFF676D7B);  // paragraphs, lead-in texts
inline constexpr QColor faint = argb(0xFF696D75);  // hints, field icons, divider words
// The splash tagline and the status screens' message.
inline constexpr QColor graphite = argb(0xFF6B7280);
inline constexpr QColor line = argb(0xFFE7E4F3);  // borders of fields and white buttons
// The page backdrop, top to bottom.
inline constexpr QColor backdropTop = argb(0xFFF1EEFF);
inline constexpr QColor backdropBottom = argb(0xFFFBFAFF);
// An empty code cell.
inline constexpr QColor lavender = argb(0xFFF6F4FF);
// Unselected option tiles.
inline constexpr QColor lavenderTile = argb(0xFFF4F3FA);
// The divider line beside "or".
inline constexpr QColor dividerLine = argb(0xFFE5E2F0);
// An unticked check box's border.
inline constexpr QColor checkBorder = argb(0xFFC4CCD8);
// The error banner's fill.
inline constexpr QColor errorFill = argb(0xFFF8E6E6);
// The onboarding progress track.
inline constexpr QColor track = argb(0xFFE5E7EB);
// The onboarding error card's title and message.
inline constexpr QColor errorTitle = argb(0xFFB42318);
inline constexpr QColor errorText = argb(0xFF7A271A);
}  // namespace signin

// --- The profile's streak card: a fixed light lavender box in every theme,
// so its texts are fixed dark ones --------------------------------------------
inline constexpr QColor streakStart = argb(0xFFEDEAFE);
inline constexpr QColor streakEnd = argb(0xFFF6F4FF);
inline constexpr QColor streakInk = argb(0xFF1E1B3A);
inline constexpr QColor streakMuted = argb(0xFF5E5A7A);

// --- The brand panels' illustrations (sign-in and registration) ------------
namespace illustration {
inline constexpr QColor glowTop = argb(0x33A99BF5);     // the backdrop glow, top
inline constexpr QColor glowBottom = argb(0x114F2BE0);  // the backdrop glow, bottom
inline constexpr QColor disc = argb(0xFFE2E1FF);        // the disc behind the feature list
inline constexpr QColor lilac = argb(0xFFB7ABEC);       // desk and board
inline constexpr QColor lilacLight = argb(0xFFCBC2F2);  // board face, lines
inline constexpr QColor lilacLine = argb(0xFF9C8FE4);   // board frame
inline constexpr QColor lilacPale = argb(0xFFD8D2F2);   // the tablet
inline constexpr QColor globeLight = argb(0xFF5B73FF);  // the globe's lit side
inline constexpr QColor land = argb(0xFF8FE3B0);        // the globe's land
inline constexpr QColor leaf = argb(0xFF34C77B);        // the tablet's chart
inline constexpr QColor shieldLight = argb(0xFF8A5BFF); // the shield's lit half
}  // namespace illustration

// --- Other companies' marks: their owners' colours, in every theme ---------
namespace mark {
inline constexpr QColor googleBlue = argb(0xFF4285F4);
inline constexpr QColor googleGreen = argb(0xFF34A853);
inline constexpr QColor googleYellow = argb(0xFFFBBC05);
inline constexpr QColor googleRed = argb(0xFFEA4335);
inline constexpr QColor adSense = argb(0xFFFBBC04);
inline constexpr QColor googlePlay = argb(0xFF01875F);
inline constexpr QColor microsoftRed = argb(0xFFF25022);
inline constexpr QColor microsoftGreen = argb(0xFF7FBA00);
inline constexpr QColor microsoftBlue = argb(0xFF00A4EF);
inline constexpr QColor microsoftYellow = argb(0xFFFFB900);
inline constexpr QColor apple = argb(0xFF111111);
inline constexpr QColor deepSeek = argb(0xFF4D6BFE);
inline constexpr QColor anthropic = argb(0xFFD97757);
inline constexpr QColor openAi = argb(0xFF10A37F);
inline constexpr QColor zhipu = argb(0xFF3859FF);
inline constexpr QColor paddle = argb(0xFF2932E1);
inline constexpr QColor groq = argb(0xFFF55036);
inline constexpr QColor deepgram = argb(0xFF13EF93);
inline constexpr QColor fal = argb(0xFF7C3AED);
inline constexpr QColor deepL = argb(0xFF0F2B46);
inline constexpr QColor stripe = argb(0xFF635BFF);
inline constexpr QColor paystack = argb(0xFF0BA4DB);
inline constexpr QColor flutterwave = argb(0xFFF5A623);
inline constexpr QColor laravel = argb(0xFFFF2D20);
inline constexpr QColor brevo = argb(0xFF0B996E);
inline constexpr QColor amazon = argb(0xFFFF9900);
inline constexpr QColor twilio = argb(0xFFF22F46);
inline constexpr QColor firebase = argb(0xFFFFA000);
inline constexpr QColor liveKit = argb(0xFF1F8CF9);
inline constexpr QColor daily = argb(0xFF1BEBB9);
inline constexpr QColor jitsi = argb(0xFF1D76BA);
inline constexpr QColor cloudflare = argb(0xFFF38020);
inline constexpr QColor meilisearch = argb(0xFFFF5CAA);
inline constexpr QColor sentry = argb(0xFF362D59);
inline constexpr QColor postHog = argb(0xFFF54E00);
inline constexpr QColor uptimeKuma = argb(0xFF5CDD8B);
inline constexpr QColor mapbox = argb(0xFF4264FB);
}  // namespace mark

}  // namespace palette
