#pragma once

#include <QWidget>

class DashAutoGrid;

namespace ui {
class Label;
class Tappable;
}  // namespace ui

// The plans screen at "/subscription": Free, Pro and School side by side
// with a monthly/yearly switch (yearly each time it opens) that changes the
// Pro and School prices. Fixed content: Free is always the current plan and
// no button leads anywhere.
class SubscriptionPage : public QWidget {
    Q_OBJECT
public:
    explicit SubscriptionPage(QWidget* parent = nullptr);

private:
    class Segment;
    void setYearly(bool yearly);
    void apply();

    bool yearly_ = true;
    Segment* monthly_;
    Segment* yearlySegment_;
    DashAutoGrid* grid_;
    ui::Label* proPrice_;
    ui::Label* proPeriod_;
    ui::Label* schoolPrice_;
};
