#pragma once

#include <QWidget>

class AppTimer;

// The notifications at "/notifications": a loading placeholder for 900 ms
// each time the screen opens, then seven fixed sample entries under
// "Today" and "Earlier" below filter chips that filter nothing, with "Mark
// all read" above them, which only shows a snack bar. No server call.
class NotificationsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int loadingMs = 900;

    explicit NotificationsPage(QWidget* parent = nullptr);
    ~NotificationsPage() override;

    bool isLoading() const { return loading_; }

private:
    void showList();

    bool loading_ = true;
    AppTimer* timer_;
    QWidget* frame_ = nullptr;
};
