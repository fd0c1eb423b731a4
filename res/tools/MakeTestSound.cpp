// Makes the speaker test sound QmTest.wav: a soft two-note chime over a low hum that a
// subwoofer can carry, 16-bit mono at 44.1 kHz, fading to silence before its end so that it
// loops without a click and with a short breath between repeats.
//
//   qm_make_test_sound OUT.wav        writes the sound
//   qm_make_test_sound --check FILE   exits 0 when FILE holds the sound this program makes

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 0.9;
constexpr double kPi = 3.14159265358979323846;

// A bell-like note: a few partials, a short attack, an exponential decay.
double Note(double t, double start, double frequency, double level) {
    double u = t - start;
    if (u < 0)
        return 0;
    const double attack = 0.008;
    double envelope = (u < attack ? u / attack : 1.0) * std::exp(-u * 5.5);
    const double partials[][2] = {{1.0, 1.0}, {2.0, 0.30}, {3.0, 0.10}, {4.2, 0.04}};
    double sum = 0;
    for (const auto& p : partials)
        sum += p[1] * std::sin(2 * kPi * frequency * p[0] * u) * std::exp(-u * 2.0 * (p[0] - 1));
    return level * envelope * sum;
}

std::vector<std::int16_t> MakeSamples() {
    const int frames = static_cast<int>(kSeconds * kRate);
    std::vector<std::int16_t> samples(frames);
    for (int i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = Note(t, 0.0, 659.255, 0.30)     // E5
                   + Note(t, 0.16, 880.0, 0.28);   // A5
        // The low A under the chime, for the low-frequency speaker.
        double hum = 0.22 * std::sin(2 * kPi * 55.0 * t) * std::sin(kPi * std::fmin(t / 0.75, 1.0));
        v += hum;
        // Fade the last 60 ms to exact silence.
        double left = kSeconds - t;
        if (left < 0.06)
            v *= left / 0.06;
        samples[i] = static_cast<std::int16_t>(std::lround(std::fmax(-1.0, std::fmin(1.0, v)) * 32767.0));
    }
    return samples;
}

void Put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

std::vector<std::uint8_t> MakeFile(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> b;
    const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    Put32(b, 4 + 8 + 16 + 8 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, 1);  // mono
    Put32(b, kRate);
    Put32(b, kRate * 2);
    Put16(b, 2);
    Put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, data);
    for (std::int16_t s : samples)
        Put16(b, static_cast<std::uint16_t>(s));
    return b;
}

// Compares with a tolerance of one step per sample, so another libm's last-bit rounding
// does not count as a different sound.
bool SameSound(const std::vector<std::uint8_t>& expected, const std::vector<std::uint8_t>& actual) {
    constexpr size_t kHeader = 44;
    if (expected.size() != actual.size() || std::memcmp(expected.data(), actual.data(), kHeader) != 0)
        return false;
    for (size_t i = kHeader; i + 1 < expected.size(); i += 2) {
        int a = static_cast<std::int16_t>(expected[i] | (expected[i + 1] << 8));
        int b = static_cast<std::int16_t>(actual[i] | (actual[i + 1] << 8));
        if (std::abs(a - b) > 1)
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::uint8_t> file = MakeFile(MakeSamples());
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
        std::FILE* f = std::fopen(argv[2], "rb");
        if (f == nullptr) {
            std::fprintf(stderr, "qm_make_test_sound: cannot open %s\n", argv[2]);
            return 1;
        }
        std::vector<std::uint8_t> stored;
        int c;
        while ((c = std::fgetc(f)) != EOF)
            stored.push_back(static_cast<std::uint8_t>(c));
        std::fclose(f);
        if (!SameSound(file, stored)) {
            std::fprintf(stderr, "qm_make_test_sound: %s is not the sound this program makes; run it again\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: qm_make_test_sound OUT.wav | --check FILE\n");
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr || std::fwrite(file.data(), 1, file.size(), f) != file.size()) {
        std::fprintf(stderr, "qm_make_test_sound: cannot write %s\n", argv[1]);
        if (f)
            std::fclose(f);
        return 1;
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
