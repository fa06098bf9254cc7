#include "core/responsive/responsive_scaffold.h"
#include "core/responsive/shell_parts.h"
#include "core/router/router.h"
#include "../responsive/shell_fixture.h"
#include "support/test_registry.h"

#include <QPaintEvent>
#include <QtTest>

using namespace quorvin::test;

namespace {

// What one window paints, frame by frame: a frame is one update request of
// the window with the paints it delivers.
class FrameLog final : public QObject {
public:
    explicit FrameLog(QWidget* window) : window_(window) {}
    std::vector<QRegion> frames;  // in the window's coordinates
    std::vector<QStringList> painters;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == window_ && e->type() == QEvent::UpdateRequest) {
            open_ = true;
            frames.emplace_back();
            painters.emplace_back();
        } else if (e->type() == QEvent::Paint && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->window() != window_) return false;
            if (!open_) {
                frames.emplace_back();
                painters.emplace_back();
                open_ = true;
            }
            const QRegion r = static_cast<QPaintEvent*>(e)->region().translated(w->mapTo(window_, QPoint(0, 0)));
            frames.back() += r;
            const QRect b = r.boundingRect();
            painters.back() << QStringLiteral("%1 %2x%3+%4+%5")
                                   .arg(QString::fromLatin1(w->metaObject()->className()))
                                   .arg(b.width())
                                   .arg(b.height())
                                   .arg(b.x())
                                   .arg(b.y());
        }
        return false;
    }

private:
    QWidget* window_;
    bool open_ = false;
};

double area(const QRegion& r) {
    double a = 0;
    for (const QRect& rect : r) a += double(rect.width()) * rect.height();
    return a;
}

shell::SidebarItem* entry(ResponsiveScaffold* s, const QString& label) {
    for (shell::SidebarItem* item : s->sidebar()->items())
        if (item->nav().label == label) return item;
    return nullptr;
}

}  // namespace

class TestPageTransition : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A click on a sidebar entry fades the new page in over the content area
    // alone: no frame repaints the window, and outside the page only the
    // sidebar (the entries' selection and touch feedback) paints.
    void aSidebarClickRepaintsOnlyWhatMoves() {
        ShellApp app(UserRole::teacher, 1440);
        app.router().setTransitionsEnabled(true);
        shell::setAnimationsEnabled(true);
        // The window is active and the shell's first paints are behind it
        // (one of them, a little after it shows, repaints the whole window):
        // it has painted nothing for 150 ms.
        app.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.window));
        {
            FrameLog settling(&app.window);
            qApp->installEventFilter(&settling);
            size_t seen = 0;
            int quietTicks = 0;
            for (int tick = 0; tick < 60 && quietTicks < 3; ++tick) {
                QTest::qWait(50);  // checks that nothing paints for three ticks running
                quietTicks = settling.frames.size() == seen ? quietTicks + 1 : 0;
                seen = settling.frames.size();
            }
            qApp->removeEventFilter(&settling);
        }
        shell::SidebarItem* classes = entry(app.shell(), QStringLiteral("Classes"));
        QVERIFY(classes);
        QWidget* navigator = app.router().currentPage()->parentWidget();
        QVERIFY(navigator);
        FrameLog log(&app.window);
        qApp->installEventFilter(&log);
        QTest::mouseClick(classes, Qt::LeftButton);
        QVERIFY(app.router().isTransitioning());
        QTRY_VERIFY_WITH_TIMEOUT(!app.router().isTransitioning(), 3000);
        qApp->removeEventFilter(&log);

        QVERIFY2(log.frames.size() >= 3, qPrintable(QString::number(log.frames.size())));
        const QRegion moving = QRect(navigator->mapTo(&app.window, QPoint(0, 0)), navigator->size());
        const QWidget* sidebar = app.shell()->sidebar();
        const QRegion allowed = moving + QRect(sidebar->mapTo(&app.window, QPoint(0, 0)), sidebar->size());
        const double whole = double(app.window.width()) * app.window.height();
        for (size_t i = 0; i < log.frames.size(); ++i) {
            const QRegion outside = log.frames[i] - allowed;
            QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("frame %1 paints outside: %2")
                                                       .arg(i)
                                                       .arg(log.painters[i].join(QStringLiteral(", ")))));
            QVERIFY(area(log.frames[i]) < 0.95 * whole);
        }
    }
};

QUORVIN_TEST(TestPageTransition)
#include "test_page_transition.moc"
