/*
 * Numbers the loads, so that an answer carrying an older number is refused and leaves the newest
 * load's state alone.
 */
#include "core/network/list_load.h"

int ListLoad::begin() {
    loading_ = true;
    error_.reset();
    return ++generation_;
}

bool ListLoad::fail(int number, const ApiException* e) {
    if (number != generation_) return false;
    loading_ = false;
    error_ = failureText(e);
    return true;
}

QString ListLoad::failureText(const ApiException* e) {
    return e ? e->message : QStringLiteral("Something went wrong on our end. Please try again shortly.");
}
