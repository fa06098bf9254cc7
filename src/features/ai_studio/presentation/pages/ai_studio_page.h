#pragma once

#include "core/ui/conversation_list.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QLineEdit;

// The AI studio at "/ai-studio": a full-page chat with QuorvinAI. Every
// message goes alone to the copilot of the signed-in user's role; the
// conversation lives only on this page and starts with a greeting. From a
// width of 1000 of its own, a rail of six tools stands left of the chat.
class AiStudioPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 1000;

    struct Msg {
        QString text;
        bool isUser = false;
    };

    explicit AiStudioPage(QWidget* parent = nullptr);
    ~AiStudioPage() override;

    static const QString greeting;
    static const QStringList& suggestions();
    // "Generate a " + name + " for JHS 2 Science on Photosynthesis."
    static QString toolPrompt(const QString& name);

    // Sends `text`, or the field's content when `text` is null.
    void send(const QString& text = QString());

    const std::vector<Msg>& messages() const;
    bool isWide() const;
    QLineEdit* input() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    struct State;
    struct Widgets;

    void apply();
    void finish(const QString& line);
    void scrollToEnd();
    void setWidth(int width);

    std::unique_ptr<State> s_;
    std::unique_ptr<Widgets> w_;
};
