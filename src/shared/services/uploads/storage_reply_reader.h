#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "shared/services/http/http_request.h"

// Reads object storage's answer to one POST as it arrives, in pieces of any size: interim 1xx
// answers (a few at most), the head, then the body by its length, in chunks, or until the
// connection closes. Each byte is looked at a bounded number of times, and whatever a server
// would not send (a chunk size or length that is not plain digits, chunk data not ended by
// CRLF, two different lengths, a head or body past its limit) makes the answer malformed.
class StorageReplyReader
{
public:
    enum class State { Reading, Done, Failed };

    static constexpr qsizetype maxHead = 64 * 1024;
    static constexpr qsizetype maxBody = 4 * 1024 * 1024;
    static constexpr int maxInterimAnswers = 8;

    State feed(QByteArrayView bytes);
    // The connection ended: a body read until the close is complete, anything else is cut short.
    State closed();

    State state() const { return m_state; }
    bool headRead() const { return m_phase != Phase::Head; }
    // Part of a head is in, its end is not.
    bool midHead() const { return m_phase == Phase::Head && m_in.size() > m_at; }
    int interimAnswers() const { return m_interimAnswers; }
    // Status, headers and body once Done (status and headers once the head is read).
    const HttpResponse &response() const { return m_response; }
    HttpResponse takeResponse() { return std::move(m_response); }
    QString errorString() const { return m_error; }

private:
    enum class Phase { Head, LengthBody, ChunkSize, ChunkData, ChunkEnd, Trailers, UntilClose };

    // Each step consumes from m_in at m_at; false when it needs more bytes or the reader is done.
    bool step();
    bool readHead();
    bool takeHead(qsizetype end);
    bool readChunkSize();
    bool readChunkData();
    bool readChunkEnd();
    bool readTrailers();
    // The next line ending at or after m_at, searched from where the last search stopped.
    qsizetype lineEnd(qsizetype limit);
    bool fail(const QString &error);
    bool done();

    QByteArray m_in;
    qsizetype m_at = 0;        // bytes of m_in already consumed
    qsizetype m_searched = 0;  // bytes of m_in after m_at already searched for a line's end
    Phase m_phase = Phase::Head;
    State m_state = State::Reading;
    int m_interimAnswers = 0;
    qint64 m_remaining = 0;    // of the body's length or the current chunk
    qsizetype m_trailerBytes = 0;
    HttpResponse m_response;
    QString m_error;
};
