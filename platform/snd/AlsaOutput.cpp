// The ALSA device: a writer thread mixes one period at a time and hands it to the PCM with
// blocking writes, so it runs at the device's pace. It sleeps on a condition variable while
// nothing plays, and also paces itself by the clock, so a device that takes samples faster
// than real time (the "null" PCM) does not make it spin.

#include <alsa/asoundlib.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <pthread.h>

#include "platform/snd/SndMix.h"
#include "platform/snd/SndOutput.h"

namespace snd {

namespace {

// Maps an ALSA channel-map position to the platform's speaker bit; any position outside the six of
// a 5.1 layout gives 0, a channel with no speaker bit.
DWORD SpeakerOfPosition(unsigned position) {
    switch (position) {
        case SND_CHMAP_FL: return SPEAKER_FRONT_LEFT;
        case SND_CHMAP_FR: return SPEAKER_FRONT_RIGHT;
        case SND_CHMAP_FC: return SPEAKER_FRONT_CENTER;
        case SND_CHMAP_LFE: return SPEAKER_LOW_FREQUENCY;
        case SND_CHMAP_RL: return SPEAKER_BACK_LEFT;
        case SND_CHMAP_RR: return SPEAKER_BACK_RIGHT;
        default: return 0;
    }
}

// ALSA's channel order when the device does not report a map.
std::vector<DWORD> DefaultOrder(unsigned channels) {
    // Open only asks for 6, 4 or 2 channels, so resize cuts this list to its head: four channels
    // give FL, FR, BL, BR, and two give FL, FR.
    std::vector<DWORD> order = {SPEAKER_FRONT_LEFT, SPEAKER_FRONT_RIGHT, SPEAKER_BACK_LEFT,
                                SPEAKER_BACK_RIGHT, SPEAKER_FRONT_CENTER, SPEAKER_LOW_FREQUENCY};
    order.resize(channels, 0);
    return order;
}

// One playback PCM and its writer thread: Open fills the PCM and its sizes, Attach starts the
// thread, Wake starts a play session and Detach ends the thread; m_lock guards m_pcm, m_wake and
// m_quit, which the thread and callers share.
class AlsaOutput final : public Output {
public:
    explicit AlsaOutput(std::string name) : m_name(std::move(name)) {}

    ~AlsaOutput() override {
        // The writer is joined before the PCM is closed, so the thread cannot write to a closed
        // handle.
        Detach();
        if (m_pcm != nullptr)
            snd_pcm_close(m_pcm);
    }

    // Opens the PCM with six channels where it allows, else four, else two.
    bool Open(unsigned wantedChannels) {
        snd_pcm_t* pcm = nullptr;
        // Mode 0 opens the PCM blocking, which is what lets snd_pcm_writei pace the writer thread.
        if (snd_pcm_open(&pcm, m_name.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0)
            return false;
        snd_pcm_hw_params_t* hw = nullptr;
        snd_pcm_hw_params_malloc(&hw);
        bool ok = hw != nullptr && snd_pcm_hw_params_any(pcm, hw) >= 0;
        // With resampling allowed, the device accepts kOutputRate even when the hardware runs at
        // another rate.
        ok = ok && snd_pcm_hw_params_set_rate_resample(pcm, hw, 1) >= 0;
        ok = ok && snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0;
        // S16_LE interleaved matches the int16 block that the writer thread hands over.
        ok = ok && snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE) >= 0;
        unsigned channels = 0;
        if (ok) {
            for (unsigned c : {6u, 4u, 2u}) {
                // wantedChannels 0 takes the first count the device allows; a nonzero count (from
                // Reopen) accepts only that count, so a reopened device keeps its layout or the
                // open fails.
                if ((wantedChannels == 0 || c == wantedChannels) && snd_pcm_hw_params_test_channels(pcm, hw, c) == 0) {
                    channels = c;
                    break;
                }
            }
            ok = channels != 0 && snd_pcm_hw_params_set_channels(pcm, hw, channels) >= 0;
        }
        unsigned rate = kOutputRate;
        // Both times are in microseconds: a 100 ms buffer in 25 ms periods. The _near calls may
        // adjust them, so the real sizes are read back in frames after snd_pcm_hw_params commits;
        // at 48000 Hz a 25 ms period is 1200 frames.
        unsigned bufferTime = 100000, periodTime = 25000;
        ok = ok && snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr) >= 0;
        ok = ok && snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &bufferTime, nullptr) >= 0;
        ok = ok && snd_pcm_hw_params_set_period_time_near(pcm, hw, &periodTime, nullptr) >= 0;
        ok = ok && snd_pcm_hw_params(pcm, hw) >= 0;
        snd_pcm_uframes_t period = 0, buffer = 0;
        ok = ok && snd_pcm_hw_params_get_period_size(hw, &period, nullptr) >= 0;
        ok = ok && snd_pcm_hw_params_get_buffer_size(hw, &buffer) >= 0;
        snd_pcm_hw_params_free(hw);
        // A zero period would give the writer empty blocks, so it is treated as a failed open.
        if (!ok || period == 0) {
            snd_pcm_close(pcm);
            return false;
        }

        std::vector<DWORD> speakers = DefaultOrder(channels);
        // The map the device reports replaces the default order only when its channel count
        // matches; the map is allocated by the library and freed here.
        if (snd_pcm_chmap_t* map = snd_pcm_get_chmap(pcm)) {
            if (map->channels == channels) {
                std::vector<DWORD> mapped(channels);
                for (unsigned i = 0; i < channels; ++i)
                    mapped[i] = SpeakerOfPosition(map->pos[i]);
                speakers = mapped;
            }
            std::free(map);
        }

        // Published under the lock because the writer thread reads m_pcm under it.
        std::lock_guard<std::mutex> lock(m_lock);
        m_pcm = pcm;
        m_rate = rate;
        m_period = static_cast<DWORD>(period);
        m_bufferFrames = static_cast<DWORD>(buffer);
        // The layout of the first open is kept, so the speakers reported to callers and the
        // writer's block size stay fixed across reopens.
        if (m_speakers.empty())
            m_speakers = speakers;
        return true;
    }

    DWORD Rate() const override { return m_rate; }
    const std::vector<DWORD>& ChannelSpeakers() const override { return m_speakers; }
    // Reporting real time makes SndAdvance sleep; Advance does nothing because the writer thread
    // renders on its own.
    bool IsRealTime() const override { return true; }
    void Advance(DWORD) override {}

    void Attach(Renderer* renderer) override {
        m_renderer = renderer;
        // The thread only calls the renderer after a Wake, and keeps using it until Detach joins
        // the thread.
        m_writer = std::thread([this] {
            pthread_setname_np(pthread_self(), "qm-snd-writer");
            WriterLoop();
        });
    }

    void Detach() override {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // m_quit is set under the lock before notifying, so neither the idle wait nor the
            // pacing wait in PlaySession can miss it; the session loop also checks it once per
            // period.
            m_quit = true;
        }
        m_wakeup.notify_all();
        if (m_writer.joinable())
            m_writer.join();
    }

    void Wake() override {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // A Wake that arrives during a session is kept, because the flag stays set, and it
            // starts another session right after the current one ends.
            m_wake = true;
        }
        m_wakeup.notify_all();
    }

    bool Reopen() override {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // The PCM is still open, so there is nothing to reopen; after DropDevice has closed
            // it, the device is reopened with the same channel count.
            if (m_pcm != nullptr)
                return true;
        }
        return Open(static_cast<unsigned>(m_speakers.size()));
    }

private:
    void WriterLoop() {
        // The channel count is read once, when the thread starts; a block holds one period of
        // interleaved frames.
        const size_t channels = m_speakers.size();
        std::vector<std::int16_t> block;
        for (;;) {
            snd_pcm_t* pcm;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                // Sleeps until quit, or until a Wake with an open PCM; a Wake while the device is
                // dropped stays pending.
                m_wakeup.wait(lock, [this] { return m_quit || (m_wake && m_pcm != nullptr); });
                if (m_quit)
                    return;
                m_wake = false;
                pcm = m_pcm;
            }
            // The block is zeroed at the start of each session.
            block.assign(static_cast<size_t>(m_period) * channels, 0);
            // Failure means the device could not be written or prepared: it is closed and the
            // renderer is told.
            if (!PlaySession(pcm, block))
                DropDevice();
        }
    }

    // Writes until nothing has played for a whole device buffer (so the end of a sound is
    // heard), then stops the PCM. False when the device is gone.
    bool PlaySession(snd_pcm_t* pcm, std::vector<std::int16_t>& block) {
        // Prepare returns the PCM to a writable state, which is needed after the snd_pcm_drop that
        // ended the previous session.
        if (snd_pcm_prepare(pcm) < 0)
            return false;
        const auto start = std::chrono::steady_clock::now();
        unsigned long long written = 0;
        DWORD silence = 0;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                if (m_quit)
                    break;
            }
            bool playing = m_renderer->Render(block.data(), m_period);
            // Counts frames of consecutive silent periods. With a 4800-frame buffer and 1200-frame
            // periods, four silent periods (one whole buffer) are written after the last sound,
            // and the fifth stops the session at 6000 > 4800.
            silence = playing ? 0 : silence + m_period;
            if (silence > m_bufferFrames)
                break;
            DWORD done = 0;
            while (done < m_period) {
                // The offset is in samples: done frames times the channel count. Short writes loop
                // until the whole period is in.
                snd_pcm_sframes_t n = snd_pcm_writei(pcm, block.data() + done * m_speakers.size(), m_period - done);
                if (n < 0) {
                    // Recover handles underruns and suspends (silently, flag 1), and the rest of
                    // the period is retried; if it cannot recover, the device counts as gone.
                    if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0)
                        return false;
                    continue;
                }
                done += static_cast<DWORD>(n);
            }
            written += m_period;
            // Stay no more than one device buffer ahead of the clock.
            auto elapsed = std::chrono::steady_clock::now() - start;
            double playedFrames = std::chrono::duration<double>(elapsed).count() * m_rate;
            // Frames queued beyond what the clock says has played, less one buffer. For example,
            // after 1 s at 48000 Hz with 60000 frames written and a 4800-frame buffer, this is
            // 7200, a wait of 0.15 s; this wait is what limits a PCM that accepts frames at once.
            double ahead = static_cast<double>(written) - playedFrames - m_bufferFrames;
            if (ahead > 0) {
                std::unique_lock<std::mutex> lock(m_lock);
                // The wait uses m_quit as its predicate, so Detach cuts it short.
                m_wakeup.wait_for(lock, std::chrono::duration<double>(ahead / m_rate), [this] { return m_quit; });
            }
        }
        // Drop discards whatever is still queued; at a silence stop that is only silence.
        snd_pcm_drop(pcm);
        return true;
    }

    void DropDevice() {
        {
            // The PCM is cleared under the lock so that Reopen sees it closed; the renderer is
            // told after the lock is released.
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_pcm != nullptr)
                snd_pcm_close(m_pcm);
            m_pcm = nullptr;
        }
        m_renderer->OnDeviceLost();
    }

    std::string m_name;
    snd_pcm_t* m_pcm = nullptr;
    DWORD m_rate = kOutputRate;
    // m_period and m_bufferFrames are counted in frames, as read back from the device.
    DWORD m_period = 0;
    DWORD m_bufferFrames = 0;
    std::vector<DWORD> m_speakers;
    Renderer* m_renderer = nullptr;
    std::thread m_writer;
    std::mutex m_lock;
    std::condition_variable m_wakeup;
    bool m_wake = false;
    bool m_quit = false;
};

// The library reports every failed open on stderr; a missing device is an ordinary answer
// here (the caller gets DSERR_NODRIVER), so those reports are silenced.
void QuietErrors(const char*, int, const char*, int, const char*, ...) {}

void SilenceLibrary() {
    // The handler is installed once per process, even if listing and opening run on several
    // threads, and it stays in place for every later library error.
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&QuietErrors); });
}

// Turns a library string into one display line: null becomes empty, CR and LF become spaces, and
// it is cut to 127 bytes.
std::string OneLine(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    if (s.size() > 127)
        s.resize(127);
    return s;
}

}  // namespace

std::vector<DeviceInfo> ListAlsaDevices() {
    SilenceLibrary();
    std::vector<DeviceInfo> devices;
    // The default device is always listed first, under GUID_NULL, even when no hints can be read.
    devices.push_back({GUID_NULL, "Primary Sound Driver", "default", "default"});
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || hints == nullptr)
        return devices;
    for (void** h = hints; *h != nullptr; ++h) {
        char* name = snd_device_name_get_hint(*h, "NAME");
        char* desc = snd_device_name_get_hint(*h, "DESC");
        char* ioid = snd_device_name_get_hint(*h, "IOID");
        // A hint without IOID serves both directions, so it counts as an output.
        bool output = ioid == nullptr || std::strcmp(ioid, "Output") == 0;
        if (name != nullptr && output && std::strcmp(name, "default") != 0)
            devices.push_back({GuidFromName(name), OneLine(desc ? desc : name), OneLine(name), name});
        // The hint strings are allocated by the library and freed each time around the loop;
        // freeing null does nothing.
        std::free(name);
        std::free(desc);
        std::free(ioid);
    }
    snd_device_name_free_hint(hints);
    return devices;
}

std::unique_ptr<Output> OpenAlsaDevice(const std::string& pcmName) {
    SilenceLibrary();
    auto output = std::make_unique<AlsaOutput>(pcmName);
    // Open(0) takes the widest layout the device allows; null here becomes DSERR_NODRIVER in
    // DirectSoundCreate.
    if (!output->Open(0))
        return nullptr;
    return output;
}

}  // namespace snd
