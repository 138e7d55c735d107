#include "shared/services/json/text_batch.h"

#include "shared/services/json/shared_blocks.h"

#include <new>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

QString fromUtf8(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

// Widens ASCII into out, sixteen bytes a step where it can; false when a byte is not ASCII
// (out then holds a part of the text).
bool widenAscii(char16_t *out, std::string_view utf8)
{
    const auto *in = reinterpret_cast<const unsigned char *>(utf8.data());
    const size_t size = utf8.size();
    size_t at = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i zero = _mm_setzero_si128();
    for (; at + 16 <= size; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + at));
        if (_mm_movemask_epi8(bytes) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + at), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + at + 8), _mm_unpackhi_epi8(bytes, zero));
    }
    if (at + 8 <= size) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(in + at));
        if (_mm_movemask_epi8(bytes) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + at), _mm_unpacklo_epi8(bytes, zero));
        at += 8;
    }
#endif
    unsigned char seen = 0;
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
    // An ASCII text takes one UTF-16 unit per byte; each is followed by its terminator. The
    // room comes with a reference for each text.
    const auto [header, data] = SharedBlocks<char16_t>::take(m_bytes + m_count, m_count);
    char16_t *out = data;
    for (int i = 0; i < m_count; ++i) {
        const std::string_view utf8 = m_entries[i].utf8;
        if (widenAscii(out, utf8)) {
            out[utf8.size()] = u'\0';
            *m_entries[i].target = QString(QString::DataPointer(header, out, qsizetype(utf8.size())));
            out += utf8.size() + 1;
            m_entries[i].target = nullptr;
        } else {
            SharedBlocks<char16_t>::release(header);
        }
    }
    // Other texts are rare here and are converted on their own, exactly as one by one.
    for (int i = 0; i < m_count; ++i) {
        if (m_entries[i].target)
            *m_entries[i].target = fromUtf8(m_entries[i].utf8);
    }
    m_count = 0;
    m_bytes = 0;
}
