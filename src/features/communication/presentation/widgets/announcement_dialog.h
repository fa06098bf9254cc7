#pragma once

#include <QString>

#include <functional>

class QWidget;

// The "New announcement" dialog over `context`'s window: "Title" and
// "Message", "Cancel" and "Post". "Post" (or Enter in the title) with both
// texts non-blank closes it and calls `onPost` with the texts trimmed; with a
// blank one it stays open and that text takes the focus. Cancel discards.
void showAnnouncementDialog(QWidget* context, std::function<void(const QString& title, const QString& body)> onPost);
