/*
 * Builds a page of creation tiles above a grid of sample cards, and runs the picture-generating
 * dialog that some of the tiles open. A tile passes its label to onCreate, which either shows a
 * short notice or opens a GenerateDialog for that label. The dialog sends the typed description
 * through MediaService, and the reply comes back to a callback that stores a URL or an error text.
 * Everything the dialog shows is derived from that stored state by its apply(), so each state
 * change has to be followed by a call to it.
 */
#include "features/resource_studio/presentation/pages/resource_studio_page.h"

#include "core/services/media_service.h"
#include "core/theme/theme_controller.h"
#include "core/ui/icons.h"
#include "core/ui/network_image.h"
#include "core/ui/painters.h"
#include "core/ui/ui_helpers.h"
#include "features/dashboard/presentation/widgets/dash_tools.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

using ui::Label;
using ui::ThemeColor;

const QString ResourceStudioPage::recommendedImageProvider = QStringLiteral("fal.ai");

namespace {

// The label is more than display text: it is handed to onCreate, compared in generatesImage and
// used as the start of the dialog's prompt. Renaming one here without changing the list in
// generatesImage turns a picture kind into a "coming soon" notice.
struct Kind {
    const char* label;
    const char* icon;
    QColor color;
};

const Kind kKinds[] = {
    {"Poster", "image", dash::accent},          {"Worksheet", "description", dash::teal},
    {"Presentation", "slideshow", dash::blue},  {"Mind Map", "account_tree", dash::violet},
    {"Infographic", "insights", dash::amber},   {"Flashcards", "style", dash::red},
    {"Science Diagram", "biotech", dash::teal}, {"Timeline", "timeline", dash::accent},
    {"Image Generator", "auto_fix_high", dash::violet}, {"Video", "movie_creation", dash::red},
    {"Voice Narration", "record_voice_over", dash::blue}, {"Brand Kit", "palette", dash::amber},
};

// Both strings are read as UTF-8, since the subtitles contain a non-ASCII middle dot.
struct Recent {
    const char* title;
    const char* subtitle;
    QColor color;
};

const Recent kRecent[] = {
    {"Photosynthesis Poster", "Poster \u00B7 2h ago", dash::accent},
    {"Algebra Worksheet", "Worksheet \u00B7 Yesterday", dash::teal},
    {"Solar System Slides", "Presentation \u00B7 2d ago", dash::blue},
};

// The coloured band of a recent creation, rounded at the top.
class CreationBand final : public QWidget {
public:
    explicit CreationBand(const QColor& color) : color_(color) { setFixedHeight(78); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        // The shape below is drawn 20 taller than the widget, so 98 for a height of 78, and the
        // clip cuts off that extra part. Its lower rounded corners fall in the cut, which leaves a
        // straight bottom edge against the texts.
        p.setClipRect(r);
        ui::paintRoundedRect(p, r.adjusted(0, 0, 0, 20), 20,
                             ui::linearGradient(r, dash::withAlpha(color_, 0.85), dash::mix(color_, QColor(Qt::black), 0.2)));
        ui::paintIcon(p, r, QStringLiteral("auto_awesome_rounded"), 30, dash::withAlpha(Qt::white, 0.9));
    }

private:
    QColor color_;
};

// The card gets no parent here, so the caller has to place it in a widget that takes it over. Its
// margins are zero so that the band reaches the card's edges; the texts bring their own padding
// instead.
QWidget* recentCreation(const Recent& r) {
    auto* col = new QWidget;
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(new CreationBand(r.color));
    auto* texts = dashColumn({dashLabel(QString::fromUtf8(r.title), dash::text(dash::type::emphasis, 700), Label::Overflow::Ellipsis),
                              dashLabel(QString::fromUtf8(r.subtitle), dash::text(dash::type::meta, 400, dash::mutedColor()),
                                        Label::Overflow::Ellipsis)},
                             4, col);
    texts->layout()->setContentsMargins(16, 12, 16, 14);
    v->addWidget(texts);
    // Takes up spare height when the card is taller than its content, keeping band and texts
    // together at the top.
    v->addStretch(1);
    return new DashCard(col, QMargins(0, 0, 0, 0));
}

// The description field: two lines high, growing to three, then scrolling;
// its border turns blue and thicker while it has the focus.
class PromptField final : public QWidget {
public:
    PromptField() {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(12, 8, 12, 8);
        edit_ = new QTextEdit(this);
        edit_->setAcceptRichText(false);
        // Tab moves on to the next control instead of typing a tab character, so the keyboard can
        // leave the field.
        edit_->setTabChangesFocus(true);
        edit_->setFrameShape(QFrame::NoFrame);
        edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit_->setPlaceholderText(QStringLiteral("Describe what to create\u2026"));
        edit_->setAccessibleName(edit_->placeholderText());
        edit_->document()->setDocumentMargin(2);
        // The editor's own background has to stay transparent, here and in the palette, or it
        // would cover the rounded fill that paintEvent draws on this outer widget.
        edit_->viewport()->setAutoFillBackground(false);
        QPalette pal = edit_->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        edit_->setPalette(pal);
        // Focus goes to the inner editor, not to this widget, so its focus events are watched to
        // repaint the border.
        edit_->installEventFilter(this);
        box->addWidget(edit_);
        restyle();
        connect(&ThemeController::instance(), &ThemeController::metricsChanged, this, [this] { restyle(); });
        dash::followTheme(this);
        // Typing, pasting and rewrapping at a new width can all change the document's size, and
        // each such change refits the height.
        connect(edit_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { fit(); });
    }

    QTextEdit* edit() const { return edit_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = currentTheme();
        const bool focused = edit_->hasFocus();
        const double w = focused ? 1.6 : 1;
        // The outline is centred on the rectangle's edge, so the rectangle is inset by half the
        // pen width: 0.8 for the focused 1.6. Without that the outer half of the line would be cut
        // off.
        ui::paintRoundedRect(p, QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), 12,
                             dash::withAlpha(dash::highest(t), 0.4),
                             focused ? dash::accent : dash::withAlpha(dash::divider(t), 0.9), w);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == edit_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) update();
        return QWidget::eventFilter(watched, e);
    }

private:
    // The editor and its document get the same font because fit() takes the line height from the
    // first and the content height from the second.
    void restyle() {
        const QFont f = dash::text(dash::type::label).resolve().font(currentTextScale());
        edit_->setFont(f);
        edit_->document()->setDefaultFont(f);
        fit();
    }
    // Two to three lines of text, then the field scrolls.
    void fit() {
        // With a line spacing of 20 and a document margin of 2, the limits are 44 and 64. One line
        // (24) still gives 44, three lines give 64, and five lines (104) stay at 64 and scroll.
        // Fractions are rounded up so that the last line is not clipped.
        const double line = QFontMetricsF(edit_->font()).lineSpacing();
        const double docH = edit_->document()->documentLayout()->documentSize().height();
        const double margin = 2 * edit_->document()->documentMargin();
        const double h = std::clamp(docH, 2 * line + margin, 3 * line + margin);
        edit_->setFixedHeight(int(std::ceil(h)));
        // The extra 1 is slack, so that a tiny excess over three lines does not bring up the
        // scroll bar.
        edit_->setVerticalScrollBarPolicy(docH > 3 * line + margin + 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }

    QTextEdit* edit_;
};

// The image-generation dialog of one kind of resource.
class GenerateDialog final : public DashToolDialog {
public:
    explicit GenerateDialog(const QString& kind)
        : DashToolDialog(new DashGradientTile(QStringLiteral("auto_fix_high"), 40, 12, 22),
                         QStringLiteral("Generate ") + kind),
          kind_(kind) {
        field_ = new PromptField;
        // The text starts as, say, "Poster for " with the cursor behind it, so the user only has
        // to finish the sentence.
        field_->edit()->setPlainText(kind + QStringLiteral(" for "));
        field_->edit()->moveCursor(QTextCursor::End);
        body()->addWidget(field_);
        busyArea_ = dashBusyArea(200, QStringLiteral("Generating\u2026"), this);
        body()->addWidget(busyArea_);
        pictureBox_ = new QWidget(this);
        auto* pv = new QVBoxLayout(pictureBox_);
        pv->setContentsMargins(0, 0, 0, 0);
        body()->addWidget(pictureBox_);
        notLoaded_ = dashLabel(QStringLiteral("Could not load image"), dash::text(dash::type::body, 500, dash::mutedColor()),
                               Label::Overflow::Ellipsis, this);
        notLoaded_->setAlignment(Qt::AlignCenter);
        notLoaded_->setFixedHeight(80);
        body()->addWidget(notLoaded_);
        error_ = new DashErrorBox(QString(), this);
        body()->addWidget(error_);
        button_ = new DashWideButton(QString(), [this] { generate(); }, this);
        body()->addWidget(button_);
        // Sets the first button label, which was created empty, and hides the busy area, picture
        // and error box.
        apply();
    }

    // Returns the inner editor rather than the PromptField around it, because the editor is what
    // takes keyboard focus.
    QWidget* field() const { return field_->edit(); }

private:
    // Blank text or a request still in progress makes this a no-op. Otherwise the earlier result
    // is cleared before the request starts, so an old picture or error never shows beside the busy
    // area. For the kind "Poster" and the text "Poster for cells", the prompt sent is "Poster:
    // Poster for cells".
    void generate() {
        const QString text = field_->edit()->toPlainText().trimmed();
        if (text.isEmpty() || s_.busy) return;
        s_.busy = true;
        s_.error.reset();
        s_.imageUrl.reset();
        delete picture_;
        // Must be cleared along with the delete, since apply() runs next and tests this pointer.
        picture_ = nullptr;
        apply();
        const QString prompt = kind_ + QStringLiteral(": ") + text;
        MediaService().generateImage(prompt, this, [this, prompt](Result<QString> r) {
            if (r.ok()) {
                s_.imageUrl = r.value();
                // Downloaded afresh for every generation.
                picture_ = new ui::NetworkImage(r.value(), 14, 340, pictureBox_);
                picture_->setAccessibleName(prompt);
                pictureBox_->layout()->addWidget(picture_);
                // The picture loads after this callback has set it up, so a later failure reaches
                // the "Could not load image" label only through this refresh.
                connect(picture_, &ui::NetworkImage::statusChanged, this, [this] { apply(); });
            }
            else if (const ApiException* e = r.apiError())
                s_.error = e->statusCode == 502 ? QStringLiteral("Image AI isn\u2019t set up yet \u2014 add a ") +
                                                      ResourceStudioPage::recommendedImageProvider +
                                                      QStringLiteral(" key in Admin \u2192 Integrations.")
                                                : e->message;
            // Cleared only once the outcome is stored, so the single apply() below moves straight
            // from the busy area to the result.
            s_.busy = false;
            apply();
        });
    }

    void apply() {
        busyArea_->setVisible(s_.busy);
        // Needs both the URL and the widget. A failed download still counts as a picture here,
        // which is why the failure label appears together with the box and not in place of it.
        const bool showPicture = !s_.busy && s_.imageUrl.has_value() && picture_;
        pictureBox_->setVisible(showPicture);
        notLoaded_->setVisible(showPicture && picture_->status() == ui::NetworkImage::Status::failed);
        error_->setVisible(!s_.busy && !s_.imageUrl && s_.error.has_value());
        if (s_.error) error_->setText(*s_.error);
        // The URL is reset when a request starts, so the label goes back to "Generate" while busy
        // and becomes "Regenerate" only after a successful reply.
        button_->setLabel(s_.imageUrl ? QStringLiteral("Regenerate") : QStringLiteral("Generate"));
        button_->setHeld(s_.busy);
    }

    QString kind_;
    struct State {
        bool busy = false;
        std::optional<QString> imageUrl, error;
    } s_;
    PromptField* field_;
    QWidget* busyArea_;
    QWidget* pictureBox_;
    // Null until a request succeeds. It is a child of pictureBox_, which deletes it with the
    // dialog unless generate() has done so earlier.
    ui::NetworkImage* picture_ = nullptr;
    Label* notLoaded_;
    DashErrorBox* error_;
    DashWideButton* button_;
};

}  // namespace

// The match is exact and case-sensitive: "Mind Map" gives true, "mind map" and "Worksheet" give
// false.
bool ResourceStudioPage::generatesImage(const QString& kind) {
    static const QStringList kinds = {QStringLiteral("Poster"),          QStringLiteral("Infographic"),
                                      QStringLiteral("Science Diagram"), QStringLiteral("Image Generator"),
                                      QStringLiteral("Mind Map"),        QStringLiteral("Timeline")};
    return kinds.contains(kind);
}

ResourceStudioPage::ResourceStudioPage(QWidget* parent)
    : DashScaffold({}, new DashActionButton(QStringLiteral("add_rounded"), QStringLiteral("Blank Canvas")), parent) {
    QList<QWidget*> tiles;
    for (const Kind& k : kKinds) {
        const QString label = QString::fromUtf8(k.label);
        // The label is captured by value because the loop's variable is gone by the time the tile
        // is clicked.
        tiles << new DashToolTile({label, QString::fromLatin1(k.icon), k.color, DashToolTile::Square::gradient, 12.5, 1},
                                  [this, label] { onCreate(label); });
    }
    QList<QWidget*> recent;
    for (const Recent& r : kRecent) recent << recentCreation(r);
    QVBoxLayout* col = column();
    // Inserting at the stretch's index pushes it down each time. If the column held only the
    // stretch, the seven widgets would take 0 to 6 and the stretch would end at 7.
    int at = col->count() - 1;  // before the closing stretch
    // The casts give the entries one common pointer type, without which the braced list could not
    // be deduced.
    for (QWidget* w : {static_cast<QWidget*>(new DashSectionHeader(QStringLiteral("Create New"))), dashGap(12),
                       static_cast<QWidget*>(new DashAutoGrid(tiles, 200, 1.15)), dashGap(28),
                       static_cast<QWidget*>(new DashSectionHeader(QStringLiteral("Recent Creations"), QStringLiteral("View all"))),
                       dashGap(12), static_cast<QWidget*>(new DashAutoGrid(recent, 280, 1.5))})
        col->insertWidget(at++, w);
}

void ResourceStudioPage::onCreate(const QString& label) {
    if (!generatesImage(label)) {
        showSnack(this, label + QStringLiteral(" editor is coming soon"));
        return;
    }
    auto* dialog = new GenerateDialog(label);
    DashToolDialog::open(this, dialog);
    // Typing then continues directly after the prefilled text, where the dialog left the cursor.
    dialog->field()->setFocus(Qt::OtherFocusReason);
}
