// The update banner with its card in each state.
#include "gallery.h"

#include "core/app/quorvin_app.h"
#include "core/services/update_service.h"
#include "core/ui/tappable.h"
#include "core/widgets/update_banner.h"

namespace {

// A download that reports the progress it is given and never ends.
class StillDownloader final : public UpdateDownloader {
public:
    // Keeps both callbacks and calls neither, which holds the card in its downloading state. One
    // downloader serves all entries, so a new download replaces the callbacks of the one before
    // and report() reaches the latest banner.
    void download(const QUrl&, const QString&, UpdateProgress progress, QObject*, Callback<Unit> done) override {
        progress_ = std::move(progress);
        done_ = std::move(done);
    }
    void report(double p) {
        // Before the first download there is no callback, and the report is dropped.
        if (progress_) progress_(p);
    }

private:
    UpdateProgress progress_;
    Callback<Unit> done_;
};

// A platform whose check could pass, so the card shows its download here too.
class ReadyVerifier final : public UpdateVerifier {
public:
    bool ready(QString*) override { return true; }
};

std::shared_ptr<StillDownloader> downloader() {
    static auto d = [] {
        auto made = std::make_shared<StillDownloader>();
        QuorvinApp::current().provide<UpdateDownloader>(made);
        QuorvinApp::current().provide<UpdateVerifier>(std::make_shared<ReadyVerifier>());
        return made;
    }();
    return d;
}

QWidget* banner(const QString& notes, bool mandatory) {
    UpdateInfo info;
    info.version = QStringLiteral("1.4.0");
    info.build = 5;
    info.url = QStringLiteral("https://downloads.quorvin.app/Quorvin-Setup.exe");
    info.notes = notes;
    info.mandatory = mandatory;
    UpdateService::instance().available().emit(UpdateAvailable{info});
    // Called only for its side effect: the downloader and verifier must be in place before the
    // banner is built and "Update" is pressed.
    downloader();
    return new UpdateBanner;
}

// Presses "Update", then reports `progress` (none when negative).
std::function<void(QWidget*)> downloading(double progress) {
    return [progress](QWidget* w) {
        // The button is found by its accessible name; if that text changes, nothing is pressed and
        // the picture shows the plain offer. The press must come before the report, because it is
        // what hands over the progress callback.
        for (auto* t : w->findChildren<ui::Tappable*>())
            if (t->accessibleName() == QLatin1String("Update")) t->activate();
        if (progress >= 0) downloader()->report(progress);
    };
}

}  // namespace

QUORVIN_GALLERY("update/offer", 760, [] {
    return banner(QStringLiteral("Offline lesson plans, faster sync and a refreshed dashboard for every role."), false);
});
QUORVIN_GALLERY("update/offer_default_notes", 760, [] { return banner(QString(), false); });
QUORVIN_GALLERY("update/mandatory", 760, [] { return banner(QStringLiteral("Required security fixes."), true); });
QUORVIN_GALLERY("update/narrow", 360, [] {
    return banner(QStringLiteral("Offline lesson plans, faster sync and a refreshed dashboard for every role, "
                                 "with many more improvements than fit on two lines of this card."),
                  false);
}, {}, 200);
// 0.505 lies midway between 50 and 51 percent, so the picture shows how the card rounds.
QUORVIN_GALLERY("update/downloading_51", 760, [] { return banner(QString(), false); }, downloading(0.505));
QUORVIN_GALLERY("update/downloading_unknown_size", 760, [] { return banner(QString(), false); }, downloading(-1));
