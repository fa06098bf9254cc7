/*
 * Walks a directory tree and hands its C++ sources to a callback one line at a time, turning files
 * that fail to open into messages.
 */
#include "support/source_lines.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace quorvin::test {

QStringList forEachSourceLine(const QString& dir, int* files,
                              const std::function<void(const QString& path, int number, const QString& line)>& line) {
    QStringList unread;
    const QDir root(dir);
    QDirIterator it(dir, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            unread << root.relativeFilePath(path) + QStringLiteral(": cannot be read");
            continue;
        }
        // Adds to the caller's count without resetting it.
        ++*files;
        // Numbering restarts per file; lines keep their line break.
        int number = 0;
        while (!f.atEnd()) line(path, ++number, QString::fromUtf8(f.readLine()));
    }
    return unread;
}

}  // namespace quorvin::test
