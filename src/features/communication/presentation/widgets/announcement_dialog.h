#pragma once

#include <QString>

#include <functional>

class QWidget;

// The "New announcement" dialog over `context`'s window: "Title" and
// "Message", "Cancel" and "Post". Only "Post" with both texts non-blank calls
// `onPost`, with the texts trimmed; the texts go with the dialog.
void showAnnouncementDialog(QWidget* context, std::function<void(const QString& title, const QString& body)> onPost);
