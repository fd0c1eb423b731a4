/*
 * Tests CWaveReader against RIFF WAVE files that the fixture builds byte by byte and writes to
 * temporary paths. Each test writes a file, opens it, and checks the format block, the data size
 * and what Read returns. The cases cover plain PCM reading and rereading after Reset, and how
 * extra bytes of the format block are taken per format tag. They also cover stepping over
 * unrelated chunks and their pad bytes, and malformed files that leave the reader with no format
 * and failing calls. The rest cover a data chunk that claims more than the file holds, and
 * reopening over an earlier file.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "audio/CWaveReader.h"
#include "audio/tests/WavFixture.h"

using namespace fixture;

namespace {

// Reads up to count bytes in one Read call and trims the vector to the count reported. A failed
// result gives an empty vector. The HRESULT out-parameter is optional.
std::vector<BYTE> ReadAll(CWaveReader& reader, UINT count, HRESULT* hr = nullptr) {
    std::vector<BYTE> out(count);
    // A marker value: a successful Read that never wrote the count would resize the vector to
    // 12345 bytes and fail the comparison.
    UINT got = 12345;
    HRESULT result = reader.Read(count, out.data(), &got);
    if (hr)
        *hr = result;
    out.resize(SUCCEEDED(result) ? got : 0);
    return out;
}

}  // namespace

TEST(WaveReader, ReadsPcmFileAndRereadsAfterReset) {
    Bytes samples = RampSamples(300);  // 600 bytes
    std::string path = Write("plain.wav", Riff("WAVE", {Chunk("fmt ", Fmt(1, 1, 22050, 16)), Chunk("data", samples)}));
    CWaveReader reader;
    ASSERT_EQ(reader.Open(path.c_str()), S_OK);
    const WAVEFORMATEX* f = reader.GetFormat();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(f->nChannels, 1);
    EXPECT_EQ(f->nSamplesPerSec, 22050u);
    // The expected alignment follows from one channel of 16-bit samples: 1 × 2 bytes = 2.
    EXPECT_EQ(f->nBlockAlign, 2);
    EXPECT_EQ(f->wBitsPerSample, 16);
    EXPECT_EQ(f->cbSize, 0);
    EXPECT_EQ(reader.GetSize(), 600u);

    HRESULT hr;
    // Asking for 1000 bytes when only 600 remain returns those 600 with S_OK rather than a
    // failure.
    std::vector<BYTE> first = ReadAll(reader, 1000, &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(first, std::vector<BYTE>(samples.begin(), samples.end()));
    EXPECT_TRUE(ReadAll(reader, 1000, &hr).empty());
    EXPECT_EQ(hr, S_OK) << "reading at the end is success with 0 bytes";

    // Reset rewinds to the start of the data. The size stays 600 and the next reads begin again at
    // byte 0, split here as 10 then 590.
    ASSERT_EQ(reader.Reset(), S_OK);
    EXPECT_EQ(reader.GetSize(), 600u);
    std::vector<BYTE> again = ReadAll(reader, 10);
    EXPECT_EQ(again, std::vector<BYTE>(samples.begin(), samples.begin() + 10));
    std::vector<BYTE> rest = ReadAll(reader, 590);
    EXPECT_EQ(rest, std::vector<BYTE>(samples.begin() + 10, samples.end())) << "partial reads continue";
}

TEST(WaveReader, PcmFormatBlockIsAlways18Bytes) {
    // An 18-byte "fmt " chunk with a stray count of extra bytes: PCM has none.
    Bytes fmt = Fmt(1, 2, 44100, 16);
    // Fmt yields the 16-byte body, so appending one 16-bit count makes the chunk 18 bytes.
    Put16(fmt, 7);
    std::string path = Write("pcm18.wav", Riff("WAVE", {Chunk("fmt ", fmt), Chunk("data", RampSamples(4))}));
    CWaveReader reader;
    ASSERT_EQ(reader.Open(path.c_str()), S_OK);
    EXPECT_EQ(reader.GetFormat()->cbSize, 0);
    EXPECT_EQ(reader.GetFormat()->nChannels, 2);
}

// Tag 0x11 with a count of 2: the two bytes after the count must appear directly behind the
// WAVEFORMATEX structure, in file order. So 0x01F9, written little-endian, reads back as F9 then
// 01.
TEST(WaveReader, OtherFormatsKeepTheirExtraBytes) {
    Bytes fmt = Fmt(0x11, 1, 22050, 4);
    Put16(fmt, 2);
    Put16(fmt, 0x01F9);  // samples per block of the compressed format
    std::string path = Write("adpcm.wav", Riff("WAVE", {Chunk("fmt ", fmt), Chunk("data", Bytes(256, 0x55))}));
    CWaveReader reader;
    ASSERT_EQ(reader.Open(path.c_str()), S_OK);
    const WAVEFORMATEX* f = reader.GetFormat();
    EXPECT_EQ(f->wFormatTag, 0x11);
    ASSERT_EQ(f->cbSize, 2);
    // The extra bytes share one block with the fixed structure, hence the offset of
    // sizeof(WAVEFORMATEX) from its start.
    const BYTE* extra = reinterpret_cast<const BYTE*>(f) + sizeof(WAVEFORMATEX);
    EXPECT_EQ(extra[0], 0xF9);
    EXPECT_EQ(extra[1], 0x01);
    EXPECT_EQ(reader.GetSize(), 256u);

    // A 16-byte chunk of another format has no count of extra bytes: none are taken from the
    // chunk behind it.
    std::string floatPath = Write("float16.wav", Riff("WAVE", {Chunk("fmt ", Fmt(3, 1, 48000, 32)),
                                                                Chunk("data", Bytes(64, 0))}));
    // Reopening on the same reader must replace the first file's format, extra bytes and size.
    ASSERT_EQ(reader.Open(floatPath.c_str()), S_OK);
    EXPECT_EQ(reader.GetFormat()->wFormatTag, 3);
    EXPECT_EQ(reader.GetFormat()->cbSize, 0);
    EXPECT_EQ(reader.GetSize(), 64u);
}

// Chunks before and between fmt and data are stepped over. The junk chunk (3 bytes) and the odd
// chunk (5 bytes) are each followed by a pad byte, so the next header starts at size + 1. Skipping
// only the stated size would land one byte early and misread the next chunk id.
TEST(WaveReader, SkipsOtherChunksOnEvenOffsets) {
    Bytes samples = RampSamples(8);
    Bytes fact;
    Put32(fact, 8);
    Bytes odd = {1, 2, 3, 4, 5};  // odd size: a pad byte follows
    // The RIFF helper builds a nested form with no chunks, and its four-byte id is overwritten to
    // make it a LIST chunk.
    Bytes list = Riff("INFO", {});
    list[0] = 'L', list[1] = 'I', list[2] = 'S', list[3] = 'T';
    std::string path = Write("between.wav", Riff("WAVE", {Chunk("junk", {9, 9, 9}), Chunk("fmt ", Fmt(1, 1, 8000, 16)),
                                                          Chunk("fact", fact), Chunk("odd ", odd), list,
                                                          Chunk("data", samples)}));
    CWaveReader reader;
    ASSERT_EQ(reader.Open(path.c_str()), S_OK);
    EXPECT_EQ(reader.GetFormat()->nSamplesPerSec, 8000u);
    EXPECT_EQ(ReadAll(reader, 100), std::vector<BYTE>(samples.begin(), samples.end()));
}

// Every malformed file must make Open return E_FAIL and leave the reader with nothing. There is no
// format, Read fails and reports 0 bytes although got starts at 99, and Reset fails.
TEST(WaveReader, RejectsBadFilesAndKeepsNothing) {
    Bytes goodFmt = Chunk("fmt ", Fmt(1, 1, 8000, 16));
    Bytes goodData = Chunk("data", RampSamples(4));
    Bytes fourteen = Fmt(1, 1, 8000, 16);
    fourteen.resize(14);
    Bytes badExtra = Fmt(2, 1, 8000, 4);
    Put16(badExtra, 40);  // claims 40 extra bytes in an 18-byte chunk
    // The data chunk is appended after the RIFF chunk ends, so the RIFF size does not cover it and
    // the reader must not find it.
    Bytes dataOutside = Riff("WAVE", {goodFmt});
    dataOutside.insert(dataOutside.end(), goodData.begin(), goodData.end());
    // The fmt header states 16 bytes, but only two bytes of body follow it.
    Bytes truncatedFmt = Riff("WAVE", {});
    PutId(truncatedFmt, "fmt ");
    Put32(truncatedFmt, 16);
    Put16(truncatedFmt, 1);
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"short header", {'R', 'I', 'F', 'F', 4, 0}},
        {"avi form", Riff("AVI ", {goodFmt, goodData})},
        {"not riff", [&] { Bytes b = Riff("WAVE", {goodFmt, goodData}); b[3] = 'X'; return b; }()},
        {"fourteen-byte fmt", Riff("WAVE", {Chunk("fmt ", fourteen), goodData})},
        {"no fmt", Riff("WAVE", {goodData})},
        {"no data", Riff("WAVE", {goodFmt})},
        {"data after the riff chunk", dataOutside},
        {"fmt cut short", truncatedFmt},
        {"extra bytes past the chunk", Riff("WAVE", {Chunk("fmt ", badExtra), goodData})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Write("bad.wav", c.bytes);
        CWaveReader reader;
        EXPECT_EQ(reader.Open(path.c_str()), E_FAIL);
        EXPECT_EQ(reader.GetFormat(), nullptr);
        BYTE buffer[4];
        UINT got = 99;
        EXPECT_EQ(reader.Read(4, buffer, &got), E_FAIL);
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(reader.Reset(), E_FAIL);
    }
    CWaveReader reader;
    // A missing file and a null path fail just like a malformed file.
    EXPECT_EQ(reader.Open(TempPath("does-not-exist.wav").c_str()), E_FAIL);
    EXPECT_EQ(reader.Open(nullptr), E_FAIL);
}

// The data chunk states more than the 20 bytes present: 1000, or 0xFFFFFFFF, the largest 32-bit
// size. The reported size must be clamped to those 20 bytes. Reading returns exactly them with
// S_OK, and the clamp survives Reset.
TEST(WaveReader, DataChunkLongerThanTheFileHoldsWhatIsThere) {
    Bytes samples = RampSamples(10);
    for (long stated : {1000L, 0xFFFFFFFFL}) {
        SCOPED_TRACE(stated);
        std::string path = Write("short.wav", Riff("WAVE", {Chunk("fmt ", Fmt(1, 1, 8000, 16)),
                                                            Chunk("data", samples, stated)}));
        CWaveReader reader;
        ASSERT_EQ(reader.Open(path.c_str()), S_OK);
        EXPECT_EQ(reader.GetSize(), 20u) << "no more than the file holds";
        HRESULT hr;
        EXPECT_EQ(ReadAll(reader, 1000, &hr), std::vector<BYTE>(samples.begin(), samples.end()));
        EXPECT_EQ(hr, S_OK);
        ASSERT_EQ(reader.Reset(), S_OK);
        EXPECT_EQ(reader.GetSize(), 20u);
    }
}

// Opening b while a is open replaces a, so the rate and the 10-byte size are b's. After Close,
// Read fails even with a null count pointer.
TEST(WaveReader, OpenReplacesThePreviousFile) {
    std::string a = Write("a.wav", MonoWave(8000, 3));
    std::string b = Write("b.wav", MonoWave(16000, 5));
    CWaveReader reader;
    ASSERT_EQ(reader.Open(a.c_str()), S_OK);
    ASSERT_EQ(reader.Open(b.c_str()), S_OK);
    EXPECT_EQ(reader.GetFormat()->nSamplesPerSec, 16000u);
    EXPECT_EQ(reader.GetSize(), 10u);
    EXPECT_EQ(reader.Close(), S_OK);
    BYTE buffer[2];
    EXPECT_EQ(reader.Read(2, buffer, nullptr), E_FAIL);
}
