#pragma once

#include <QString>
#include <QWidget>

class DashAutoGrid;

// The help screen at "/help": a search field that nothing reads, four
// support channels (not links) and five questions whose answers open and
// close in place, several at a time. Fixed content; no server call.
class HelpSupportPage : public QWidget {
    Q_OBJECT
public:
    // The "Email Support" channel's subtitle: shown as text, not a link.
    static const QString supportEmail;

    explicit HelpSupportPage(QWidget* parent = nullptr);

private:
    DashAutoGrid* grid_;
};
