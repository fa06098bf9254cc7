// The account screens' reusable control: the on/off switch.
#include "gallery.h"

#include "core/ui/switch.h"

#include <QHBoxLayout>

namespace {

QWidget* switches() {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(12, 12, 12, 12);
    box->setSpacing(16);
    box->addWidget(new ui::Switch(true, [](bool) {}));
    box->addWidget(new ui::Switch(false, [](bool) {}));
    box->addWidget(new ui::Switch(true));  // no handler: drawn, not reacting
    box->addStretch(1);
    return row;
}

}  // namespace

QUORVIN_GALLERY("account/switch", 240, switches);
