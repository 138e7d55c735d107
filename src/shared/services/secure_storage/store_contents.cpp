#include "shared/services/secure_storage/store_contents.h"

#include "shared/services/secure_storage.h"

namespace StoreContents {

Entries read(const QByteArray &text)
{
    Entries entries;
    try {
        entries = Entries::parse(text.constBegin(), text.constEnd());
    } catch (const nlohmann::json::parse_error &error) {
        // The parser's own text quotes the data, which may hold secrets.
        throw SecureStorageError(QStringLiteral("the contents are not JSON (at byte %1)").arg(error.byte));
    } catch (const nlohmann::json::exception &error) {
        // Valid JSON the store cannot hold, such as a number out of range.
        throw SecureStorageError(QStringLiteral("the contents cannot be read (JSON error %1)").arg(error.id));
    }
    if (!entries.is_object())
        throw SecureStorageError(QStringLiteral("the contents are not a JSON object"));
    for (const auto &item : entries.items()) {
        if (!item.value().is_string())
            throw SecureStorageError(QStringLiteral("the contents hold a value that is not text"));
    }
    return entries;
}

QByteArray write(const Entries &entries) { return QByteArray::fromStdString(entries.dump()); }

} // namespace StoreContents
