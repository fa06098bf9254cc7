#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quorvin::test {

// Reads every .h and .cpp file under `dir`, line by line: `line` gets the
// file's path, its line number (from 1) and the line. Counts the files read
// in `files`; returns "<path relative to dir>: cannot be read" for the others.
QStringList forEachSourceLine(const QString& dir, int* files,
                              const std::function<void(const QString& path, int number, const QString& line)>& line);

}  // namespace quorvin::test
