#include "core/session/accessibility_cubit.h"
#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"
#include "core/ui/label.h"
#include "support/screen_driver.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using ui::Label;

namespace {

// Columns that hold ink, painted on transparent.
int inkWidth(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    int left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

// `unit` repeated to at least `size` characters.
QString repeated(const QString& unit, qsizetype size) {
    QString s;
    s.reserve(size + unit.size());
    while (s.size() < size) s += unit;
    return s;
}

// The lines a layout of the whole text gives: what a label must show for a
// text short enough to lay out at once.
QStringList wholeLayoutLines(const QString& text, const QFont& font, double width) {
    QStringList out;
    for (const QString& para : text.split(QLatin1Char('\n'))) {
        if (para.isEmpty()) {
            out << QString();
            continue;
        }
        QTextLayout layout(para, font);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width + 0.5);
            out << para.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return out;
}

}  // namespace

class TestLabel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A line is drawn from its glyphs, shaped once: placed on the baseline
    // they give the pixels drawText gives for the line's text.
    void aShapedLineDrawsAsItsText() {
        QFont font = QApplication::font();
        for (const int px : {11, 14, 17, 23}) {
            font.setPixelSize(px);
            for (const QString& text : {QStringLiteral("Students"), QStringLiteral("Café au lait, naïve AVAWA fi ffl"),
                                        QStringLiteral("1,234.50 GH₵ – « ok »"),
                                        QStringLiteral("שלום 12 مرحبا")}) {
                QImage drawn(420, 60, QImage::Format_ARGB32_Premultiplied), shaped = drawn;
                drawn.fill(Qt::white);
                shaped.fill(Qt::white);
                const QPointF baseline(3.25, 30.5);
                {
                    QPainter p(&drawn);
                    p.setRenderHint(QPainter::TextAntialiasing);
                    p.setFont(font);
                    p.drawText(baseline, text);
                }
                {
                    QPainter p(&shaped);
                    p.setRenderHint(QPainter::TextAntialiasing);
                    QTextLayout layout(text, font);
                    layout.beginLayout();
                    QTextLine line = layout.createLine();
                    line.setLineWidth(1e6);
                    layout.endLayout();
                    const QPointF origin(line.naturalTextRect().left(), line.ascent());
                    for (QGlyphRun run : line.glyphRuns()) {
                        QList<QPointF> at = run.positions();
                        for (QPointF& pt : at) pt -= origin;
                        run.setPositions(at);
                        p.drawGlyphRun(baseline, run);
                    }
                }
                QVERIFY2(drawn == shaped, qPrintable(QStringLiteral("%1 px: %2").arg(px).arg(text)));
            }
        }
    }

    // A label painted again (from the glyphs of its first paint) looks the
    // same, and a new text is shaped anew.
    void aRepaintedLabelLooksTheSame() {
        Label label(QStringLiteral("Attendance 96%"));
        label.resize(label.sizeHint());
        auto shot = [&label] {
            QImage img(label.size(), QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::white);
            label.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
            return img;
        };
        const QImage first = shot();
        QCOMPARE(shot(), first);
        label.setText(QStringLiteral("Attendance 91%"));
        QVERIFY(shot() != first);
        label.setText(QStringLiteral("Attendance 96%"));
        QCOMPARE(shot(), first);
    }

    void textIsAlwaysPlain_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup") << "<b>x</b>";
        QTest::newRow("ampersand") << "Pages & Content";
        QTest::newRow("mnemonic") << "&Save";
        QTest::newRow("entity") << "&amp; &lt;";
        QTest::newRow("link") << "<a href=\"https://x.example\">open</a>";
    }
    void textIsAlwaysPlain() {
        QFETCH(QString, text);
        quorvin::test::TestScope scope;
        Label label(text);
        label.resize(label.sizeHint().width() + 40, label.sizeHint().height());
        QCOMPARE(label.shownLines(), QStringList{text});
        QCOMPARE(ui::spokenName(&label), text);
        // What is painted is as wide as the whole text, tags and all.
        const double advance = QFontMetricsF(label.resolvedFont()).horizontalAdvance(text);
        QVERIFY2(qAbs(inkWidth(label) - advance) < 6, qPrintable(QStringLiteral("%1 vs %2").arg(inkWidth(label)).arg(advance)));
    }

    void spokenTextIsBounded_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        const QString words = QStringLiteral("word ").repeated(1000);
        QTest::newRow("short stays whole") << QStringLiteral("Invalid credentials") << QStringLiteral("Invalid credentials");
        QTest::newRow("at the bound stays whole") << QString(2000, u'x') << QString(2000, u'x');
        QTest::newRow("cut once only") << QString(2000, u'x') + QChar(0x2026) << QString(2000, u'x') + QChar(0x2026);
        QTest::newRow("cut at a word") << words << words.left(1999) + QChar(0x2026);
        QTest::newRow("no space: cut at the bound") << QString(5000, u'x') << QString(2000, u'x') + QChar(0x2026);
        // An emoji straddling the bound is not split into half a pair.
        QTest::newRow("surrogate pair kept whole")
            << QString(1999, u'x') + QStringLiteral("\U0001F600") + QString(100, u'x')
            << QString(1999, u'x') + QChar(0x2026);
    }
    void spokenTextIsBounded() {
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        QCOMPARE(ui::spokenText(text), spoken);
        quorvin::test::TestScope scope;
        Label label(text);
        QCOMPARE(ui::spokenName(&label), spoken);
    }

    void overflowKinds() {
        quorvin::test::TestScope scope;
        const QString text = QStringLiteral("Search students, classes, lessons, resources");
        Label label(text);
        const int natural = label.sizeHint().width();

        label.setOverflow(Label::Overflow::Ellipsis);
        label.resize(natural / 2, label.sizeHint().height());
        QCOMPARE(label.shownLines().size(), 1);
        QVERIFY(label.shownLines().first().endsWith(QChar(0x2026)));

        label.setOverflow(Label::Overflow::ShrinkToFit);
        label.resize(natural * 7 / 10, label.height());
        QCOMPARE(label.shownLines(), QStringList{text});
        QVERIFY(label.shrinkFactor() <= 0.7 && label.shrinkFactor() > 0.5);
        // Below the smallest size it may take, it is cut after all.
        label.resize(natural / 4, label.height());
        QCOMPARE(label.shrinkFactor(), 0.5);
        QVERIFY(label.shownLines().first().endsWith(QChar(0x2026)));
        label.resize(natural + 10, label.height());
        QCOMPARE(label.shrinkFactor(), 1.0);

        label.setOverflow(Label::Overflow::Wrap);
        label.setMaxLines(2);
        label.resize(natural / 3, 100);
        const QStringList lines = label.shownLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        QCOMPARE(label.heightForWidth(natural / 3), label.heightForWidth(natural / 4));  // capped at two lines

        label.setMaxLines(0);
        QVERIFY(label.heightForWidth(natural / 3) > label.heightForWidth(natural + 10));
        QCOMPARE(label.shownLines().join(QLatin1Char(' ')).remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char(' ')));

        // Clipped: whole where it fits; where it does not (a larger text
        // scale), no word is cut off unmarked.
        label.setOverflow(Label::Overflow::Clip);
        label.resize(natural + 2, label.sizeHint().height());
        QCOMPARE(label.shownLines(), QStringList{text});
        label.resize(natural * 2 / 3, label.height());
        QCOMPARE(label.shownLines().size(), 1);
        QVERIFY(label.shownLines().first().endsWith(QChar(0x2026)));
    }

    // Lines are laid out one at a time over a window of the text: they must
    // break where a layout of the whole paragraph breaks.
    void wrapsLikeAWholeLayout_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        const QString words = repeated(QStringLiteral("Grade four science, unit two: plants & light. "), 1500);
        QTest::newRow("words narrow") << words << 90;
        QTest::newRow("words wide") << words << 700;
        QTest::newRow("one long word") << repeated(QStringLiteral("x"), 1200) << 150;
        QTest::newRow("long word amid words") << QStringLiteral("See ") + repeated(QStringLiteral("ab"), 400) + QStringLiteral(" then the rest of it.") << 200;
        QTest::newRow("paragraphs") << QStringLiteral("First line\n\nThird, after an empty one, long enough to wrap twice over\n") << 120;
        QTest::newRow("runs of spaces") << repeated(QStringLiteral("a      b "), 300) << 80;
        QTest::newRow("mixed scripts") << repeated(QStringLiteral("Akwaaba \u0645\u0631\u062D\u0628\u0627 \u4F60\u597D\u4E16\u754C "), 200) << 160;
    }
    void wrapsLikeAWholeLayout() {
        QFETCH(QString, text);
        QFETCH(int, width);
        quorvin::test::TestScope scope;
        Label label(text);
        label.resize(width, 100);
        // Every line, however many (no cut after a few hundred).
        QCOMPARE(label.shownLines(), wholeLayoutLines(text, label.resolvedFont(), width));
    }

    // Server text of any length: laying out, measuring and painting a label
    // costs what it shows, not what it was given.
    void hugeTextLaysOutWhatShows_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("overflow");
        QTest::addColumn<int>("maxLines");
        const QString words = repeated(QStringLiteral("Invalid credentials supplied "), 1 << 20);
        const QString unbroken = repeated(QStringLiteral("A"), 1 << 20);
        const QString lines = repeated(QStringLiteral("no.\n"), 1 << 20);
        const QString huge = repeated(QStringLiteral("B"), 50 << 20);
        const int wrap = int(Label::Overflow::Wrap), ellipsis = int(Label::Overflow::Ellipsis),
                  shrink = int(Label::Overflow::ShrinkToFit), clip = int(Label::Overflow::Clip);
        for (const auto& [name, text] : {std::pair{"1 MB of words", words}, std::pair{"1 MB unbroken", unbroken},
                                         std::pair{"1 MB of lines", lines}, std::pair{"50 MB unbroken", huge}}) {
            QTest::addRow("%s, wrapped", name) << text << wrap << 0;
            QTest::addRow("%s, three lines", name) << text << wrap << 3;
            QTest::addRow("%s, ellipsis", name) << text << ellipsis << 0;
            QTest::addRow("%s, shrink to fit", name) << text << shrink << 0;
            QTest::addRow("%s, clipped", name) << text << clip << 0;
        }
    }
    void hugeTextLaysOutWhatShows() {
        QFETCH(QString, text);
        QFETCH(int, overflow);
        QFETCH(int, maxLines);
        quorvin::test::TestScope scope;
        QElapsedTimer clock;
        clock.start();
        Label label(text);
        label.setOverflow(Label::Overflow(overflow));
        label.setMaxLines(maxLines);
        const QSize hint = label.sizeHint();
        QVERIFY(hint.width() > 0 && hint.width() <= 16400);
        const int height = label.hasHeightForWidth() ? label.heightForWidth(320) : hint.height();
        label.resize(320, std::min(height, 4000));
        QImage image(label.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        label.render(&image);
        const bool grows = label.overflow() == Label::Overflow::Wrap && maxLines == 0;
        if (grows) {
            // Laid out as far as it was shown (a screenful or two), not further.
            const qint64 ms = clock.elapsed();
            QVERIFY2(ms < 4000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
            QVERIFY(!label.allLaidOut());
            QVERIFY2(label.laidOutLines() > 0 && label.laidOutLines() <= 600, qPrintable(QString::number(label.laidOutLines())));
            // Its height stands for the whole text.
            QVERIFY(height > 4000);
            return;
        }
        const QStringList shown = label.shownLines();
        const qint64 ms = clock.elapsed();
        // Minutes before; a small part of a second now, with ample room for
        // a loaded machine and the sanitisers.
        QVERIFY2(ms < 4000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        const int limit = label.overflow() != Label::Overflow::Wrap ? 1 : maxLines;
        QVERIFY(!shown.isEmpty() && shown.size() <= limit);
        if (label.overflow() != Label::Overflow::Clip && !(label.overflow() == Label::Overflow::Wrap && shown.size() < limit))
            QVERIFY2(shown.last().endsWith(QChar(0x2026)), qPrintable(shown.last()));
        qsizetype chars = 0;
        for (const QString& line : shown) chars += line.size();
        QVERIFY(chars < 200000);
    }

    // Swept across widths (as a resize does), a label shows at each width
    // what a layout at that width gives: whole paragraphs wherever they fit,
    // wrapped or cut below that, and a cut that holds at any width stays.
    void sweptWidthsShowWhatEachWidthGives_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("overflow");
        QTest::addColumn<int>("maxLines");
        QTest::newRow("wrap") << QStringLiteral("Lesson plans for Grade 4 science") << int(Label::Overflow::Wrap) << 0;
        QTest::newRow("paragraphs") << QStringLiteral("First line\r\nSecond, a little longer\n") << int(Label::Overflow::Wrap) << 0;
        QTest::newRow("more paragraphs than lines") << QStringLiteral("one\ntwo\nthree") << int(Label::Overflow::Wrap) << 2;
        QTest::newRow("ellipsis") << QStringLiteral("Reports & Analytics") << int(Label::Overflow::Ellipsis) << 0;
        QTest::newRow("clip") << QStringLiteral("School ERP overview") << int(Label::Overflow::Clip) << 0;
    }
    void sweptWidthsShowWhatEachWidthGives() {
        QFETCH(QString, text);
        QFETCH(int, overflow);
        QFETCH(int, maxLines);
        quorvin::test::TestScope scope;
        Label swept(text);
        swept.setOverflow(Label::Overflow(overflow));
        swept.setMaxLines(maxLines);
        const QString paragraphs = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const int natural = swept.sizeHint().width();
        std::vector<int> widths;
        for (int w = natural / 2; w <= natural + 40; w += 3) widths.push_back(w);
        widths.push_back(2000);
        for (int pass = 0; pass < 2; ++pass) {  // up, then down again
            for (int w : widths) {
                swept.resize(w, 200);
                const QStringList shown = swept.shownLines();
                const QString at = QStringLiteral("width %1").arg(w);
                if (maxLines == 2) {
                    // The last line holds the rest, on one line.
                    QVERIFY2(shown.size() == 2, qPrintable(at));
                    if (w >= natural) QCOMPARE(shown.first(), QStringLiteral("one"));
                } else if (overflow == int(Label::Overflow::Wrap)) {
                    QCOMPARE(shown, wholeLayoutLines(paragraphs, swept.resolvedFont(), w));
                    // Unwrapped, it is as high as at any wider width.
                    if (shown.size() == paragraphs.split(QLatin1Char('\n')).size())
                        QCOMPARE(swept.heightForWidth(w), swept.heightForWidth(2000));
                    else
                        QVERIFY(swept.heightForWidth(w) > swept.heightForWidth(2000));
                } else if (w >= natural) {
                    QCOMPARE(shown, QStringList{text});
                } else if (w < natural - 2) {
                    QCOMPARE(shown.size(), 1);
                    QVERIFY2(shown.first().endsWith(QChar(0x2026)), qPrintable(at));
                }
            }
            std::reverse(widths.begin(), widths.end());
        }
    }
    // A long text without a line limit: its height is estimated from the
    // lines laid out so far, a paint far down lays out up to what it shows
    // in slices that let the event loop run, and the estimate becomes exact.
    void aLongTextIsLaidOutAsItComesIntoView() {
        quorvin::test::TestScope scope;
        QString text;
        for (int i = 0; text.size() < (1 << 20); ++i)
            text += QStringLiteral("Paragraph %1 of the answer, with words enough to wrap over a few lines here.\n").arg(i);
        text += QStringLiteral("Omega");
        QWidget frame;
        auto* label = new Label(text, ui::ThemeTextStyle(), &frame);
        const int estimate = label->heightForWidth(280);
        label->setGeometry(0, 0, 280, estimate);
        frame.resize(280, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(!label->allLaidOut());
        const int early = label->laidOutLines();
        QVERIFY(early < 1000);

        // Its end brought into view: no pass of the event loop is held long.
        QElapsedTimer clock, sinceTick;
        qint64 longest = 0;
        int passes = 0;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.elapsed());
            sinceTick.restart();
            ++passes;
        });
        clock.start();
        sinceTick.start();
        ticks.start(1);
        label->move(0, 600 - label->height());
        QTRY_VERIFY_WITH_TIMEOUT(label->allLaidOut(), 60000);
        ticks.stop();
        // In slices (of 8 ms) with the event loop running between them; the
        // bound is loose for the sanitisers on a loaded machine (the UI
        // benchmark measures the real stall), yet far below laying out the
        // whole text at once.
        QVERIFY2(passes >= 10, qPrintable(QString::number(passes)));
        QVERIFY2(longest < 3000, qPrintable(QStringLiteral("%1 ms").arg(longest)));
        const int exact = label->heightForWidth(280);
        const QStringList lines = label->shownLines();
        QCOMPARE(lines.last(), QStringLiteral("Omega"));
        QCOMPARE(label->heightForWidth(280), exact);
        // The estimate was near the truth.
        QVERIFY2(std::abs(exact - estimate) < exact / 5, qPrintable(QStringLiteral("%1 vs %2").arg(estimate).arg(exact)));
    }

    // A selectable label: the mouse selects, Ctrl+C and "Copy" copy (all of
    // it when nothing is selected); it looks the same as before until then
    // and is no Tab stop.
    void aSelectableLabelCopies() {
        quorvin::test::TestScope scope;
        const QString text = QStringLiteral("Your code is 4821-XZ, at 12 Palm Road");
        QWidget frame;
        auto* box = new QVBoxLayout(&frame);
        auto* before = new QLineEdit(&frame);
        auto* label = new Label(text, ui::ThemeTextStyle(), &frame);
        auto* after = new QLineEdit(&frame);
        box->addWidget(before);
        box->addWidget(label);
        box->addWidget(after);
        frame.resize(500, 200);
        frame.show();
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        const QImage unselectable = label->grab().toImage();
        label->setSelectable(true);
        QCOMPARE(label->grab().toImage(), unselectable);

        // A drag over "4821-XZ".
        const QFontMetricsF fm(label->resolvedFont());
        const int y = label->height() / 2;
        const double from = fm.horizontalAdvance(QStringLiteral("Your code is ")) + 1;
        const double to = fm.horizontalAdvance(QStringLiteral("Your code is 4821-XZ")) - 1;
        QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(int(from), y));
        QMouseEvent move(QEvent::MouseMove, QPointF(to, y), label->mapToGlobal(QPointF(to, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &move);
        QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(int(to), y));
        QCOMPARE(label->selectedText(), QStringLiteral("4821-XZ"));
        QVERIFY(label->grab().toImage() != unselectable);
        QVERIFY(label->hasFocus());
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("4821-XZ"));

        // The context menu's "Copy".
        QGuiApplication::clipboard()->clear();
        QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, QPoint(5, y), label->mapToGlobal(QPoint(5, y)));
        QCoreApplication::sendEvent(label, &menuAsked);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = label->findChild<QMenu*>()) && menu->isVisible());
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().front()->text(), QStringLiteral("Copy"));
        menu->actions().front()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("4821-XZ"));
        menu->close();

        // A double click takes a word; with nothing selected, all is copied.
        QTest::mouseDClick(label, Qt::LeftButton, Qt::NoModifier,
                           QPoint(int(fm.horizontalAdvance(QStringLiteral("Your code is 4821-XZ, at 12 Pa"))), y));
        QCOMPARE(label->selectedText(), QStringLiteral("Palm"));
        label->setSelection(-1, -1);
        QCOMPARE(label->grab().toImage(), unselectable);
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);

        // Tab goes from one field to the next past it.
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        // A label that is not selectable lets clicks through to what is under it.
        QVERIFY(Label(text).testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!label->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // Labels with the same text share what was measured; each still breaks
    // by its own font, width and limits.
    void labelsOfOneTextKeepTheirOwnBreaks() {
        quorvin::test::TestScope scope;
        const QString text = QStringLiteral("Generate a lesson plan for Photosynthesis \U0001F44B");
        Label first(text);
        const int natural = first.sizeHint().width();
        first.resize(natural / 3, 200);
        const QStringList lines = first.shownLines();
        QVERIFY(lines.size() > 1);
        QCOMPARE(lines, wholeLayoutLines(text, first.resolvedFont(), natural / 3));

        Label limited(text);
        limited.setMaxLines(1);
        limited.resize(natural / 3, 200);
        QCOMPARE(limited.shownLines().size(), 1);
        QVERIFY(limited.shownLines().first().endsWith(QChar(0x2026)));
        QVERIFY(limited.heightForWidth(natural / 3) < first.heightForWidth(natural / 3));

        Label larger(text, ui::ThemeTextStyle(&TextTheme::headlineMedium));
        QVERIFY(larger.sizeHint().width() > natural);
        larger.resize(natural / 3, 400);
        QVERIFY(larger.shownLines().size() > lines.size());
        QCOMPARE(larger.shownLines(), wholeLayoutLines(text, larger.resolvedFont(), natural / 3));

        // The first label is untouched by the others.
        QCOMPARE(first.shownLines(), lines);
        QCOMPARE(first.sizeHint().width(), natural);
    }

    void styleFollowsTheThemeAndTheTextScale() {
        quorvin::test::TestScope scope;
        Label label(QStringLiteral("Quorvin"), ui::ThemeTextStyle(&TextTheme::titleMedium).withWeight(800));
        const TextStyle style = label.resolvedStyle();
        QCOMPARE(style.size, 16.0);
        QCOMPARE(style.weight, 800);
        QCOMPARE(style.color, ThemeController::instance().data().text.titleMedium.color);
        const int height = label.sizeHint().height();

        AccessibilityCubit::instance().setTextScale(1.4);
        QCOMPARE(label.resolvedFont().pixelSize(), 22);  // 16 × 1.4, whole pixels
        QVERIFY(label.sizeHint().height() > height);

        AccessibilityCubit::instance().setDyslexiaFont(true);
        QCOMPARE(label.resolvedStyle().family, QStringLiteral("OpenDyslexic"));

        label.setColor(ui::ThemeColor::secondaryText());
        const QColor before = label.resolvedStyle().color;
        AccessibilityCubit::instance().setHighContrast(true);
        QCOMPARE(label.resolvedStyle().color, ThemeController::instance().data().secondaryText());
        QVERIFY(label.resolvedStyle().color != before);
    }
};

QUORVIN_TEST(TestLabel)
#include "test_label.moc"
