#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class AppUser;
class QScrollArea;
class QVBoxLayout;

// The profile at "/profile": the signed-in user's identity, contact lines,
// counters and streak, the security and preference rows, and fixed
// activity and achievement cards. Wide from a width of its own of 1100 on,
// narrow below; the same cards move between the two arrangements, so the
// two switches keep their values across a resize. It rebuilds whenever the
// session publishes a user. Its only server calls are the name dialog's save
// (showEditProfile) and, once after it is first shown, the region lookup that
// fills in a blank location in memory.
class ProfilePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 1100;

    explicit ProfilePage(QWidget* parent = nullptr);
    ~ProfilePage() override;

    bool isWide() const { return wide_; }
    // The page margin in force: 28 wide, 16 narrow, on all four sides.
    int margin() const;

    // The "Timezone" row's text: "(GMT", the time zone without "UTC ", ") ",
    // then the location up to its first comma.
    static QString timezoneText(const QString& timezone, const QString& location);
    // How many of the seven streak dots are filled for a streak of `days`.
    static int filledDayDots(int days);

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    struct Parts;
    void setWide(bool wide);
    void apply();
    void maybeFetchLocation();

    struct State {
        bool emailNotifications = true;
        bool pushNotifications = true;
    };
    State state_;
    bool wide_ = false;
    bool laidOut_ = false;
    bool locationChecked_ = false;
    std::unique_ptr<Parts> parts_;
};
