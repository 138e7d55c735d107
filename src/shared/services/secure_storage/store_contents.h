#pragma once

#include <QByteArray>

#include <nlohmann/json.hpp>

// The store's decrypted text: one compact JSON object whose values are all texts, its keys in
// the order they were first written.
namespace StoreContents {

using Entries = nlohmann::ordered_json;

// Throws SecureStorageError for any other text; the message never quotes the text.
Entries read(const QByteArray &text);
QByteArray write(const Entries &entries);

} // namespace StoreContents
