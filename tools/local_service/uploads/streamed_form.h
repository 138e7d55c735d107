#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// A multipart/form-data body read as it arrives: the text fields before the file part are kept
// (each at most 64 KiB), the part "file" goes straight to a file on disk, anything after it is
// skipped. Never holds more of the body than one chunk and a delimiter's length. The file is
// removed with the form unless the store took it over (`release`).
class StreamedForm
{
public:
    StreamedForm(QByteArray boundary, QString filePath);
    ~StreamedForm();
    StreamedForm(const StreamedForm &) = delete;
    StreamedForm &operator=(const StreamedForm &) = delete;

    // False once the body is malformed or the file cannot be written; the rest is ignored then.
    bool feed(QByteArrayView chunk);
    // The body has ended: true when it was a whole form that had a file part.
    bool finish();

    const QList<QPair<QString, QString>> &fields() const { return m_fields; }
    QString filePath() const { return m_file.fileName(); }
    qint64 fileSize() const { return m_fileSize; }
    QByteArray fileContentType() const { return m_fileContentType; }
    // The file is the caller's from now on.
    void release() { m_released = true; }

private:
    enum class State { Preamble, AfterDelimiter, Headers, Data, Done, Failed };

    bool step();
    bool readHeaders(QByteArrayView headers);
    bool emitData(QByteArrayView data);
    bool fail();

    QByteArray m_delimiter;  // "\r\n--" + boundary
    QByteArray m_pending;
    State m_state = State::Preamble;
    QList<QPair<QString, QString>> m_fields;
    QString m_partName;
    bool m_partIsFile = false;
    bool m_seenFile = false;
    QByteArray m_fieldValue;
    QFile m_file;
    qint64 m_fileSize = 0;
    QByteArray m_fileContentType;
    bool m_released = false;
};
