#pragma once

#include "features/auth/presentation/widgets/auth_style.h"

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QWidget>

class QPainter;

// The brand panes of wide sign-in windows and what they are made of: the
// two-colour headline, the feature list, the quotation card, the round icon
// badge and two pictures painted in code. Nothing here reacts to input.

// `text` in ink followed by `highlight` in primary blue, weight 800, letter
// spacing -0.8, line height 1.15; a "\n" in text starts the highlight on the
// next line. Sizes in use: 40, 44, 20.
class GradientHeadline : public RunsText {
    Q_OBJECT
public:
    GradientHeadline(const QString& text, const QString& highlight, double fontSize, QWidget* parent = nullptr);
    QString headline() const { return text_; }
    QString highlight() const { return highlight_; }
    double fontSize() const { return fontSize_; }

private:
    QString text_, highlight_;
    double fontSize_;
};

// The pane of the sign-in and registration screens: logo, headline,
// subtitle, showcase and the illustration at the bottom right, scrolling.
class BrandPanel : public QWidget {
    Q_OBJECT
public:
    BrandPanel(GradientHeadline* headline, const QString& subtitle, QWidget* showcase, QWidget* illustration,
               QWidget* parent = nullptr);
};

// The pane of the code sign-in, forgotten-password and verification screens:
// the logo at the top, and the headline, body and visual centred in the
// height left below it.
class SimpleBrandPanel : public QWidget {
    Q_OBJECT
public:
    SimpleBrandPanel(const QString& title, const QString& highlight, const QList<QWidget*>& body, QWidget* visual,
                     QWidget* parent = nullptr);
    GradientHeadline* headline() const { return headline_; }

private:
    GradientHeadline* headline_;
};

// One feature row: a gradient icon tile, then the title over the subtitle.
class BrandFeatureItem : public QWidget {
    Q_OBJECT
public:
    BrandFeatureItem(const QString& icon, const QColor& color, const QString& title, const QString& subtitle,
                     QWidget* parent = nullptr);
    QString title() const { return title_; }

private:
    QString title_;
};

// The four product features, always the same.
class BrandFeatureList : public QWidget {
    Q_OBJECT
public:
    explicit BrandFeatureList(QWidget* parent = nullptr);
};

// The showcase of the sign-in and registration brand panels: the feature
// list taking the free width, 28, and the quote card.
QWidget* brandShowcase(const QString& quote, const QString& author, QWidget* parent = nullptr);

// A frosted white card 300 wide with a large opening quotation mark, the
// quote and its author line.
class QuoteCard : public QWidget {
    Q_OBJECT
public:
    QuoteCard(const QString& quote, const QString& author, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;
};

// A disc `size` across in primary blue at 12 % with the icon at 0.45 x size.
// Sizes in use: 120, 72.
class AuthIconBadge : public QWidget {
    Q_OBJECT
public:
    AuthIconBadge(const QString& icon, double size, QWidget* parent = nullptr);
    QString icon() const { return icon_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString icon_;
    double size_;
};

// The desk scene: 360 wide at 1.7 : 1 when wide (with the building and two
// books), 240 wide at 1.4 : 1 otherwise (three books).
class EduIllustration : public QWidget {
    Q_OBJECT
public:
    explicit EduIllustration(bool wide, QWidget* parent = nullptr);
    bool wide() const { return wide_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool wide_;
};

// The envelope with a protected letter, `width` wide at 1.5 : 1.
class EnvelopeIllustration : public QWidget {
    Q_OBJECT
public:
    explicit EnvelopeIllustration(double width = 320, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    double width_;
};

// The two pictures on a w x h canvas; they depend only on the size (and the
// wide flag): lengths given as fractions scale, plain offsets and strokes stay.
void paintEduScene(QPainter& p, const QSizeF& size, bool wide);
void paintEnvelope(QPainter& p, const QSizeF& size);
