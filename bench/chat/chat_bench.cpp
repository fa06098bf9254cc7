// Measures conversations growing by one message, offscreen (device pixel
// ratio 1, fonts warm, the glide to the end off where the screen has a switch
// for it), against the loopback test backend and real-time server:
//   - the chat screen with 50, 500 and 5000 messages: from a new message
//     arriving, through the 5-second poll (from the timer's tick) or a
//     "message.sent" event (from the server's trigger), to the first completed
//     paint after it is in the list, and to the first that paints its bubble;
//     both include the loopback round trip and reading the whole
//     conversation, which the protocol fetches every time, so reading the
//     reply alone is timed too; and the first load, once;
//   - the shell's copilot panel and the AI studio with 500 lines: from a send
//     to the first completed paint of the user's line, and to the first
//     completed paint with the answer.
// Median of 30 runs after 5 warm-ups, as wall time and as the CPU time of the
// UI thread (the steadier figure on a busy machine). Printed, not asserted.
//
//   quorvin_chat_bench [chat|panel|studio]   (one part only)

#include "core/app/quorvin_app.h"
#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "core/responsive/copilot_panel.h"
#include "core/responsive/shell_parts.h"
#include "core/services/communication_service.h"
#include "core/services/reverb_service.h"
#include "core/session/session_cubit.h"
#include "core/storage/preference_store.h"
#include "core/storage/token_store.h"
#include "core/theme/system_appearance.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_cubit.h"
#include "core/ui/label.h"
#include "features/ai_studio/presentation/pages/ai_studio_page.h"
#include "features/communication/presentation/pages/chat_screen.h"
#include "support/pusher_server.h"
#include "support/test_backend.h"

#include "bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using quorvin::test::BackendJson;
using quorvin::test::PusherServer;
using quorvin::test::Reply;
using quorvin::test::TestBackend;

namespace {

constexpr int kWarmups = 5;
constexpr int kRuns = 30;

using bench::Sample;
using bench::Stopwatch;
using bench::median;

void report(const QString& what, const std::vector<Sample>& samples) {
    std::vector<double> wall, cpu;
    for (const Sample& s : samples) {
        wall.push_back(s.wall);
        cpu.push_back(s.cpu);
    }
    std::printf("%-58s wall %7.2f ms  cpu %7.2f ms  (wall min %6.2f, max %6.2f)\n", qPrintable(what), median(wall),
                median(cpu), *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()));
    std::fflush(stdout);
}

// Waits for the first completed paint of a top-level window (painted and
// flushed while it handles its update request) in which some widget painted
// after `ready()` held, and returns the time on `clock` then; with `label`,
// also for the first one that painted the kit label showing that text
// (`labelAt`). Gives up after five seconds (negative times).
class PaintWatch : public QObject {
public:
    Sample run(const Stopwatch& clock, const std::function<bool()>& ready, const QString& label = {}) {
        clock_ = &clock;
        ready_ = ready;
        label_ = label;
        painted_ = labelPainted_ = false;
        at_ = labelAt = Sample{-1, -1};
        qApp->installEventFilter(this);
        QElapsedTimer limit;
        limit.start();
        while (!done() && limit.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        qApp->removeEventFilter(this);
        return at_;
    }
    Sample labelAt;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (done()) return false;
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            if (!ready_()) return false;
            painted_ = true;
            if (auto* l = qobject_cast<ui::Label*>(watched); l && !label_.isEmpty() && l->text() == label_)
                labelPainted_ = true;
            return false;
        }
        const bool topLevel = watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
                              event->type() == QEvent::UpdateRequest;
        if (topLevel) {
            watched->event(event);
            if (painted_ && at_.wall < 0) at_ = clock_->now();
            if (labelPainted_ && labelAt.wall < 0) labelAt = clock_->now();
            return true;
        }
        return false;
    }

private:
    bool done() const { return at_.wall >= 0 && (label_.isEmpty() || labelAt.wall >= 0); }

    const Stopwatch* clock_ = nullptr;
    std::function<bool()> ready_;
    QString label_;
    Sample at_;
    bool painted_ = false;
    bool labelPainted_ = false;
};

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void waitUntil(const std::function<bool()>& done, int ms = 20000) { bench::waitUntil(done, ms); }


QString sentence(int i) {
    static const char* words[] = {"the", "class", "meets", "at", "three", "today", "bring", "your", "worksheet",
                                  "and", "a", "pencil", "please"};
    QString s;
    const int n = 3 + i % 11;
    for (int k = 0; k < n; ++k) s += QString::fromLatin1(words[(i + k) % 13]) + QLatin1Char(' ');
    return s + QString::number(i);
}

// The conversation the server holds with the peer (user 4), as the reply's bytes.
struct Conversation {
    qint64 nextId = 1;
    BackendJson messages = BackendJson::array();
    QByteArray body;

    void add(bool mine, const QString& text) {
        messages.push_back({{"id", nextId++}, {"mine", mine}, {"body", text.toStdString()},
                            {"sent_at", "2026-03-09T10:00:00Z"}});
        body = QByteArray::fromStdString(BackendJson({{"messages", messages}}).dump());
    }
};

struct Env {
    TestBackend backend;
    PusherServer realtime{QStringLiteral("benchkey")};
    std::shared_ptr<bench::Timers> timers = std::make_shared<bench::Timers>();
    Conversation conversation;
};

void benchChat(Env& env, int count) {
    Conversation& conv = env.conversation;
    conv = Conversation();
    for (int i = 0; i < count; ++i) conv.add(i % 3 == 0, sentence(i));

    QWidget window;
    auto* box = new QVBoxLayout(&window);
    box->setContentsMargins(0, 0, 0, 0);
    window.resize(1000, 800);
    Stopwatch loadClock;
    auto* chat = new ChatScreen(CommunicationService(), 4, QStringLiteral("Kwame Asante"));
    box->addWidget(chat);
    window.show();
    PaintWatch watch;
    const Sample loaded = watch.run(loadClock, [&] { return !chat->isLoading(); });
    std::printf("chat, %4d messages: first load to its first paint   wall %7.1f ms  cpu %7.1f ms\n", count,
                loaded.wall, loaded.cpu);
    waitUntil([&] { return env.realtime.isSubscribed(QStringLiteral("private-chat.7")); });
    settle();

    // One new message from the peer, by the poll or by an event; the time to
    // the first completed paint after it is in the list, and to the one that
    // paints its bubble (later when the list glides there).
    auto arrive = [&](bool byEvent, Sample& bubble) {
        const int before = int(chat->messages().size());
        const QString text = QStringLiteral("new message ") + QString::number(conv.nextId);
        conv.add(false, text);
        Stopwatch clock;
        if (byEvent) env.realtime.trigger(QStringLiteral("private-chat.7"), QStringLiteral("message.sent"), {{"from", 4}});
        else env.timers->last->fire();
        const Sample first = watch.run(clock, [&] { return int(chat->messages().size()) > before; }, text);
        bubble = watch.labelAt;
        settle();
        return first;
    };
    for (bool byEvent : {false, true}) {
        Sample ignored;
        for (int i = 0; i < kWarmups; ++i) arrive(byEvent, ignored);
        std::vector<Sample> firsts, bubbles;
        for (int i = 0; i < kRuns; ++i) {
            Sample bubble;
            firsts.push_back(arrive(byEvent, bubble));
            bubbles.push_back(bubble);
        }
        const QString how = byEvent ? QStringLiteral("real-time") : QStringLiteral("poll     ");
        report(QStringLiteral("chat, %1 messages: by %2 to first paint").arg(count, 4).arg(how), firsts);
        report(QStringLiteral("chat, %1 messages: by %2 to its bubble's paint").arg(count, 4).arg(how), bubbles);
    }

    // What reading the reply costs by itself (the client's JSON and records).
    std::vector<Sample> reads;
    for (int i = 0; i < kRuns; ++i) {
        Stopwatch clock;
        const Json parsed = Json::parse(conv.body.constData(), conv.body.constData() + conv.body.size());
        JsonReader reader(parsed);
        const QList<ChatMessage> list = reader.list("messages", &ChatMessage::read);
        Sample s = clock.now();
        if (list.isEmpty()) s.wall = -1;
        reads.push_back(s);
    }
    report(QStringLiteral("chat, %1 messages: reading the reply alone").arg(count, 4), reads);
}

// One panel with `lines` lines, then a send and its answer, `runs` times.
template <class Panel>
void benchAssistant(const char* name, Panel* panel, QWidget& window, int lines,
                    const std::function<int()>& size, const std::function<bool()>& busy) {
    window.show();
    settle();
    int i = 0;
    while (size() < lines) {
        panel->send(QStringLiteral("prompt ") + QString::number(i++));
        waitUntil([&] { return !busy(); });
    }
    settle();
    std::printf("%s: %d lines\n", name, size());
    PaintWatch watch;
    std::vector<Sample> asked, answered;
    for (int r = 0; r < kWarmups + kRuns; ++r) {
        const int before = size();
        const QString question = QStringLiteral("question ") + QString::number(r);
        Stopwatch clock;
        panel->send(question);
        watch.run(clock, [&] { return size() > before; }, question);
        const Sample a = watch.labelAt;
        const Sample b = watch.run(clock, [&] { return size() > before + 1 && !busy(); });
        settle();
        if (r >= kWarmups) {
            asked.push_back(a);
            answered.push_back(b);
        }
    }
    report(QStringLiteral("%1, %2 lines: send to paint of the user's line").arg(QString::fromLatin1(name)).arg(lines),
           asked);
    report(QStringLiteral("%1, %2 lines: send to paint of the answer").arg(QString::fromLatin1(name)).arg(lines),
           answered);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "1");
    qInstallMessageHandler(bench::quiet);
    QApplication app(argc, argv);
    const QByteArray only = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    auto runs = [&only](const char* part) { return only.isEmpty() || only == part; };

    Env env;
    if (!env.backend.isListening() || !env.realtime.isListening()) {
        std::fprintf(stderr, "quorvin_chat_bench: no loopback port\n");
        return 1;
    }
    env.backend.on("GET", "/messages/4", [&env](const quorvin::test::RecordedRequest&, const quorvin::test::PathArgs&) {
        return Reply::raw(200, "application/json", env.conversation.body);
    });
    env.backend.reply("POST", "/messages/4", Reply::json({{"message", {{"id", 0}}}}, 201));
    env.backend.reply("POST", "/ai/copilot/teacher", Reply::json({{"text", "Here is a short answer to that."}}));
    quorvin::test::addBroadcastAuthRoute(env.backend, env.realtime, [](const QString& token) -> std::optional<qint64> {
        if (token == QLatin1String("tok-7")) return 7;
        return std::nullopt;
    });

    QTemporaryDir profile;
    QuorvinApp scope;
    QuorvinApp::setCurrent(&scope);
    scope.provide<::Timers>(env.timers);
    scope.provide(std::make_shared<PreferenceStore>(profile.filePath(QStringLiteral("prefs.ini"))));
    scope.provide(std::make_shared<ThemeAnimation>(ThemeAnimation{0}));
    scope.provide(std::make_shared<SystemAppearance>(false));
    ApiClient::Options options;
    options.token = [] { return std::optional<QString>(QStringLiteral("tok-7")); };
    scope.provide(std::make_shared<ApiClient>(env.backend.baseUrl(), options));
    scope.provide(std::make_shared<ReverbEndpoint>(ReverbEndpoint{env.realtime.clientUrl()}));
    TokenStore::saveUser(Json{{"id", 7}, {"name", "Ama"}});
    AppUser::Fields f;
    f.name = QStringLiteral("Ama Mensah");
    f.isAuthenticated = f.emailVerified = f.phoneVerified = true;
    const AppUser user(f);
    SessionCubit::instance().emit(user);
    ThemeCubit::instance().setLightMode();
    ThemeController::instance().setAnimationsEnabled(false);
    shell::setAnimationsEnabled(false);

    std::printf("offscreen, device pixel ratio %.0f, median of %d after %d warm-ups\n", app.devicePixelRatio(), kRuns,
                kWarmups);
    if (runs("chat"))
        for (int n : {50, 500, 5000}) benchChat(env, n);
    if (runs("panel")) {
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        auto* panel = new shell::AiPanel(user, {}, 360);
        box->addWidget(panel);
        window.resize(360, 900);
        benchAssistant("copilot panel", panel, window, 500, [panel] { return int(panel->messages().size()); },
                       [panel] { return panel->isBusy(); });
    }
    if (runs("studio")) {
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        auto* page = new AiStudioPage;
        box->addWidget(page);
        window.resize(1300, 900);
        // Sending while the typing line shows.
        QWidget* typing = nullptr;
        for (QWidget* w : page->findChildren<QWidget*>())
            if (w->accessibleName() == QLatin1String("QuorvinAI is typing")) typing = w;
        benchAssistant("AI studio", page, window, 500, [page] { return int(page->messages().size()); },
                       [page, typing] { return typing && typing->isVisibleTo(page); });
    }
    return 0;
}
