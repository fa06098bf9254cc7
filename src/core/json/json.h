#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Every JSON value the client holds, reads or writes keeps its keys in the
// order given (bodies are sent in a fixed key order, replies read in server
// order) and keeps integers apart from reals.
using Json = nlohmann::ordered_json;

inline QString qstr(const std::string& s) { return QString::fromStdString(s); }
inline std::string sstr(const QString& s) { return s.toStdString(); }

// The text form of a JSON value: a string as it is, a number in decimal
// (integers without a point, reals as the shortest text that reads back,
// "5.0" for an integral real), true/false, "null"; arrays and objects as JSON.
QString textOf(const Json& v);

// Parses bytes; anything that is not valid JSON gives std::nullopt.
std::optional<Json> parseJson(const QByteArray& bytes);
