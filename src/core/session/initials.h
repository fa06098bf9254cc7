#pragma once

#include <QString>

// The avatar letters of a person's or a school's name: the first character
// (one UTF-16 code unit) of each of the first two words, upper-cased and
// joined; the empty text for a blank name.
QString initialsOf(const QString& name);
