// Renders every registered widget to <outdir>/<name>@<theme>-<scale>.png;
// with --contrast it measures every text and icon instead and fails on any
// that reads below 4.5:1 (3:1 for large text and icons); with --quick it
// renders each widget once, in the light theme at text scale 1.0 (a check
// that every widget still builds and paints, for a second build tree).
#include "contrast.h"
#include "gallery.h"

#include "core/app/quorvin_app.h"
#include "core/theme/system_appearance.h"
#include "core/theme/theme_controller.h"
#include "features/auth/presentation/widgets/auth_widgets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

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
// The sign-in kit is drawn on its own light page in every theme.
class Backdrop : public QWidget {
public:
    explicit Backdrop(bool signInPage) : signInPage_(signInPage) {
        connect(&ThemeController::instance(), &ThemeController::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (signInPage_) {
            // The middle of a wide page, where the kit's pieces sit, clear of its corner discs.
            const QSizeF page(std::max(1440, width() + 400), std::max(900, height() + 400));
            p.translate(-(page.width() - width()) / 2, -(page.height() - height()) / 2);
            AuthBackground::paintBackdrop(p, page);
        }
        else p.fillRect(rect(), currentTheme().scaffoldBackground);
    }

private:
    bool signInPage_;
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
    const QByteArray mode = argc == 3 ? QByteArray(argv[1]) : QByteArray();
    const bool contrast = mode == "--contrast";
    const bool quick = mode == "--quick";
    if (argc != 2 && !contrast && !quick) {
        std::fprintf(stderr, "usage: quorvin-gallery [--contrast|--quick] <outdir>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[argc - 1]);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "quorvin-gallery: cannot make %s\n", argv[argc - 1]);
        return 1;
    }

    QuorvinApp scope;
    QuorvinApp::setCurrent(&scope);
    scope.provide(std::make_shared<ThemeAnimation>(ThemeAnimation{0}));
    scope.provide(std::make_shared<SystemAppearance>(false));

    int written = 0, failed = 0, measured = 0;
    QStringList faults;
    const std::vector<gallery::Variant> variants =
        quick ? std::vector<gallery::Variant>{gallery::variants().front()} : gallery::variants();
    const std::vector<double> scales = quick ? std::vector<double>{1.0} : gallery::textScales();
    for (const gallery::Variant& v : variants) {
        for (double scale : scales) {
            const QString variant = gallery::applyVariant(v, scale);
            for (const gallery::Entry& e : gallery::entries()) {
                auto* frame = new Backdrop(e.name.startsWith(QLatin1String("auth/")));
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
                // A popup the widget opened (a drop-down list, a menu) is a window of
                // its own; it is shown and measured on its own too.
                QWidget* popup = QApplication::activePopupWidget();
                std::vector<std::pair<QString, QWidget*>> shots{{stem, frame}};
                if (popup) shots.emplace_back(stem + QStringLiteral("_popup"), popup);
                for (const auto& [name, shown] : shots) {
                    if (contrast) {
                        for (const gallery::TextSample& s : gallery::measureText(shown)) {
                            ++measured;
                            if (s.passes()) continue;
                            faults << gallery::describeFault(name + QLatin1Char('@') + variant, s);
                        }
                    } else {
                        const QString file = QStringLiteral("%1/%2@%3.png").arg(out, name, variant);
                        if (shown->grab().save(file)) ++written;
                        else ++failed;
                    }
                }
                if (popup) popup->close();
                delete frame;
            }
        }
    }
    scope.clear();
    QuorvinApp::setCurrent(nullptr);
    if (contrast) {
        QFile report(out + QStringLiteral("/contrast.txt"));
        if (report.open(QIODevice::WriteOnly | QIODevice::Truncate)) report.write(faults.join(QLatin1Char('\n')).toUtf8());
        for (const QString& f : faults) std::printf("%s\n", qPrintable(f));
        std::printf("quorvin-gallery: %d texts measured, %d below their contrast\n", measured, int(faults.size()));
        return measured > 0 && faults.isEmpty() ? 0 : 1;
    }
    std::printf("quorvin-gallery: %d images in %s\n", written, argv[argc - 1]);
    return failed == 0 ? 0 : 1;
}
