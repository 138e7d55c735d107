#pragma once

// Include this before any Qt header (GLib names a member "signals").

#include <libsecret/secret.h>

#include <QByteArray>

#include <optional>

// The store's key item as the storage format document describes it, read straight from the
// Secret Service so that tests see what the store wrote there.
namespace KeyringItem {

inline const SecretSchema schema = {"com.corvalen.SecureStorage",
                                    SECRET_SCHEMA_NONE,
                                    {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

inline std::optional<QByteArray> key()
{
    gchar *password = secret_password_lookup_sync(&schema, nullptr, nullptr, "application",
                                                  "Corvalen", nullptr);
    if (!password)
        return std::nullopt;
    const QByteArray key = QByteArray::fromBase64(password);
    secret_password_free(password);
    return key;
}

} // namespace KeyringItem
