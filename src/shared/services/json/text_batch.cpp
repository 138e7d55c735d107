#include "shared/services/json/text_batch.h"

#include <new>

namespace {

QString fromUtf8(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

// Widens ASCII into out, eight bytes a step; false when a byte is not ASCII.
bool widenAscii(char16_t *out, std::string_view utf8)
{
    const auto *in = reinterpret_cast<const unsigned char *>(utf8.data());
    const size_t size = utf8.size();
    unsigned char seen = 0;
    size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        for (size_t i = at; i < at + 8; ++i) {
            seen |= in[i];
            out[i] = in[i];
        }
    }
    for (; at < size; ++at) {
        seen |= in[at];
        out[at] = in[at];
    }
    return seen < 0x80;
}

} // namespace

void TextBatch::add(QString &target, std::string_view utf8)
{
    if (utf8.empty() || m_count == capacity) {
        target = fromUtf8(utf8);
        return;
    }
    m_entries[m_count++] = {&target, utf8};
    m_bytes += qsizetype(utf8.size());
}

void TextBatch::build()
{
    if (m_count == 0)
        return;
    // An ASCII text takes one UTF-16 unit per byte; each is followed by its terminator.
    auto [header, data] = QTypedArrayData<char16_t>::allocate(m_bytes + m_count);
    if (!header)
        throw std::bad_alloc();
    QString::DataPointer block(header, data, 0); // holds the allocation until every text has its share
    char16_t *out = data;
    for (int i = 0; i < m_count; ++i) {
        const Entry &entry = m_entries[i];
        // Other texts are rare here and are converted on their own, exactly as one by one.
        if (!widenAscii(out, entry.utf8)) {
            *entry.target = fromUtf8(entry.utf8);
            continue;
        }
        const qsizetype size = qsizetype(entry.utf8.size());
        out[size] = u'\0';
        header->ref();
        *entry.target = QString(QString::DataPointer(header, out, size));
        out += size + 1;
    }
    m_count = 0;
    m_bytes = 0;
}
