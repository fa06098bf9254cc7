#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class AppUser;
class QLineEdit;
enum class UserRole;

namespace ui {
class ConversationList;
class Tappable;
}

// The copilot name a role's requests go to: "student", "parent", "school",
// "curriculum", "marketplace", else "teacher".
QString copilotForRole(UserRole role);

namespace shell {

// The teacher's AI copilot on the right of the shell. The conversation lives
// as long as the panel; a reply that arrives after it closed is dropped.
class AiPanel : public QWidget {
    Q_OBJECT
public:
    struct Message {
        QString text;
        bool fromUser = false;
    };
    static constexpr int maxTokens = 700;
    static const QStringList& suggestions();

    AiPanel(const AppUser& user, std::function<void()> onClose, double width, QWidget* parent = nullptr);

    void setUser(const AppUser& user);
    void setPanelWidth(double width);
    double panelWidth() const { return width_; }

    // Sends the given text, or the field's text when none is given.
    void send(const QString& text = QString());
    bool isBusy() const { return busy_; }
    const std::vector<Message>& messages() const { return messages_; }
    QLineEdit* input() const { return input_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void showIntro();
    void append(const Message& m);
    void toEnd();
    void finish(const QString& reply);

    QString firstName_;
    QString copilot_;
    std::function<void()> onClose_;
    double width_;
    std::vector<Message> messages_;
    bool busy_ = false;
    ui::ConversationList* list_ = nullptr;
    QWidget* intro_ = nullptr;     // greeting and suggestions, while nothing was sent
    QWidget* thinking_ = nullptr;  // the last item, shown while busy
    QLineEdit* input_;
    ui::Tappable* sendButton_;
};

}  // namespace shell
