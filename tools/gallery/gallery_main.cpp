// Renders every registered widget to <outdir>/<name>@<theme>-<scale>.png.
#include "gallery.h"

#include "core/app/quorvin_app.h"
#include "core/session/accessibility_cubit.h"
#include "core/theme/system_appearance.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_cubit.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace gallery {

std::vector<Entry>& registry() {
    static std::vector<Entry> list;
    return list;
}

bool add(QString name, int width, std::function<QWidget*()> make, std::function<void(QWidget*)> shown, int height) {
    registry().push_back({std::move(name), width, std::move(make), std::move(shown), height});
    return true;
}

const std::vector<Entry>& entries() { return registry(); }

}  // namespace gallery

namespace {

// The page behind each widget: the theme's scaffold background.
class Backdrop : public QWidget {
public:
    Backdrop() { connect(&ThemeController::instance(), &ThemeController::changed, this, qOverload<>(&QWidget::update)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), currentTheme().scaffoldBackground);
    }
};

struct Variant {
    const char* name;
    bool dark;
    bool highContrast;
};

void settle(int ms = 0) {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    if (ms <= 0) return;
    // Let opening animations (sheets, drawers, ripples) reach their rest.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvin-gallery <outdir>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "quorvin-gallery: cannot make %s\n", argv[1]);
        return 1;
    }

    QuorvinApp scope;
    QuorvinApp::setCurrent(&scope);
    scope.provide(std::make_shared<ThemeAnimation>(ThemeAnimation{0}));
    scope.provide(std::make_shared<SystemAppearance>(false));

    const Variant variants[] = {{"light", false, false}, {"dark", true, false}, {"hc-light", false, true},
                                {"hc-dark", true, true}};
    const double scales[] = {1.0, 1.4};
    int written = 0, failed = 0;
    for (const Variant& v : variants) {
        for (double scale : scales) {
            if (v.dark) ThemeCubit::instance().setDarkMode();
            else ThemeCubit::instance().setLightMode();
            AccessibilityCubit::instance().setHighContrast(v.highContrast);
            AccessibilityCubit::instance().setTextScale(scale);
            for (const gallery::Entry& e : gallery::entries()) {
                auto* frame = new Backdrop;
                auto* box = new QVBoxLayout(frame);
                box->setContentsMargins(24, 24, 24, 24);
                QWidget* w = e.make();
                if (e.width > 0) w->setFixedWidth(e.width);
                box->addWidget(w, 0, Qt::AlignLeft | Qt::AlignTop);
                box->addStretch();
                // Sized by hand: adjustSize() would keep a window within part of the screen.
                const int width = e.width > 0 ? e.width + 48 : frame->sizeHint().width();
                const int hfw = frame->heightForWidth(width);
                frame->resize(width, hfw > 0 ? hfw : frame->sizeHint().height());
                if (e.height > 0) frame->resize(frame->width(), e.height + 48);
                frame->show();
                settle();
                if (e.shown) {
                    e.shown(w);
                    settle(260);
                }
                QString stem = e.name;
                stem.replace(QLatin1Char('/'), QLatin1Char('_'));
                const QString file = QStringLiteral("%1/%2@%3-%4.png").arg(out, stem, QLatin1String(v.name)).arg(scale, 0, 'f', 1);
                if (frame->grab().save(file)) ++written;
                else ++failed;
                delete frame;
            }
        }
    }
    std::printf("quorvin-gallery: %d images in %s\n", written, argv[1]);
    scope.clear();
    QuorvinApp::setCurrent(nullptr);
    return failed == 0 ? 0 : 1;
}
