/*
 * Fills a grid with one banner card per entry of a fixed list. samples() holds the entries,
 * certCards() turns each into a card with its own painted banner and button row, and the
 * constructor passes the finished cards to the scaffold.
 */
#include "features/certificates/presentation/pages/certificates_page.h"

#include "core/ui/icons.h"
#include "core/ui/palette.h"
#include "features/dashboard/presentation/widgets/dash_blocks.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

// The card's banner: a large faint badge cut off at the bottom right and a
// white verified badge at the top left.
class CertBanner : public DashAccentBanner {
public:
    explicit CertBanner(const QColor& accent) : DashAccentBanner(accent, 0.2) {
        setFixedHeight(96);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

protected:
    void paintOver(QPainter& p, const QRectF& r) override {
        const double big = 120;
        // Pushes the badge 24 past the right edge and 30 past the bottom. On a banner 300 wide and
        // 96 high it starts at 204, 6 and would end at 324, 126, so the corner is cut off.
        ui::paintIcon(p, QRectF(r.right() - big + 24, r.bottom() - big + 30, big, big),
                      u"workspace_premium_rounded", big, dash::withAlpha(Qt::white, 0.18));
        ui::paintIcon(p, QRectF(14, 14, 28, 28), u"verified_rounded", 28, Qt::white);
    }
};

// The card's two buttons, sharing the row; they take no taps.
QLayout* certButtons() {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new DashCardButton(QStringLiteral("download_rounded"), QStringLiteral("Download"), true, {}), 1);
    row->addWidget(new DashCardButton(QStringLiteral("share_rounded"), QStringLiteral("Share"), false, {}), 1);
    return row;
}

DashCard* certCard(const CertificatesPage::Certificate& c) {
    return dashBannerCard(new CertBanner(c.accent), c.title, c.issuer + QStringLiteral(" \u00B7 ") + c.date,
                          certButtons());
}

QList<QWidget*> certCards() {
    QList<QWidget*> cards;
    // The grid keeps the order of the list; nothing sorts by date.
    for (const CertificatesPage::Certificate& c : CertificatesPage::samples()) cards << certCard(c);
    return cards;
}

}  // namespace

const std::vector<CertificatesPage::Certificate>& CertificatesPage::samples() {
    const QString issuer = QStringLiteral("Quorvin Academy");
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const std::vector<Certificate> rows{
        {QStringLiteral("Introduction to Biology"), issuer, QStringLiteral("May 15, 2026"), palette::teal},
        {QStringLiteral("Algebra Fundamentals"), issuer, QStringLiteral("Apr 28, 2026"), palette::accent},
        {QStringLiteral("English Composition"), issuer, QStringLiteral("Apr 10, 2026"), palette::blue},
        {QStringLiteral("World Geography Basics"), issuer, QStringLiteral("Mar 22, 2026"), palette::violet},
        {QStringLiteral("Physics: Forces & Motion"), issuer, QStringLiteral("Mar 05, 2026"), palette::amber},
        {QStringLiteral("Digital Citizenship"), issuer, QStringLiteral("Feb 18, 2026"), palette::red},
    };
    return rows;
}

// The cards are made before the base class is constructed; this works because samples() is static
// and needs no page object.
CertificatesPage::CertificatesPage(QWidget* parent)
    : DashScaffold({new DashAutoGrid(certCards(), 280, 1.45, 16)}, nullptr, parent) {}
