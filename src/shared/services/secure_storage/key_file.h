#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#ifndef Q_OS_WIN

// The store key kept in a file of its own (raw bytes, readable by the owner only), used where no
// Secret Service answers.
class KeyFile
{
public:
    explicit KeyFile(QString path);

    const QString &path() const { return m_path; }

    // The key in the file, or nothing when the file is missing or does not hold a whole key.
    // Throws SecureStorageError when the file exists but cannot be read.
    std::optional<QByteArray> read() const;

    // The key in the file; a missing or damaged file is replaced by a fresh random key first.
    // Throws SecureStorageError when no key file can be written.
    QByteArray readOrCreate() const;

    void remove() const;

private:
    QString m_path;
};

#endif
