/*
 * Lets the user browse a curriculum's standards by grade and subject and have that selection
 * mapped onto other curricula. The loads form a chain: load() picks a curriculum, loadDetail()
 * picks its first grade and subject, and loadStandards() reads the list for them; a selector
 * enters the chain at its own step. Results go into State, and apply() carries State over to the
 * widgets held in Widgets. Request numbers drop answers that a newer request has overtaken, so
 * State must be changed before apply() and not the widgets directly.
 */
#include "features/curriculum/presentation/pages/curriculum_hub_page.h"

#include "core/network/list_load.h"
#include "core/services/curriculum_service.h"
#include "core/theme/theme_controller.h"
#include "core/ui/icons.h"
#include "core/ui/lazy_column.h"
#include "core/ui/painters.h"
#include "core/ui/progress_ring.h"
#include "core/ui/wheel.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/dashboard/presentation/widgets/dash_layouts.h"
#include "features/dashboard/presentation/widgets/dash_lazy_grid.h"
#include "features/dashboard/presentation/widgets/dash_tools.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using ui::Label;
using ui::ThemeColor;

namespace {

// Shown in place of the server's own message when a translation fails with status 502.
const QString kAiNotSetUp =
    QStringLiteral("AI isn\u2019t set up yet \u2014 add a provider key in Admin \u2192 Integrations to run translations.");

// Country codes that get a flag in flagFor(); each must be two capital letters, since the flag is
// computed from them.
const char* const kFlagCodes[] = {"GH", "NG", "KE", "ZA", "UG", "ZM", "TZ", "NA", "GB", "US", "IN", "AU", "SG", "AE"};

// Empties a layout for refilling. takeAt() hands over the item but not its widget, so the two are
// disposed of separately. The widget is hidden first because deleteLater() waits for the event
// loop, and until then it would still show among its successors.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// Makes a widget with a wrapping layout and returns both, the layout through the pointer argument.
// The widget owns the layout, so deleting the widget is enough.
QWidget* flowOf(int across, int down, DashFlowLayout** layout, QWidget* parent = nullptr) {
    auto* w = new QWidget(parent);
    *layout = new DashFlowLayout(across, down, w);
    return w;
}

// A dense drop-down without frame or underline: the chosen text in bold
// (the hint in muted letters) and a small arrow; the focus ring while it
// has the keyboard focus.
class FlatCombo final : public QComboBox {
public:
    explicit FlatCombo(QWidget* parent) : QComboBox(parent) {
        dash::followTheme(this);
        ui::wheelOnlyWhenFocused(this);
    }

    QSize sizeHint() const override {
        // Depends on the font only, not on the entries, so a long curriculum name cannot widen the
        // selector. With an average character of 7 and a font height of 16 it gives 7 * 8 + 28 =
        // 84 by 22.
        const QFontMetrics fm(font());
        return {fm.averageCharWidth() * 8 + 28, fm.height() + 6};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = currentTheme();
        const QRectF r(rect());
        const bool chosen = currentIndex() >= 0;
        p.setFont(font());
        p.setPen(chosen ? t.colors.onSurface : dash::muted(t));
        // Leaves the right end to the arrow. In a box 212 wide the text has 212 - 2 - 26 = 184
        // pixels and ends at 186, and the arrow's area starts at 190; longer text is cut with an
        // ellipsis.
        const QRect textRect = rect().adjusted(2, 0, -26, 0);
        const QString text = chosen ? currentText() : placeholderText();
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
        ui::paintIcon(p, QRectF(r.right() - 22, r.top(), 22, r.height()), QStringLiteral("expand_more_rounded"), 20,
                      dash::muted(t));
        if (hasFocus()) ui::paintFocusRing(p, r.adjusted(1, 1, -1, -1), 6, ui::focusRingColor(t));
    }
};

// One selector: the label in small muted letters over a dense, borderless
// dropdown with its chosen text in bold.
class Selector final : public DashCard {
public:
    using OnChoice = std::function<void(const QString&)>;

    // onChoice receives the entry of items_, which for curricula is the code and not the name on
    // screen.
    Selector(const QString& label, OnChoice onChoice) : DashCard(nullptr, QMargins(14, 10, 14, 6)) {
        setFixedWidth(240);
        auto* col = new QWidget;
        auto* v = new QVBoxLayout(col);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        v->addWidget(dashLabel(label, dash::text(dash::type::secondary, 500, dash::mutedColor()), Label::Overflow::Ellipsis, col));
        combo_ = new FlatCombo(col);
        combo_->setAccessibleName(label);
        // Tab and click give the focus, the wheel does not. With the default policy of a combo
        // box, scrolling the page across it would take the focus and could then change the choice.
        combo_->setFocusPolicy(Qt::StrongFocus);
        v->addWidget(combo_);
        setChild(col);
        restyle();
        // The font is computed from the current text scale and does not follow it by itself, so it
        // is set again when the metrics change.
        connect(&ThemeController::instance(), &ThemeController::metricsChanged, this, [this] { restyle(); });
        // activated comes only from the user's own choice, so set() cannot start a load through
        // it.
        QObject::connect(combo_, &QComboBox::activated, this, [this, onChoice = std::move(onChoice)](int i) {
            if (i >= 0 && i < items_.size()) onChoice(items_[i]);
        });
    }

    // The value shows only when it is one of the items; else "Select", or
    // "—" without items.
    void set(const QStringList& items, const QStringList& shown, const std::optional<QString>& value) {
        // Every apply() comes through here, so the entries are replaced only when they differ;
        // refilling each time would disturb a list the user has open. items and shown run in
        // parallel: the entry at one index is the value and its text.
        if (items != items_ || shown != shown_) {
            QSignalBlocker block(combo_);
            items_ = items;
            shown_ = shown;
            combo_->clear();
            combo_->addItems(shown);
        }
        combo_->setPlaceholderText(items.isEmpty() ? QStringLiteral("\u2014") : QStringLiteral("Select"));
        // A value missing from the items gives -1, which shows the placeholder. The comparison
        // below comes after the refill because filling an empty combo box may select its first
        // entry by itself.
        const int at = value ? int(items_.indexOf(*value)) : -1;
        if (combo_->currentIndex() != at) {
            QSignalBlocker block(combo_);
            combo_->setCurrentIndex(at);
        }
    }

    QComboBox* combo() const { return combo_; }

private:
    void restyle() {
        QFont f = dash::text(dash::type::label, 700).resolve().font(currentTextScale());
        combo_->setFont(f);
    }

    QComboBox* combo_ = nullptr;
    QStringList items_, shown_;
};

// The translator's button: a sparkle and "Translate", or while it runs a
// small white ring and "Translating…"; at 50 % when it takes no taps.
class TranslateButton final : public DashHoldableButton {
public:
    explicit TranslateButton(QWidget* parent) : DashHoldableButton(parent) {
        setCornerRadius(13);
        setFeedbackColor(Qt::white);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(18, 11, 20, 11);
        row->setSpacing(8);
        spinner_ = new ui::ProgressRing(16, 2, Qt::white, this);
        icon_ = new ui::Icon(QStringLiteral("auto_awesome_rounded"), 17, ThemeColor(Qt::white), this);
        label_ = dashLabel(QString(), dash::text(dash::type::label, 700, ThemeColor(Qt::white)), Label::Overflow::Clip, this);
        row->addWidget(spinner_);
        row->addWidget(icon_);
        row->addWidget(label_);
        set(false, false, {});
    }

    // Sets the whole look in one call, so ring, icon, text and dimming cannot get out of step.
    // While loading the button keeps its full colour even with enabled false; only an idle button
    // that is not enabled is dimmed.
    void set(bool loading, bool enabled, Action onTap) {
        loading_ = loading;
        enabled_ = enabled;
        spinner_->setVisible(loading);
        icon_->setVisible(!loading);
        label_->setText(loading ? QStringLiteral("Translating\u2026") : QStringLiteral("Translate"));
        setAccessibleName(label_->text());
        setHeld(loading);
        // An idle, disabled button gets an empty action. While loading the action stays in place,
        // and translate() itself returns early when a translation is already running.
        setAction(enabled || loading ? std::move(onTap) : Action{});
        // The label and icon are children: they dim with the fill.
        const QColor ink = dash::withAlpha(Qt::white, isEnabledLook() ? 1.0 : 0.5);
        label_->setColor(ThemeColor(ink));
        icon_->setColor(ThemeColor(ink));
        // The two texts differ in width and the button is fixed to its size hint, so the layout
        // has to ask for it again.
        updateGeometry();
        update();
    }
    bool isLoading() const { return loading_; }
    bool isEnabledLook() const { return enabled_ || loading_; }

protected:
    void paintContent(QPainter& p) override {
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(isEnabledLook() ? 1.0 : 0.5);
        ui::paintRoundedRect(p, QRectF(rect()), 13, ui::brandGradient(QRectF(rect())));
        // Back to full opacity, so that the dimming covers the fill alone and not what is drawn
        // afterwards with the same painter.
        p.setOpacity(1);
    }

private:
    ui::ProgressRing* spinner_;
    ui::Icon* icon_;
    Label* label_;
    bool loading_ = false, enabled_ = false;
};

// One standard: the code badge and the strand, the outcome, and the tags.
class StandardRow final : public QWidget {
public:
    explicit StandardRow(const StandardInfo& standard, QWidget* parent = nullptr) : QWidget(parent) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(14, 12, 14, 12);
        col->setSpacing(6);
        auto* first = new QHBoxLayout;
        first->setSpacing(8);
        // A standard without a code gets no badge, and the strand then starts at the left edge.
        if (!standard.code().isEmpty())
            first->addWidget(new DashPill(standard.code(), dash::text(dash::type::caption, 700, dash::accentTextColor()), dash::accent,
                                          0.12, 6, QMargins(8, 3, 8, 3), this));
        first->addWidget(dashLabel(standard.strand(), dash::text(dash::type::label, 700), Label::Overflow::Ellipsis, this), 1);
        col->addLayout(first);
        col->addWidget(dashLabel(standard.outcome(), dash::text(dash::type::body), Label::Overflow::Wrap, this));
        DashFlowLayout* tags = nullptr;
        QWidget* tagBox = flowOf(14, 6, &tags, this);
        if (standard.competency()) tags->addWidget(tag(QStringLiteral("psychology_rounded"), *standard.competency(), tagBox));
        if (standard.bloom()) tags->addWidget(tag(QStringLiteral("layers_rounded"), *standard.bloom(), tagBox));
        // Competency and Bloom level are both optional. With neither, the box is deleted: it is
        // already a child of the row and would otherwise remain as an empty widget outside the
        // layout.
        if (tags->count() > 0) col->addWidget(tagBox);
        else delete tagBox;
        dash::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintRoundedRect(p, QRectF(rect()), 12, dash::withAlpha(dash::highest(currentTheme()), 0.4));
    }

private:
    static QWidget* tag(const QString& icon, const QString& text, QWidget* parent) {
        auto* w = new QWidget(parent);
        auto* row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(new ui::Icon(icon, 14, dash::mutedColor(), w));
        row->addWidget(dashLabel(text, dash::text(dash::type::secondary, 500, dash::mutedColor()), Label::Overflow::Clip, w));
        return w;
    }
};

// One supported curriculum: its flag, the authority (or the name) and how
// many standards it has; it takes no taps.
QWidget* curriculumCard(const CurriculumInfo& info) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    h->addWidget(dashLabel(CurriculumHubPage::flagFor(info.country()), dash::text(dash::type::pageTitle), Label::Overflow::Clip, row));
    // The subtitle takes the first that fits: with 12 standards it reads "12 standards"; with none
    // and the type "international" it reads "International"; otherwise it is the name.
    const QString title = info.authority().isEmpty() ? info.name() : info.authority();
    QString subtitle;
    if (info.standardsCount() >= 1) subtitle = QString::number(info.standardsCount()) + QStringLiteral(" standards");
    else if (info.type() == QLatin1String("international")) subtitle = QStringLiteral("International");
    else subtitle = info.name();
    auto* texts = dashColumn({dashLabel(title, dash::text(dash::type::lead, 700), Label::Overflow::Ellipsis),
                              dashLabel(subtitle, dash::text(dash::type::meta, 500, dash::mutedColor()), Label::Overflow::Ellipsis)},
                             3, row);
    h->addWidget(texts, 1, Qt::AlignVCenter);
    h->addWidget(new ui::Icon(QStringLiteral("chevron_right_rounded"), 22, dash::mutedColor(), row));
    return new DashCard(row, QMargins(18, 14, 14, 14));
}

}  // namespace

// What the page knows, apart from how it is shown. It is changed by the load functions, the
// selectors and the translator, and read by apply() and its helpers.
struct CurriculumHubPage::State {
    // The curricula; a failure shows its message and "Retry" in place of the hub.
    ListLoad list;
    QList<CurriculumInfo> curricula;
    // Empty until the first list has come. It moves as soon as the user chooses, while detail,
    // grade and subject still belong to the previous curriculum until the new detail arrives.
    std::optional<QString> code;
    CurriculumDetail detail;
    std::optional<QString> grade, subject;
    QList<StandardInfo> standards;
    int standardsVersion = 0;  // counts every new list, for the rows shown
    // The chosen curriculum's grades and subjects, then its standards: a
    // failure of either shows in the standards card with "Retry", not as
    // "No standards yet".
    ListLoad standardsLoad;
    bool detailFailed = false;  // "Retry" reads the detail again, not only the standards
    QStringList targets;  // in the order chosen
    bool translating = false;
    // At most one of the two has a value: translate() clears both before it asks and the answer
    // sets one.
    std::optional<QString> mapping, translateError;
    // The newest detail request; older answers are dropped.
    int detailRequest = 0;
};

// The widgets that change after construction, with what was last put into them. The pointers do
// not own anything; the widgets belong to their Qt parents.
struct CurriculumHubPage::Widgets {
    CurriculumService service;
    QWidget* spinner = nullptr;
    QWidget* content = nullptr;
    AdminErrorCard* failed = nullptr;
    Selector* curriculum = nullptr;
    Selector* grade = nullptr;
    Selector* subject = nullptr;
    Label* standardsTitle = nullptr;
    Label* standardsCount = nullptr;
    QWidget* standardsSpinner = nullptr;
    QWidget* standardsEmpty = nullptr;
    AdminErrorCard* standardsFailed = nullptr;
    ui::LazyColumn* standardsList = nullptr;
    // The standardsVersion the rows were made from. It starts at -1, unlike any real version, so
    // the first apply() sets the rows.
    int shownStandards = -1;
    DashFlowLayout* chips = nullptr;
    // The codes the present chips were made for, in the same order as chipWidgets.
    QStringList chipCodes;
    QList<DashChoiceChip*> chipWidgets;
    TranslateButton* translate = nullptr;
    DashErrorBox* error = nullptr;
    DashTextBox* mapping = nullptr;
    QVBoxLayout* gridSlot = nullptr;
    bool gridBuilt = false;
};

// The comparison is exact, so "gh" in small letters, an unlisted country or none at all gives the
// globe.
QString CurriculumHubPage::flagFor(const std::optional<QString>& country) {
    if (country) {
        for (const char* code : kFlagCodes) {
            if (*country != QLatin1String(code)) continue;
            // The pair of regional-indicator symbols of the two letters.
            const char32_t pair[] = {char32_t(0x1F1E6 + (code[0] - 'A')), char32_t(0x1F1E6 + (code[1] - 'A'))};
            return QString::fromUcs4(pair, 2);
        }
    }
    return QStringLiteral("\U0001F310");
}

// Builds the whole hub once, with ring, content and error card as siblings of which apply() shows
// the one that fits the state of the list.
CurriculumHubPage::CurriculumHubPage(QWidget* parent)
    : DashScaffold({}, nullptr, parent), s_(std::make_unique<State>()), w_(std::make_unique<Widgets>()) {
    auto* col = column();
    // The three blocks go in at end, end + 1 and end + 2, so the stretch stays last and keeps them
    // at the top. With only the stretch present end is 0, and it moves to position 3.
    const int end = col->count() - 1;  // before the closing stretch

    // Loading: a centred ring and nothing else.
    w_->spinner = new QWidget;
    auto* sl = new QVBoxLayout(w_->spinner);
    sl->setContentsMargins(0, 120, 0, 120);
    sl->addWidget(new ui::ProgressRing(34, 3.5, dash::accent, w_->spinner), 0, Qt::AlignCenter);
    col->insertWidget(end, w_->spinner);

    w_->content = new QWidget;
    auto* c = new QVBoxLayout(w_->content);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    col->insertWidget(end + 1, w_->content);
    w_->failed = new AdminErrorCard([this] { load(); });
    col->insertWidget(end + 2, w_->failed);

    // Selectors.
    DashFlowLayout* selectors = nullptr;
    QWidget* selectorBox = flowOf(16, 16, &selectors);
    // The choice is shown at once. Grade and subject are left alone here, because loadDetail()
    // replaces them with the first ones of the new curriculum.
    w_->curriculum = new Selector(QStringLiteral("Curriculum"), [this](const QString& code) {
        s_->code = code;
        apply();
        loadDetail(code);
    });
    // A new grade or subject keeps the detail, so only the standards are read again.
    w_->grade = new Selector(QStringLiteral("Grade"), [this](const QString& grade) {
        s_->grade = grade;
        apply();
        loadStandards();
    });
    w_->subject = new Selector(QStringLiteral("Subject"), [this](const QString& subject) {
        s_->subject = subject;
        apply();
        loadStandards();
    });
    for (Selector* sel : {w_->curriculum, w_->grade, w_->subject}) selectors->addWidget(sel);
    c->addWidget(selectorBox);
    c->addWidget(dashGap(20));

    // Standards.
    auto* standards = new QWidget;
    auto* sv = new QVBoxLayout(standards);
    sv->setContentsMargins(0, 0, 0, 0);
    sv->setSpacing(14);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new ui::Icon(QStringLiteral("checklist_rounded"), 22, dash::accentTextColor(), standards));
    w_->standardsTitle = dashLabel(QString(), dash::text(dash::type::cardTitle, 800), Label::Overflow::Ellipsis, standards);
    head->addWidget(w_->standardsTitle, 1);
    w_->standardsCount = dashLabel(QString(), dash::text(dash::type::label, 800, dash::mutedColor()), Label::Overflow::Clip, standards);
    head->addWidget(w_->standardsCount);
    sv->addLayout(head);
    w_->standardsSpinner = new QWidget(standards);
    auto* ssl = new QVBoxLayout(w_->standardsSpinner);
    ssl->setContentsMargins(0, 40, 0, 40);
    ssl->addWidget(new ui::ProgressRing(28, 3, dash::accent, w_->standardsSpinner), 0, Qt::AlignCenter);
    sv->addWidget(w_->standardsSpinner);
    w_->standardsEmpty = new DashEmptyState(QStringLiteral("inbox_rounded"), QStringLiteral("No standards yet"),
                                            QStringLiteral("No standards seeded for this grade/subject."), standards);
    sv->addWidget(w_->standardsEmpty);
    // Two different requests can have failed behind this one card. After a failed detail the
    // grades on hand may be those of another curriculum, so the detail must come first. The number
    // from begin() is not kept: loadDetail() ends that wait itself, by a failure or by going on to
    // loadStandards().
    w_->standardsFailed = new AdminErrorCard([this] {
        if (s_->detailFailed && s_->code) {
            s_->standardsLoad.begin();  // the ring while the detail is read again
            apply();
            loadDetail(*s_->code);
        } else {
            loadStandards();
        }
    }, standards);
    sv->addWidget(w_->standardsFailed);
    w_->standardsList = new ui::LazyColumn(standards);
    w_->standardsList->setGap(10);
    sv->addWidget(w_->standardsList);
    c->addWidget(new DashCard(standards));
    c->addWidget(dashGap(20));

    // Translator.
    auto* tr = new QWidget;
    auto* tv = new QVBoxLayout(tr);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(12);
    auto* th = new QHBoxLayout;
    th->setSpacing(12);
    th->addWidget(new DashGradientTile(QStringLiteral("translate"), 36, 11, 19, tr));
    th->addWidget(dashLabel(QStringLiteral("Curriculum Translator"), dash::text(dash::type::cardTitle, 800), Label::Overflow::Ellipsis, tr), 1);
    tv->addLayout(th);
    tv->addWidget(dashLabel(QStringLiteral("Map this grade & subject onto other frameworks \u2014 AI aligns standards, "
                                           "competencies, Bloom levels and assessments."),
                            dash::text(dash::type::meta, 400, dash::mutedColor()), Label::Overflow::Wrap, tr));
    tv->addWidget(dashLabel(QStringLiteral("Translate to"), dash::text(dash::type::secondary, 700, dash::mutedColor()),
                            Label::Overflow::Clip, tr));
    // Stays empty here; applyTranslator() makes the chips once the curricula are known.
    tv->addWidget(flowOf(8, 8, &w_->chips, tr));
    w_->translate = new TranslateButton(tr);
    tv->addWidget(w_->translate, 0, Qt::AlignLeft);
    w_->error = new DashErrorBox(QString(), tr);
    tv->addWidget(w_->error);
    w_->mapping = new DashTextBox(13.5, 1.55, 14, 0, tr);
    tv->addWidget(w_->mapping);
    c->addWidget(new DashCard(tr));
    c->addWidget(dashGap(24));

    // Supported curricula.
    c->addWidget(new DashSectionHeader(QStringLiteral("Supported Curricula")));
    c->addWidget(dashGap(12));
    // An empty place for the grid, which needs the number of curricula and so is built by apply()
    // when they have come.
    auto* gridBox = new QWidget;
    w_->gridSlot = new QVBoxLayout(gridBox);
    w_->gridSlot->setContentsMargins(0, 0, 0, 0);
    c->addWidget(gridBox);

    // From here on all pointers in w_ are set, which apply() takes for granted.
    apply();
    load();
}

CurriculumHubPage::~CurriculumHubPage() = default;

// Reads the curricula, chooses one and starts the chain with its detail. An answer overtaken by a
// newer call is dropped.
void CurriculumHubPage::load() {
    const int number = s_->list.begin();
    apply();
    w_->service.list(this, [this, number](Result<QList<CurriculumInfo>> r) {
        if (!s_->list.finish(number, r)) return;
        // An empty list is a success, yet no standards request will follow it. The standards load
        // is therefore begun and finished on the spot, so that the card shows its empty state
        // instead of waiting.
        if (!r.ok() || r.value().isEmpty()) {
            // No curricula at all: nothing to read standards of.
            if (r.ok()) s_->standardsLoad.finish(s_->standardsLoad.begin(), r);
            apply();
            return;
        }
        const QList<CurriculumInfo>& list = r.value();
        // Starts with the first curriculum that has standards, so the page does not open on an
        // empty list: counts of 0, 12 and 40 choose the second. If all are 0 the first is taken,
        // which exists because an empty list has returned above.
        auto chosen = std::find_if(list.begin(), list.end(), [](const CurriculumInfo& c) { return c.standardsCount() > 0; });
        if (chosen == list.end()) chosen = list.begin();
        const QString code = chosen->code();
        s_->curricula = list;
        s_->code = code;
        apply();
        loadDetail(code);
    });
}

// Each call raises detailRequest and remembers its value. If the user picks one curriculum as
// request 1 and another as request 2, the answer to 1 no longer matches and is ignored, even when
// it comes last.
void CurriculumHubPage::loadDetail(const QString& code) {
    const int request = ++s_->detailRequest;
    // What is shown stays until the detail has come; a failure keeps the
    // previous grades and subjects, and says so in place of the standards.
    w_->service.detail(code, this, [this, request](Result<CurriculumDetail> r) {
        if (request != s_->detailRequest) return;
        if (!r.ok()) {
            s_->detailFailed = true;
            // The failure is entered under a new number, which also outdates any standards request
            // still under way; its answer could otherwise replace the error with the previous
            // curriculum's list.
            s_->standardsLoad.fail(s_->standardsLoad.begin(), r.apiError());
            apply();
            return;
        }
        s_->detailFailed = false;
        s_->detail = r.value();
        const QStringList& grades = s_->detail.grades();
        const QStringList& subjects = s_->detail.subjects();
        // The old choice may not exist in the new curriculum, so both fall back to the first
        // entry, or to none when the curriculum lists none. This has to happen before
        // loadStandards(), which sends them.
        s_->grade = grades.isEmpty() ? std::nullopt : std::optional<QString>(grades.first());
        s_->subject = subjects.isEmpty() ? std::nullopt : std::optional<QString>(subjects.first());
        apply();
        loadStandards();
    });
}

// Reads the standards for the current code, grade and subject; grade and subject may be empty and
// are passed on as such. Quick changes of the selectors overlap, and only the answer to the newest
// request is stored.
void CurriculumHubPage::loadStandards() {
    if (!s_->code) return;
    const int number = s_->standardsLoad.begin();
    apply();
    w_->service.standards(*s_->code, s_->grade, s_->subject, this, [this, number](Result<QList<StandardInfo>> r) {
        if (!s_->standardsLoad.finish(number, r)) return;
        if (r.ok()) {
            s_->standards = r.value();
            // Raised only with a new list, so a failure leaves the rows as they are, merely hidden
            // behind the error card.
            ++s_->standardsVersion;
        }
        apply();
    });
}

void CurriculumHubPage::toggleTarget(const QString& code) {
    // removeOne() tells whether the code was there, so one call both tests and removes. A code
    // chosen again goes to the end: from A, B a tap on A leaves B, and another gives B, A.
    if (!s_->targets.removeOne(code)) s_->targets << code;
    apply();
}

void CurriculumHubPage::translate() {
    // All three optionals must hold a value before they are dereferenced below. The test of
    // translating keeps a second tap from starting a parallel request.
    if (!s_->code || !s_->grade || !s_->subject || s_->targets.isEmpty() || s_->translating) return;
    s_->translating = true;
    // The old result goes before the request starts, so it is not taken for the answer to the new
    // targets.
    s_->mapping.reset();
    s_->translateError.reset();
    apply();
    w_->service.translate(*s_->code, *s_->grade, *s_->subject, s_->targets, this, [this](Result<TranslationResult> r) {
        if (r.ok()) s_->mapping = r.value().mapping();
        else if (const ApiException* e = r.apiError())
            s_->translateError = e->statusCode == 502 ? kAiNotSetUp : e->message;
        // Reset on success and failure alike; otherwise the button would stay in its loading look
        // and the guard above would refuse every later try.
        s_->translating = false;
        apply();
    });
}

// The one way from State to the screen, called after every change. Its helpers compare before they
// rebuild anything costly, which makes frequent calls cheap.
void CurriculumHubPage::apply() {
    w_->spinner->setVisible(s_->list.isLoading());
    w_->content->setVisible(s_->list.isLoaded());
    w_->failed->setVisible(s_->list.hasFailed());
    // error() is dereferenced only in the failed state.
    if (s_->list.hasFailed()) w_->failed->setMessage(*s_->list.error());
    applySelectors();
    applyStandards();
    applyTranslator();
    // The grid is made once, on the first pass that has curricula, and holds its own copy of the
    // list. Later calls, such as those for a new grade, leave it alone.
    if (!w_->gridBuilt && !s_->curricula.isEmpty()) {
        w_->gridBuilt = true;
        // Cards are made as their rows come into view.
        auto* grid = new DashLazyGrid(
            int(s_->curricula.size()), [list = s_->curricula](int i) { return curriculumCard(list.at(i)); }, 250, 2.6);
        w_->gridSlot->addWidget(grid);
        grid->show();  // at once, not on the next layout pass
    }
}

// Curricula show their names but are chosen by code; for grades and subjects the value is also the
// text. Before anything has loaded the lists are empty and each selector shows a dash.
void CurriculumHubPage::applySelectors() {
    QStringList codes, names;
    for (const CurriculumInfo& c : s_->curricula) {
        codes << c.code();
        names << c.name();
    }
    w_->curriculum->set(codes, names, s_->code);
    w_->grade->set(s_->detail.grades(), s_->detail.grades(), s_->grade);
    w_->subject->set(s_->detail.subjects(), s_->detail.subjects(), s_->subject);
}

void CurriculumHubPage::applyStandards() {
    // For a grade "Grade 5" and a subject "Science" the title reads "Standards · Grade 5 Science";
    // a missing part is left blank.
    w_->standardsTitle->setText(QStringLiteral("Standards \u00B7 ") + s_->grade.value_or(QString()) + QLatin1Char(' ') +
                                s_->subject.value_or(QString()));
    w_->standardsCount->setText(QString::number(s_->standards.size()));
    const ListLoad& load = s_->standardsLoad;
    // The count belongs to the stored list, so it is hidden while another one is loading or has
    // failed.
    w_->standardsCount->setVisible(load.isLoaded());
    w_->standardsSpinner->setVisible(load.isLoading());
    w_->standardsEmpty->setVisible(load.isLoaded() && s_->standards.isEmpty());
    w_->standardsFailed->setVisible(load.hasFailed());
    if (load.hasFailed()) w_->standardsFailed->setMessage(*load.error());
    w_->standardsList->setVisible(load.isLoaded() && !s_->standards.isEmpty());
    // Choosing a grade calls apply() before the new standards are there; the version is still the
    // same then, and the rows are made again only when the answer has been stored.
    if (w_->shownStandards != s_->standardsVersion) {
        w_->shownStandards = s_->standardsVersion;
        w_->standardsList->setRows(int(s_->standards.size()),
                                   [list = s_->standards](int i) { return new StandardRow(list.at(i)); });
    }
}

void CurriculumHubPage::applyTranslator() {
    QStringList codes;
    QStringList names;
    for (const CurriculumInfo& c : s_->curricula) {
        // A curriculum is not offered as a target for itself, so the set of chips changes when
        // another one is selected.
        if (s_->code && c.code() == *s_->code) continue;
        codes << c.code();
        names << c.name();
    }
    // Toggling a target leaves the codes as they are, so the chips survive it. That lets the blend
    // of a tapped chip run on, and a chip is not removed from within its own tap.
    if (codes != w_->chipCodes) {
        w_->chipCodes = codes;
        clearLayout(w_->chips);
        w_->chipWidgets.clear();
        QWidget* box = w_->chips->parentWidget();
        for (int i = 0; i < codes.size(); ++i) {
            const QString code = codes[i];
            // A target chip: a check box whose look blends in 150 ms.
            auto* chip = new DashChoiceChip(names[i], {12.5, QMargins(14, 8, 14, 8), 150, QAccessible::CheckBox}, box);
            chip->setOnTap([this, code] { toggleTarget(code); });
            w_->chips->addWidget(chip);
            w_->chipWidgets << chip;
            // A child added to a parent already on screen stays hidden until it is shown.
            chip->show();
        }
    }
    // codes can be indexed with the chips' positions because at this point it equals chipCodes,
    // from which the chips were made.
    for (int i = 0; i < w_->chipWidgets.size(); ++i) w_->chipWidgets[i]->setOn(s_->targets.contains(codes[i]), true);

    const bool enabled = !s_->targets.isEmpty() && !s_->translating;
    w_->translate->set(s_->translating, enabled, [this] { translate(); });
    w_->error->setVisible(s_->translateError.has_value());
    if (s_->translateError) w_->error->setText(*s_->translateError);
    w_->mapping->setVisible(s_->mapping.has_value());
    // Later passes find the same text in the box and leave it untouched.
    if (s_->mapping && w_->mapping->text() != *s_->mapping) w_->mapping->setText(*s_->mapping);
}
