#include <QTest>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "shared/utils/heap_settings.h"
#include "support/resident_memory.h"

class TestHeapSettings : public QObject
{
    Q_OBJECT
private slots:
    void freedBlocksBelowTheTopOfTheHeapLeaveTheProcess();
};

// 64 MB of small blocks, all freed but the newest, which pins the top of the heap: the C library
// keeps the rest resident until asked to return it.
void TestHeapSettings::freedBlocksBelowTheTopOfTheHeapLeaveTheProcess()
{
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    QSKIP("Only the GNU C library's own heap keeps freed pages resident");
#else
    constexpr std::size_t kBlock = 32 * 1024;
    constexpr int kBlocks = 2048;
    std::vector<char *> blocks;
    blocks.reserve(kBlocks);
    for (int i = 0; i < kBlocks; ++i) {
        blocks.push_back(static_cast<char *>(std::malloc(kBlock)));
        std::memset(blocks.back(), 1, kBlock);
    }
    for (int i = 0; i < kBlocks - 1; ++i)
        std::free(blocks[i]);
    const qint64 held = residentBytes();

    HeapSettings::returnFreedPages();
    const qint64 released = held - residentBytes();
    std::free(blocks.back());
    QVERIFY2(released > 48 * 1024 * 1024, qPrintable(QString::number(released)));
#endif
}

QTEST_GUILESS_MAIN(TestHeapSettings)
#include "tst_heap_settings.moc"
