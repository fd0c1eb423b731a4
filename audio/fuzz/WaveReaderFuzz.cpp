// Feeds arbitrary bytes to the WAV reader through a file, as the player would meet them.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/CWaveReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    // A file in memory where there is one: the reader is fast, the disk is not.
    static const std::string path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                     "/qm_fuzz_wave_" + std::to_string(::getpid()) + ".wav";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    CWaveReader reader;
    if (SUCCEEDED(reader.Open(path.c_str()))) {
        const WAVEFORMATEX* format = reader.GetFormat();
        // Touch every byte of the format block, extra bytes included.
        unsigned sum = 0;
        const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(format);
        for (size_t i = 0; i < sizeof(WAVEFORMATEX) + format->cbSize; ++i)
            sum += bytes[i];
        volatile unsigned sink = sum;
        (void)sink;
        std::vector<BYTE> buffer(4096);
        for (int pass = 0; pass < 2; ++pass) {
            UINT got = 0;
            while (SUCCEEDED(reader.Read(static_cast<UINT>(buffer.size()), buffer.data(), &got)) && got > 0) {
            }
            reader.Reset();
        }
    }
    return 0;
}
