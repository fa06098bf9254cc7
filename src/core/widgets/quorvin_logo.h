#pragma once

#include "core/router/navigator_view.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace ui {
class ShadowCaster;
}

// The product logo: a square gradient mark with the graduation cap and a gold
// dot, optionally followed by the name "Quorvin" and the tagline. Drawn from
// shapes, an icon and text at any size; the name and tagline take their
// colours from the live theme, the mark is the same in every theme.
//
// With a hero tag ("brand-hero"), the mark is a shared element: the router
// flies it from one page to the next when both show a mark with that tag
// (QuorvinLogo::heroFlight is a ready HeroFinder for it).
class QuorvinLogo : public QWidget {
    Q_OBJECT
public:
    // Every measure, as a fraction of the mark's side.
    struct Geometry {
        double size;
        double markRadius;     // 0.3
        double iconSize;       // 0.56
        double dotDiameter;    // 0.12
        double dotTop;         // 0.22: the dot's top edge below the mark's top
        double dotRightInset;  // 0.2: the dot's right edge left of the mark's right side
        double shadowOffsetY;  // 0.18
        double shadowBlur;     // 0.4
        double gap;            // 0.28: between the mark and the text
        double nameFontSize;   // 0.56
        double textGap;        // 0.08: between the name and the tagline
        double taglineFontSize;  // 0.235
        static Geometry forSize(double size);
    };

    static const QString name;     // "Quorvin"
    static const QString tagline;  // "Global Curricula. Unlimited Learning."
    static const QString brandHeroTag;  // "brand-hero"
    // A widget whose fill stays light in every theme sets this property to
    // true; a logo inside it draws its name and tagline in the light theme's
    // colours, so they stay readable there in the dark theme too.
    static constexpr const char* lightBackdropProperty = "quorvinLightBackdrop";

    QuorvinLogo(double size, bool showText, bool compact, const QString& heroTag = {}, QWidget* parent = nullptr);
    ~QuorvinLogo() override;

    bool compact() const { return compact_; }
    Geometry measures() const { return Geometry::forSize(size_); }

    // Paints the mark (with its shadow) into `rect`; the hero in flight uses it.
    static void paintMark(QPainter& p, const QRectF& rect);
    // Hides the mark (and its shadow) while a copy of it is in flight.
    void setMarkHidden(bool hidden);

    // The flight of the mark between two pages that both show a logo with the
    // same hero tag; none when they do not.
    static std::optional<HeroFlight> heroFlight(QWidget* navigator, QWidget* from, QWidget* to);

    QSize sizeHint() const override;
    // Down to the mark and the name: a narrower place elides the tagline.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    struct TextLayout {
        double nameHeight = 0, taglineHeight = 0, width = 0;
    };
    TextLayout textLayout() const;
    void ensureShadow();
    // Where the parts are drawn now, in this widget's coordinates.
    QRectF markRect() const;
    QRectF nameRect() const;     // empty without text
    QRectF taglineRect() const;  // empty without text or when compact
    // The first shown logo on `page` with a hero tag (any tag when `tag` is empty).
    static QuorvinLogo* findHero(QWidget* page, const QString& tag);

    double size_;
    bool showText_;
    bool compact_;
    QString heroTag_;
    bool markHidden_ = false;
    QPointer<ui::ShadowCaster> shadow_;
};
