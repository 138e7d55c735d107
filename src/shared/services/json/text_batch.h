#pragma once

#include <QString>
#include <string_view>

// Turns the UTF-8 texts of one record into QStrings without an allocation each: they take
// their room together from SharedBlocks. Texts are added with their target and converted
// together by build(), so a record can read and check its keys in order first.
class TextBatch
{
public:
    TextBatch() = default;
    TextBatch(const TextBatch &) = delete;
    TextBatch &operator=(const TextBatch &) = delete;

    // The target must stay in place until build().
    void add(QString &target, std::string_view utf8);
    void build();

private:
    struct Entry
    {
        QString *target;
        std::string_view utf8;
    };
    static constexpr int capacity = 12;
    Entry m_entries[capacity];
    int m_count = 0;
    qsizetype m_bytes = 0;
};
