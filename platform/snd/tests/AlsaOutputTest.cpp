// The ALSA back end on ALSA's "null" PCM, which every installation defines and which needs no
// sound card: the writer thread plays in real time, sleeps when nothing plays, and goes away
// with its device.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/snd/DirectSound.h"

namespace {

struct Found {
    bool found = false;
    GUID guid{};
    bool primaryFirst = false;
    int count = 0;
};

BOOL Collect(GUID* guid, const char* description, const char*, void* context) {
    auto* f = static_cast<Found*>(context);
    if (f->count++ == 0)
        f->primaryFirst = guid == nullptr && std::strcmp(description, "Primary Sound Driver") == 0;
    if (guid != nullptr && std::strstr(description, "Discard all samples") != nullptr) {
        f->found = true;
        f->guid = *guid;
    }
    return TRUE;
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// How often the writer thread has been scheduled so far, or -1 when there is no writer.
long WriterWakeups() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != "qm-snd-writer")
            continue;
        std::ifstream status(task.path() / "status");
        long total = 0;
        for (std::string line; std::getline(status, line);)
            if (line.find("ctxt_switches:") != std::string::npos)
                total += std::stol(line.substr(line.find(':') + 1));
        return total;
    }
    return -1;
}

}  // namespace

TEST(AlsaOutput, PlaysOnTheNullDeviceWithoutSpinning) {
    setenv("QM_AUDIO", "alsa", 1);
    Found f;
    ASSERT_EQ(DirectSoundEnumerate(&Collect, &f), DS_OK);
    EXPECT_TRUE(f.primaryFirst);
    if (!f.found)
        GTEST_SKIP() << "this ALSA installation has no null PCM";

    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(&f.guid, &ds, nullptr), DS_OK);
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    DSBUFFERDESC primaryDesc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, GUID_NULL};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
    WAVEFORMATEXTENSIBLE multi{};
    multi.Format = {WAVE_FORMAT_EXTENSIBLE, 1, 44100, 88200, 2, 16, 22};
    multi.Samples.wValidBitsPerSample = 16;
    multi.dwChannelMask = SPEAKER_FRONT_LEFT;
    multi.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    EXPECT_EQ(primary->SetFormat(&multi.Format), DS_OK) << "the null PCM takes six channels";

    WAVEFORMATEX mono{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_STATIC, 8820, 0, &mono, GUID_NULL};
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    void* block = nullptr;
    DWORD bytes = 0;
    ASSERT_EQ(buffer->Lock(0, 8820, &block, &bytes, nullptr, nullptr, 0), DS_OK);
    std::memset(block, 0x10, bytes);
    ASSERT_EQ(buffer->Unlock(block, bytes, nullptr, 0), DS_OK);

    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const double cpuBefore = CpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    SndAdvance(300);
    const double cpu = CpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    DWORD status = 0;
    buffer->GetStatus(&status);
    EXPECT_TRUE(status & DSBSTATUS_PLAYING);
    EXPECT_GE(wall, 0.29);
    EXPECT_LT(cpu, wall * 0.5) << "the writer must wait for the device, not spin";

    // A 100 ms sound played once ends by itself.
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    SndAdvance(250);
    buffer->GetStatus(&status);
    EXPECT_FALSE(status & DSBSTATUS_PLAYING);

    // With nothing to play the writer sleeps until the next Play: not one wake-up. On a busy
    // machine the writer may still be finishing the last period, so let it settle first.
    long wakeups = WriterWakeups();
    ASSERT_GE(wakeups, 0);
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const long now = WriterWakeups();
        if (now == wakeups)
            break;
        wakeups = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(WriterWakeups(), wakeups) << "an idle device must not wake its writer";

    buffer->Release();
    primary->Release();
    EXPECT_EQ(ds->Release(), 0u);
    unsetenv("QM_AUDIO");
}

// The device goes away while its writer is still playing out the silence after a sound: the
// writer must be stopped before anything it uses is taken down.
TEST(AlsaOutput, DeviceReleasedWhileItsWriterPlays) {
    setenv("QM_AUDIO", "alsa", 1);
    Found f;
    ASSERT_EQ(DirectSoundEnumerate(&Collect, &f), DS_OK);
    if (!f.found)
        GTEST_SKIP() << "this ALSA installation has no null PCM";
    WAVEFORMATEX mono{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_STATIC, 4410, 0, &mono, GUID_NULL};
    for (int round = 0; round < 8; ++round) {
        IDirectSound* ds = nullptr;
        ASSERT_EQ(DirectSoundCreate(&f.guid, &ds, nullptr), DS_OK);
        ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
        IDirectSoundBuffer* buffer = nullptr;
        ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        SndAdvance(round % 4 * 5);
        buffer->Stop();
        buffer->Release();
        EXPECT_EQ(ds->Release(), 0u);
    }
    unsetenv("QM_AUDIO");
}

TEST(AlsaOutput, UnknownDeviceIsNoDevice) {
    setenv("QM_AUDIO", "alsa", 1);
    GUID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    IDirectSound* ds = reinterpret_cast<IDirectSound*>(1);
    EXPECT_EQ(DirectSoundCreate(&unknown, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    setenv("QM_AUDIO", "bogus", 1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    unsetenv("QM_AUDIO");
}
