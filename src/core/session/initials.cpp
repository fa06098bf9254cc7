/*
 * Builds avatar letters by taking a character wherever a word starts: "ada m. lovelace" gives
 * "AM".
 */
#include "core/session/initials.h"

#include <QStringList>

QString initialsOf(const QString& name) {
    QString out;
    int words = 0;
    const QString s = name.trimmed();
    for (qsizetype i = 0; i < s.size() && words < 2; ++i) {
        if (s.at(i).isSpace()) continue;
        // After the trim, index 0 is sure to start a word.
        if (i == 0 || s.at(i - 1).isSpace()) {
            out += QString(s.at(i)).toUpper();
            ++words;
        }
    }
    return out;
}
