#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"

#include <QByteArray>

// A received reply (status 100 to 599) turned into its result: below 400 the
// body when it is a JSON object sent as JSON, else {}; from 400 on the
// ApiException of the status and the body's "message". Pure, so it can be
// checked without a socket. `keepListsAsText`: a successful body's long lists
// are kept as text for a JsonReader (JsonSplit::defer).
Result<Json> unwrapReply(int status, const QByteArray& contentType, const QByteArray& body,
                         bool keepListsAsText = false);

// application/json, text/json or any "+json" type; parameters and case ignored.
bool isJsonMediaType(QByteArray contentType);
