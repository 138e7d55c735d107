#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "shared/services/json/json_value.h"
#include "shared/utils/date_time.h"

// A record that could not be read: the path of the offending key ("data[2].creation_date")
// and what was wrong with it. The first failure ends the whole read.
class RecordReadError : public JsonError
{
public:
    RecordReadError(QString keyPath, QString problem);
    const QString &keyPath() const { return m_keyPath; }
    const QString &problem() const { return m_problem; }
    // The same failure seen from the record that holds this one under outerKey.
    RecordReadError within(const QString &outerKey) const;

private:
    QString m_keyPath;
    QString m_problem;
};

// Reads the keys of one JSON object by the record rules. A key holding null counts as absent.
//   required: present with the named type, else the read fails;
//   optional: absent gives nothing; present must have the named type;
//   defaulted: absent gives the fallback; present must have the named type;
//   validated: read like optional or required and dropped (call and ignore the result).
// An integer is a number written without fraction or exponent; "number" is any number.
// Every record's static fromJson(const JsonObject &) reads through one of these.
class RecordReader
{
public:
    explicit RecordReader(const JsonObject &object) : m_object(object) {}

    // The value under key, or nothing when it is absent or null.
    std::optional<JsonValue> value(std::string_view key) const;

    QString requiredText(std::string_view key) const;
    std::optional<QString> optionalText(std::string_view key) const;
    QString text(std::string_view key, const QString &fallback) const;

    // For texts that many records repeat (user ids, content types): equal texts read on one
    // thread share one string instead of each holding a copy.
    QString sharedText(std::string_view key, const QString &fallback) const;
    static QString sharedTextForm(const JsonValue &value);

    qint64 requiredInteger(std::string_view key) const;
    std::optional<qint64> optionalInteger(std::string_view key) const;
    qint64 integer(std::string_view key, qint64 fallback) const;

    std::optional<double> optionalNumber(std::string_view key) const;

    bool requiredBool(std::string_view key) const;
    std::optional<bool> optionalBool(std::string_view key) const;
    bool boolean(std::string_view key, bool fallback) const;

    DateTime requiredDateTime(std::string_view key) const;
    std::optional<DateTime> optionalDateTime(std::string_view key) const;

    JsonObject requiredObject(std::string_view key) const;
    std::optional<JsonObject> optionalObject(std::string_view key) const;
    std::optional<JsonArray> optionalArray(std::string_view key) const;

    // A list of texts: absent gives an empty list; present must be an array of texts.
    QStringList textList(std::string_view key) const;

    // The first of the keys that is present, read as an optional text.
    std::optional<QString> firstOptionalText(std::initializer_list<std::string_view> keys) const;

    // Reads each key as an optional text and drops it.
    void validateOptionalTexts(std::initializer_list<std::string_view> keys) const;

    template <typename T> T requiredRecord(std::string_view key) const
    {
        return nested<T>(key, requiredObject(key));
    }
    template <typename T> std::optional<T> optionalRecord(std::string_view key) const
    {
        const auto object = optionalObject(key);
        if (!object)
            return std::nullopt;
        return nested<T>(key, *object);
    }
    // A list of records: absent gives nothing; present must be an array of objects.
    template <typename T> std::optional<QList<T>> optionalRecordList(std::string_view key) const
    {
        const auto array = optionalArray(key);
        if (!array)
            return std::nullopt;
        QList<T> records;
        records.reserve(array->size());
        qsizetype index = 0;
        array->forEach([&](const JsonValue &element) {
            const auto object = element.toObject();
            if (!object)
                throw RecordReadError(elementName(key, index), wrongType("an object", element));
            records.append(nestedAt<T>(key, index, *object));
            ++index;
        });
        return records;
    }
    template <typename T> QList<T> requiredRecordList(std::string_view key) const
    {
        if (!value(key))
            throw RecordReadError(keyName(key), QStringLiteral("is missing"));
        return *optionalRecordList<T>(key);
    }
    template <typename T> QList<T> recordList(std::string_view key) const
    {
        return optionalRecordList<T>(key).value_or(QList<T>());
    }

    // The text form of any JSON value: a text as it is, an integer in decimal, a real with
    // at least one fraction digit ("2048.0"), true/false, null, else compact JSON.
    static QString textForm(const JsonValue &value);
    // A decimal integer with an optional sign that fits in 64 signed bits.
    static std::optional<qint64> parseInteger(QStringView text);
    static QString keyName(std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); }
    static QString wrongType(const char *expected, const JsonValue &actual);

private:
    template <typename T> static T nested(std::string_view key, const JsonObject &object)
    {
        try {
            return T::fromJson(object);
        } catch (const RecordReadError &error) {
            throw error.within(keyName(key));
        }
    }
    template <typename T> static T nestedAt(std::string_view key, qsizetype index, const JsonObject &object)
    {
        try {
            return T::fromJson(object);
        } catch (const RecordReadError &error) {
            throw error.within(elementName(key, index));
        }
    }
    static QString elementName(std::string_view key, qsizetype index)
    {
        return keyName(key) + u'[' + QString::number(index) + u']';
    }
    template <typename V, typename F>
    std::optional<V> typed(std::string_view key, const char *expected, F &&convert) const;

    JsonObject m_object;
};
