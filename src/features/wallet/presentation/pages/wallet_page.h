#pragma once

#include <QWidget>

class QVBoxLayout;

// The earnings wallet at "/wallet": balance card, four stat tiles, payout
// methods, transactions and the next payout. Fixed sample content; only
// "Withdraw" reacts, with a snack bar. Wide from a width of its own of 1000
// on (transactions beside the methods and the payout schedule); narrow below
// (methods, then transactions, no schedule).
class WalletPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 1000;

    explicit WalletPage(QWidget* parent = nullptr);

    bool isWide() const { return wide_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void setWide(bool wide);

    bool wide_ = false;
    bool laidOut_ = false;
    QWidget* content_;
    QWidget* balance_;
    QWidget* stats_;
    QWidget* transactions_;
    QWidget* methods_;
    QWidget* schedule_;
    QWidget* columns_;
    QWidget* side_;
};
