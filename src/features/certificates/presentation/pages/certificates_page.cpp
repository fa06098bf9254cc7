#include "features/certificates/presentation/pages/certificates_page.h"

#include "core/ui/icons.h"
#include "features/dashboard/presentation/widgets/dash_blocks.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using ui::Label;

namespace {

constexpr double kCardRadius = 20;

// The card's banner: the accent's diagonal gradient under the card's rounded
// top, a large faint badge cut off at the bottom right and a white verified
// badge at the top left.
class CertBanner : public QWidget {
public:
    explicit CertBanner(const QColor& accent) : accent_(accent) {
        setFixedHeight(96);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        // Rounded at the top only: the card's corners; square where the body starts.
        p.setClipPath(ui::roundedPath(r.adjusted(0, 0, 0, kCardRadius), kCardRadius));
        p.fillRect(r, dash::accentGradient(r, accent_, 0.2));
        const double big = 120;
        ui::paintIcon(p, QRectF(r.right() - big + 24, r.bottom() - big + 30, big, big),
                      u"workspace_premium_rounded", big, dash::withAlpha(Qt::white, 0.18));
        ui::paintIcon(p, QRectF(14, 14, 28, 28), u"verified_rounded", 28, Qt::white);
    }

private:
    QColor accent_;
};

// A card button: filled with the brand gradient and white, or outlined and
// in primary blue. It takes no taps.
class SmallButton : public ui::Tappable {
public:
    SmallButton(const QString& icon, const QString& label, bool filled) : filled_(filled) {
        setCornerRadius(11);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        const ui::ThemeColor ink = filled_ ? ui::ThemeColor(Qt::white) : ui::ThemeColor(ui::brand::primary);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 9, 10, 9);
        row->setSpacing(6);
        row->addStretch(1);
        row->addWidget(new ui::Icon(icon, 16, ink, this));
        row->addWidget(dashLabel(label, dash::text(13, 700, ink), Label::Overflow::Ellipsis, this));
        row->addStretch(1);
    }

protected:
    void paintContent(QPainter& p) override {
        const QRectF r = rect();
        if (filled_)
            ui::paintRoundedRect(p, r, 11, ui::brandGradient(r));
        else
            ui::paintRoundedRect(p, r, 11, Qt::transparent, ui::brand::primary, 1.2);
    }

private:
    bool filled_;
};

DashCard* certCard(const CertificatesPage::Certificate& c) {
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new CertBanner(c.accent));
    auto* below = new QVBoxLayout;
    below->setContentsMargins(16, 14, 16, 16);
    below->setSpacing(0);
    below->addWidget(dashLabel(c.title, dash::text(15, 800), Label::Overflow::Ellipsis));
    below->addSpacing(4);
    below->addWidget(dashLabel(c.issuer + QStringLiteral(" \u00B7 ") + c.date, dash::text(12.5, 500, dash::mutedColor()),
                               Label::Overflow::Ellipsis));
    below->addStretch(1);
    below->addSpacing(12);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(new SmallButton(QStringLiteral("download_rounded"), QStringLiteral("Download"), true), 1);
    buttons->addWidget(new SmallButton(QStringLiteral("share_rounded"), QStringLiteral("Share"), false), 1);
    below->addLayout(buttons);
    col->addLayout(below, 1);
    return new DashCard(body, QMargins(0, 0, 0, 0));
}

QList<QWidget*> certCards() {
    QList<QWidget*> cards;
    for (const CertificatesPage::Certificate& c : CertificatesPage::samples()) cards << certCard(c);
    return cards;
}

}  // namespace

const std::vector<CertificatesPage::Certificate>& CertificatesPage::samples() {
    const QString issuer = QStringLiteral("Quorvin Academy");
    static const std::vector<Certificate> rows{
        {QStringLiteral("Introduction to Biology"), issuer, QStringLiteral("May 15, 2026"), QColor(0xFF16C784)},
        {QStringLiteral("Algebra Fundamentals"), issuer, QStringLiteral("Apr 28, 2026"), QColor(0xFF2D4FFF)},
        {QStringLiteral("English Composition"), issuer, QStringLiteral("Apr 10, 2026"), QColor(0xFF3A7BFF)},
        {QStringLiteral("World Geography Basics"), issuer, QStringLiteral("Mar 22, 2026"), QColor(0xFF6D3DF5)},
        {QStringLiteral("Physics: Forces & Motion"), issuer, QStringLiteral("Mar 05, 2026"), QColor(0xFFFFB300)},
        {QStringLiteral("Digital Citizenship"), issuer, QStringLiteral("Feb 18, 2026"), QColor(0xFFF44336)},
    };
    return rows;
}

CertificatesPage::CertificatesPage(QWidget* parent)
    : DashScaffold({new DashAutoGrid(certCards(), 280, 1.45, 16)}, nullptr, parent) {}
