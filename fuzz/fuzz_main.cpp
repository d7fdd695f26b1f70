// libFuzzer entry: KVX_FUZZ_CHECK names the check this harness runs. A finding aborts with
// the check's text; libFuzzer keeps the input.
#include KVX_FUZZ_HEADER

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy, so the input ends in NUL like every array read from a file.
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString finding = KVX_FUZZ_CHECK(input);
    if (!finding.isEmpty()) {
        std::fprintf(stderr, "FINDING: %s\n", finding.toLocal8Bit().constData());
        std::abort();
    }
    return 0;
}
