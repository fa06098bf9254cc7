/*
 * Lays out the notice that the status pages share: logo, tinted icon tile, heading, message and
 * one or two buttons, in a scrolling column on the sign-in screens' background. A page passes its
 * texts, a colour and its actions. goTo() makes such an action, so the navigation happens on the
 * tap and not while the page is built.
 */
#include "features/system/presentation/pages/status_scaffold.h"

#include "core/ui/label.h"
#include "core/ui/palette.h"
#include "core/widgets/quorvin_logo.h"
#include "features/auth/presentation/widgets/auth_widgets.h"

#include <QScrollArea>
#include <QVBoxLayout>

using namespace authkit;

StatusScaffold::StatusScaffold(const QString& icon, const QColor& color, const QString& title, const QString& message,
                               const QString& primaryLabel, Action onPrimary,
                               const std::optional<QString>& secondaryLabel, Action onSecondary, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QWidget;
    auto* c = new QVBoxLayout(column);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    c->addWidget(new QuorvinLogo(44, true, false), 0, Qt::AlignHCenter);
    c->addSpacing(40);
    c->addWidget(authkit::iconTile(icon, 96, 48, withOpacity(color, 0.12), 46, color), 0, Qt::AlignHCenter);
    c->addSpacing(28);
    auto* heading = new ui::Label(title, authkit::text(26, 800, {}, 0, -0.5));
    heading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    c->addWidget(heading);
    c->addSpacing(10);
    auto* body = new ui::Label(message, authkit::text(15, 400, palette::signin::graphite, 1.5));
    body->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    c->addWidget(body);
    c->addSpacing(32);
    primary_ = new AuthGradientButton(primaryLabel, std::move(onPrimary), false, false);
    c->addWidget(primary_);
    // Without a label there is no second button and onSecondary goes unused, so code that reads
    // secondary_ must allow for that.
    if (secondaryLabel) {
        c->addSpacing(14);
        secondary_ = new AuthSecondaryButton(QString(), *secondaryLabel, std::move(onSecondary));
        c->addWidget(secondary_);
    }

    auto* page = new AuthBackground(authScrollView(column, QMargins(24, 40, 24, 40), 440, true), false, false);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(page);
}

StatusScaffold::Action StatusScaffold::goTo(const QString& location) {
    // location is captured by value because callers pass temporaries that are gone by the time of
    // the tap. The authkit:: prefix is needed: a bare goTo would find this method.
    return [location] { authkit::goTo(location); };
}
