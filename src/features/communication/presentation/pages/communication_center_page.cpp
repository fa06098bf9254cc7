/*
 * Shows conversations and announcements in two tabs and starts chats and posts from them.
 * Everything on screen follows state_: an action or a finished load changes it and then calls
 * apply(), which shows, hides and refills the widgets. load() reads both lists in sequence and
 * raises a version number when they are stored, and apply() rebuilds the rows only when that
 * number has moved. Starting a chat runs from newChat() through a contact sheet to openChat(), and
 * the chat page triggers a new load() when it is destroyed.
 */
#include "features/communication/presentation/pages/communication_center_page.h"

#include "core/app/quorvin_app.h"
#include "core/router/router.h"
#include "core/ui/changes.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/lazy_column.h"
#include "core/ui/overlay_host.h"
#include "core/ui/ui_helpers.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/communication/presentation/pages/chat_screen.h"
#include "features/communication/presentation/widgets/announcement_dialog.h"
#include "features/dashboard/presentation/widgets/dash_sheets.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {

// The position in this list is the tab number used everywhere else: state_.tab, setTab() and the
// tests for 0 and 1 in apply(). Reordering the names means changing those too.
const QStringList kTabs{QStringLiteral("Messages"), QStringLiteral("Announcements")};

// Two segments of equal width on a shared track; the chosen one is filled
// with the brand gradient, which slides over in 150 ms.
class SegmentedTabs final : public QWidget {
public:
    // A tap only reports its index through onSelect and changes nothing here. The highlight moves
    // when the owner answers with setSelected(), so the control cannot disagree with the owner's
    // state.
    SegmentedTabs(std::function<void(int)> onSelect, QWidget* parent = nullptr) : QWidget(parent) {
        setFixedHeight(48);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 4, 4, 4);
        row->setSpacing(0);
        for (int i = 0; i < kTabs.size(); ++i) {
            auto* seg = new ui::Tappable(this, QAccessible::PageTab);
            seg->setCornerRadius(12);
            seg->setAccessibleName(kTabs[i]);
            auto* box = new QHBoxLayout(seg);
            box->setContentsMargins(8, 0, 8, 0);
            auto* text = dashLabel(kTabs[i], dash::text(dash::type::label, 700), ui::Label::Overflow::Ellipsis, seg);
            text->setAlignment(Qt::AlignCenter);
            box->addWidget(text);
            seg->setOnTap([onSelect, i] { onSelect(i); });
            row->addWidget(seg, 1);
            segments_ << seg;
            texts_ << text;
        }
        slide_ = new QVariantAnimation(this);
        slide_->setDuration(150);
        connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            at_ = v.toDouble();
            update();
        });
        dash::followTheme(this);
    }
    // Called from every apply(), often with the index unchanged; then only the colours are set
    // again and a slide under way goes on. The first call finds selected_ at -1 and puts the fill
    // straight in place, so the page does not open with a slide.
    void setSelected(int index) {
        for (int i = 0; i < segments_.size(); ++i) {
            segments_[i]->setSelected(i == index);
            segments_[i]->setFeedbackColor(i == index ? QColor(Qt::white) : QColor());
            texts_[i]->setColor(i == index ? ui::ThemeColor(Qt::white) : dash::mutedColor());
        }
        if (selected_ < 0) at_ = index;
        else if (index != selected_) {
            slide_->stop();
            // The slide starts from where the fill is now, not from the old tab, so a quick change
            // of mind half-way, say at 0.5, turns back from 0.5 without a jump.
            slide_->setStartValue(at_);
            // The index becomes a double to match the start value: QVariantAnimation needs both
            // ends in the same type to interpolate.
            slide_->setEndValue(double(index));
            slide_->start();
        }
        selected_ = index;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = currentTheme();
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        dash::paintBox(p, r, 16, dash::surface(t), dash::withAlpha(dash::divider(t), 0.6));
        // The track keeps 4 pixels free on each side. At a width of 408 a segment is (408 - 8) / 2
        // = 200 wide, and with at_ at 0.5 the fill starts at 4 + 0.5 * 200 = 104, half-way between
        // the tabs.
        const double w = (width() - 8.0) / segments_.size();
        const QRectF fill(4 + at_ * w, 4, w, height() - 8);
        ui::paintRoundedRect(p, fill, 12, ui::brandGradient(fill));
    }

private:
    QList<ui::Tappable*> segments_;
    QList<ui::Label*> texts_;
    QVariantAnimation* slide_;
    // Position of the fill in segments, fractional during a slide; selected_ holds the whole
    // number it is heading for.
    double at_ = 0;
    int selected_ = -1;
};

// A round avatar tinted with the primary colour showing the name's first
// character upper-cased, "?" for an empty name.
class LetterAvatar final : public QWidget {
public:
    LetterAvatar(const QString& name, int size, QWidget* parent = nullptr)
        : QWidget(parent), letter_(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper()) {
        // A character outside the basic plane, such as an emoji, takes two UTF-16 units. left(1)
        // would cut it in half and draw a broken glyph, so both units are taken.
        if (!name.isEmpty() && name.at(0).isHighSurrogate()) letter_ = name.left(2);
        setFixedSize(size, size);
        // The avatar lies inside a tappable row; without this a press on it would not go straight
        // to the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(letter_);
    }
    QString letter() const { return letter_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(dash::withAlpha(dash::accent, 0.12));
        p.drawEllipse(QRectF(rect()));
        // Both sizes follow the circle: an avatar 44 wide asks for a text size of 17.6 and gives
        // the letter 35.2 pixels of width.
        p.setFont(ui::fittedFont(dash::text(width() * 0.4, 800).resolve().font(currentTextScale()), letter_, 0.8 * width()));
        p.setPen(dash::readableColor(dash::accent, 0.12).resolve());
        p.drawText(rect(), Qt::AlignCenter, letter_);
    }

private:
    QString letter_;
};

// A small primary circle with the unread count.
class UnreadBadge final : public QWidget {
public:
    explicit UnreadBadge(qint64 count, QWidget* parent = nullptr) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(7, 2, 7, 2);
        auto* l = dashLabel(QString::number(count), dash::text(dash::type::footnote, 800, ui::ThemeColor(Qt::white)),
                            ui::Label::Overflow::Clip, this);
        l->setAlignment(Qt::AlignCenter);
        row->addWidget(l);
        setMinimumSize(22, 22);
        // Fixed in both directions, so a row's layout gives the badge its own size hint and leaves
        // spare width to the names beside it. A longer count makes the pill wider, never narrower
        // than 22.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintPill(p, rect(), dash::accent);
    }
};

// One conversation: avatar, name over last message, and the unread badge. The text column has the
// only stretch, so long texts are cut with an ellipsis before the avatar or badge loses room. With
// nothing unread no badge is made at all.
class ThreadRow final : public ui::Tappable {
public:
    ThreadRow(const ChatThread& t, Action onTap) {
        setCornerRadius(14);
        setAccessibleName(t.name());
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        row->addWidget(new LetterAvatar(t.name(), 44, this));
        row->addWidget(dashColumn({dashLabel(t.name(), dash::text(dash::type::emphasis, 800), ui::Label::Overflow::Ellipsis),
                                   dashLabel(t.lastMessage(), dash::text(dash::type::note, 400, dash::mutedColor()),
                                             ui::Label::Overflow::Ellipsis)},
                                  3),
                       1);
        if (t.unread() > 0) row->addWidget(new UnreadBadge(t.unread(), this));
        setOnTap(std::move(onTap));
    }
};

// The one-pixel line in the divider colour at 60 % between two conversations.
void paintDivider(QPainter& p, const QRect& gap) {
    p.fillRect(gap, dash::withAlpha(dash::divider(currentTheme()), 0.6));
}

// Returns a card without a parent, for the list that asked for it to take over. The title wraps,
// so the audience chip is aligned to the top and stays beside its first line. An announcement
// without an author reads "by Staff".
QWidget* announcementCard(const Announcement& a) {
    auto* head = new QWidget;
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new ui::Icon(QStringLiteral("campaign_rounded"), 18, dash::accentTextColor()));
    row->addWidget(dashLabel(a.title(), dash::text(dash::type::lead, 800), ui::Label::Overflow::Wrap), 1);
    row->addWidget(new DashStatusChip(a.audience(), dash::teal), 0, Qt::AlignTop);
    return new DashCard(dashColumn({head, dashLabel(a.body(), dash::text(dash::type::label, 400)),
                                    dashLabel(QStringLiteral("by ") + a.author().value_or(QStringLiteral("Staff")),
                                              dash::text(dash::type::meta, 500, dash::mutedColor()))},
                                   10));
}

// One contact of the "New message" sheet.
class ContactRow final : public ui::Tappable {
public:
    ContactRow(const Contact& c, Action onTap) {
        setCornerRadius(12);
        setAccessibleName(c.name());
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(14);
        row->addWidget(new LetterAvatar(c.name(), 40, this));
        row->addWidget(dashColumn({dashLabel(c.name(), dash::text(dash::type::emphasis, 700), ui::Label::Overflow::Ellipsis),
                                   dashLabel(c.role(), dash::text(dash::type::meta, 400, dash::mutedColor()),
                                             ui::Label::Overflow::Ellipsis)},
                                  2),
                       1);
        setOnTap(std::move(onTap));
    }
};

}  // namespace

// Builds every block of both tabs once and stacks them in the scaffold; from then on apply() only
// switches their visibility. load() comes last because it calls apply() at once, which uses all
// these widgets.
CommunicationCenterPage::CommunicationCenterPage(QWidget* parent) : QWidget(parent) {
    newButton_ = new DashActionButton(QStringLiteral("edit_outlined"), QStringLiteral("New"), [this] { newChat(); });
    postButton_ =
        new DashActionButton(QStringLiteral("campaign_rounded"), QStringLiteral("Post"), [this] { postAnnouncement(); });
    auto* actions = new QWidget;
    auto* ar = new QHBoxLayout(actions);
    ar->setContentsMargins(0, 0, 0, 0);
    ar->addWidget(newButton_);
    ar->addWidget(postButton_);
    actions->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    tabs_ = new SegmentedTabs([this](int i) { setTab(i); });
    progress_ = dash::progressBlock(60, 60);
    failed_ = new AdminErrorCard([this] { load(); });
    noThreads_ = new DashEmptyState(QStringLiteral("forum_rounded"), QStringLiteral("No conversations"),
                                    QStringLiteral("Tap \u201CNew\u201D to message someone in your organization."));
    noAnnouncements_ = new DashEmptyState(QStringLiteral("campaign_rounded"), QStringLiteral("No announcements"),
                                          QStringLiteral("Tap \u201CPost\u201D to share an update with your organization."));
    // Rows are made as they come into view: a list of any length opens at once.
    threadRows_ = new ui::LazyColumn;
    threadRows_->setGap(1, paintDivider);
    dash::followTheme(threadRows_);
    threadCard_ = new DashCard(threadRows_, QMargins(8, 8, 8, 8));
    announcementBox_ = new ui::LazyColumn;
    announcementBox_->setGap(12);
    auto* scaffold = new DashScaffold(
        {tabs_, dashGap(18), progress_, failed_, noThreads_, threadCard_, noAnnouncements_, announcementBox_}, actions);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(scaffold);
    changes::reloadOn(this, {changes::announcements}, [this] { load(); });
    load();
}

// Switching tabs is a matter of view only: both lists are already in state_, so nothing is
// requested.
void CommunicationCenterPage::setTab(int tab) {
    state_.tab = tab;
    apply();
}

// Each call takes a number from state_.load, and an answer counts only while its number is the
// newest. If a second load starts while the first waits, the first one's late answer is dropped
// and cannot overwrite newer lists. A failure in either request ends the whole load as failed and
// leaves the stored lists untouched.
void CommunicationCenterPage::load() {
    const int number = state_.load.begin();
    apply();
    // Conversations first, then announcements; both or neither are stored.
    service_.threads(this, [this, number](Result<QList<ChatThread>> t) {
        if (!t.ok()) {
            if (state_.load.finish(number, t)) apply();
            return;
        }
        // Checked before the second request too, so an overtaken load does not ask for
        // announcements nobody will use. The threads travel along in the next callback and are
        // stored only once both answers are in.
        if (!state_.load.isNewest(number)) return;
        service_.announcements(this, [this, number, threads = t.value()](Result<QList<Announcement>> a) {
            if (!state_.load.finish(number, a)) return;
            if (a.ok()) {
                state_.threads = threads;
                state_.announcements = a.value();
                // Tells the next apply() that the rows are out of date; without it the new lists
                // would be stored but not shown.
                ++state_.version;
            }
            apply();
        });
    });
}

// Brings all widgets in line with state_ and may be called at any time. Of the blocks under the
// tabs, the lists and their empty states need a finished load and the matching tab, so at most one
// of those four is visible.
void CommunicationCenterPage::apply() {
    const State& s = state_;
    // The member is a plain QWidget pointer because SegmentedTabs is local to this source file;
    // the constructor puts no other type there.
    static_cast<SegmentedTabs*>(tabs_)->setSelected(s.tab);
    newButton_->setVisible(s.tab == 0);
    postButton_->setVisible(s.tab == 1);
    // shownVersion_ starts at -1 and version at 0, so the first pass fills both lists, still
    // empty. Later tab switches leave the numbers equal and keep the rows already made.
    if (shownVersion_ != s.version) {
        shownVersion_ = s.version;
        fillThreads();
        fillAnnouncements();
    }
    progress_->setVisible(s.load.isLoading());
    // A failed load is no empty list: it says so, with "Retry", on both tabs.
    failed_->setVisible(s.load.hasFailed());
    if (s.load.hasFailed()) failed_->setMessage(*s.load.error());
    const bool messages = s.load.isLoaded() && s.tab == 0;
    const bool announcements = s.load.isLoaded() && s.tab == 1;
    noThreads_->setVisible(messages && s.threads.isEmpty());
    threadCard_->setVisible(messages && !s.threads.isEmpty());
    noAnnouncements_->setVisible(announcements && s.announcements.isEmpty());
    announcementBox_->setVisible(announcements && !s.announcements.isEmpty());
}

// The row maker holds its own copy of the list. Rows are made later, while scrolling, and must
// match the count given here even if state_.threads has been replaced by then. QList shares its
// data, so the copy is cheap.
void CommunicationCenterPage::fillThreads() {
    threadRows_->setRows(int(state_.threads.size()), [this, threads = state_.threads](int i) {
        const ChatThread t = threads.at(i);
        return new ThreadRow(t, [this, t] { openChat(t.userId(), t.name()); });
    });
}

void CommunicationCenterPage::fillAnnouncements() {
    announcementBox_->setRows(int(state_.announcements.size()),
                              [list = state_.announcements](int i) { return announcementCard(list.at(i)); });
}

// Does nothing when no router is registered. The page is handed over as a function that creates
// it, so name is copied into the lambda rather than kept as a reference to the caller's string.
void CommunicationCenterPage::openChat(qint64 userId, const QString& name) {
    Router* router = QuorvinApp::current().find<Router>();
    if (!router) return;
    router->pushPage([this, userId, name]() -> QWidget* {
        auto* chat = new ChatScreen(service_, userId, name);
        // Closed by its back control or any other way: the lists are fresh again.
        connect(chat, &QObject::destroyed, this, [this] { load(); });
        return chat;
    });
}

// The dialog can outlive this page, so its answer goes through a QPointer and is ignored once the
// page has gone.
void CommunicationCenterPage::postAnnouncement() {
    QPointer<CommunicationCenterPage> self(this);
    showAnnouncementDialog(this, [self](const QString& title, const QString& body) {
        if (!self) return;
        CommunicationCenterPage* page = self;
        // The post belongs to the process: after the page has gone its
        // outcome still shows in the window, and an open page reloads.
        runChange<Json>(
            page, {QString(), {changes::announcements}, QStringLiteral("Announcement posted.")},
            [&](Callback<Json> done) { page->service_.postAnnouncement(title, body, nullptr, std::move(done)); },
            [page](Result<Json> r) {
                if (r.ok()) {
                    showSnack(page, QStringLiteral("Announcement posted."));
                    page->load();
                } else if (const ApiException* e = r.apiError()) {
                    showSnack(page, e->message);
                }
            });
    });
}

// Reads the contacts anew on each tap and opens the sheet only when there are some. A failed read
// opens nothing, and an empty list gives a short notice instead of an empty sheet.
void CommunicationCenterPage::newChat() {
    service_.contacts(this, [this](Result<QList<Contact>> r) {
        if (!r.ok()) return;
        const QList<Contact> contacts = r.value();
        if (contacts.isEmpty()) return showSnack(this, QStringLiteral("No contacts in your organization yet."));
        auto* sheet = new QWidget;
        auto* col = new QVBoxLayout(sheet);
        col->setContentsMargins(16, 20, 16, 16);
        col->setSpacing(2);
        auto* heading = dashLabel(QStringLiteral("New message"), dash::text(dash::type::sectionTitle, 800), ui::Label::Overflow::Wrap, sheet);
        // The sheet's 16 plus this 8 starts the heading at 24, in line with the avatars, whose
        // rows have the same inner margin of 8.
        heading->setContentsMargins(8, 0, 8, 8);
        col->addWidget(heading);
        auto* rows = new ui::LazyColumn(sheet);
        rows->setGap(2);
        // The row closes the sheet with its index as the answer. This copy of contacts and the one
        // in the answer callback are the same list, so the index means the same person in both.
        rows->setRows(int(contacts.size()), [sheet, contacts](int i) -> QWidget* {
            return new ContactRow(contacts.at(i), [sheet, i] { ui::Modal::closeWith(sheet, i); });
        });
        col->addWidget(rows);
        ui::SheetOptions options;
        options.accessibleName = QStringLiteral("New message");
        QPointer<CommunicationCenterPage> self(this);
        ui::OverlayHost::of(this)->showBottomSheet(dash::sheetScroll(sheet), options,
                                                   [self, contacts](const QVariant& answer) {
                                                       // A sheet dismissed without a choice gives an
                                                       // invalid answer. Validity has to be tested, not the
                                                       // number, because 0 is the first contact.
                                                       if (!self || !answer.isValid()) return;
                                                       const Contact& c = contacts.at(answer.toInt());
                                                       self->openChat(c.id(), c.name());
                                                   });
    });
}
