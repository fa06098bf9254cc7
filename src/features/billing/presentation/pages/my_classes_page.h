#pragma once

#include "core/network/list_load.h"
#include "core/services/billing_service.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class DashStatusChip;
class QVBoxLayout;

namespace dash {
class TextButton;
}  // namespace dash
namespace ui {
class Label;
class Modal;
}  // namespace ui

// "/my-classes": the user's class plan and the classes (grades) taught under
// it. The server alone decides how many classes a plan holds; a refused
// addition (402) opens the upgrade sheet. No breakpoint of its own: the page
// frame pads by the width it is given and the chips wrap.
class MyClassesPage : public QWidget {
    Q_OBJECT
public:
    explicit MyClassesPage(QWidget* parent = nullptr);

    // The classes that can be added, in the order shown.
    static const QStringList& catalogue();

private:
    struct State {
        ListLoad load;  // the newest load wins
        std::optional<Entitlements> entitlements;
    };

    void load();
    void add(const QString& code);
    static QString addKey(const QString& code);
    static bool isAdding(const QString& code);
    void remove(const QString& code);
    void showUpgrade();
    void apply();
    QWidget* planCard();
    QWidget* classesCard();
    QWidget* addCard();
    void fillOwned();
    void fillAddable();
    void chainTabOrder();

    BillingService service_;
    State state_;

    QWidget* progress_;
    QWidget* failed_;  // "Couldn't load" with "Retry"
    QWidget* cards_;
    ui::Label* planName_ = nullptr;
    ui::Label* allowance_ = nullptr;
    dash::TextButton* upgrade_ = nullptr;
    ui::Label* noClasses_ = nullptr;
    QWidget* owned_ = nullptr;
    DashStatusChip* badge_ = nullptr;
    QWidget* addable_ = nullptr;
    QPointer<ui::Modal> upgradeSheet_;
};
