// Draws sound files as a picture, for eyes instead of ears: one row per file, its waveform
// (red where a sample reaches full scale) over its spectrogram (0 to 11 kHz, loudness as
// colour), with a tick every second.
//
//   sound_view OUT.png [--span FROM TO] FILE.wav [FILE.wav ...]
//
// --span draws only the seconds FROM to TO of each file.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "engine/image_io.hpp"
#include "engine/wav_file.hpp"

#define STB_EASY_FONT_IMPLEMENTATION
#include <stb_easy_font.h>

namespace {

using lumi::Texture;

// Each row is 18 + 90 + 150 + 8 = 266 pixels tall. The spectrogram starts 2 pixels below the
// waveform, so 6 of the last 8 remain as a gap between rows.
constexpr int kWidth = 1400;
constexpr int kLabel = 18;
constexpr int kWave = 90;
constexpr int kSpectrum = 150;
constexpr int kRow = kLabel + kWave + kSpectrum + 8;
// Must stay a power of two, because fft() halves and doubles its way through the buffer.
constexpr int kFft = 512;

struct Rgb {
    std::uint8_t r, g, b;
};

// Pixels outside the image are dropped here, so callers may draw past an edge without checking.
void put(Texture& t, int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= t.width || y >= t.height) return;
    std::uint8_t* p = &t.rgba[(static_cast<std::size_t>(y) * t.width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = 255;
}

// The font library returns its glyphs as quads, which are filled here pixel by pixel in one
// colour.
void text(Texture& t, int x, int y, const std::string& s, Rgb c) {
    static char buffer[99999];
    const int quads =
        stb_easy_font_print(0, 0, const_cast<char*>(s.c_str()), nullptr, buffer, sizeof buffer);
    const float* v = reinterpret_cast<const float*>(buffer);
    for (int q = 0; q < quads; ++q) {
        // A vertex takes 16 bytes, so a quad spans 16 floats. Floats 0 and 1 are its first corner,
        // 8 and 9 the opposite one.
        const float* quad = v + q * 16;  // four vertices of x, y, z, colour
        const int x0 = static_cast<int>(quad[0]), y0 = static_cast<int>(quad[1]);
        const int x1 = static_cast<int>(quad[8]), y1 = static_cast<int>(quad[9]);
        for (int yy = y0; yy < y1; ++yy)
            for (int xx = x0; xx < x1; ++xx) put(t, x + xx, y + yy, c);
    }
}

// In-place radix-2 transform without scaling; the caller divides the magnitudes itself.
void fft(std::vector<std::complex<float>>& a) {
    const std::size_t n = a.size();
    // Reorders the input by bit-reversed index, with j counting in reversed bits. For n = 8, i = 1
    // gives j = 4 and swaps; at i = 4, j is 1, and the i < j test keeps the pair from being
    // swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Joins neighbouring transforms of len / 2 into one of len, with wn stepping round the unit
    // circle by one factor w per k.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const float ang = -2.f * std::numbers::pi_v<float> / static_cast<float>(len);
        const std::complex<float> w(std::cos(ang), std::sin(ang));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<float> wn(1.f);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wn *= w;
            }
        }
    }
}

// Dark blue through magenta and orange to pale yellow.
Rgb heat(float u) {
    u = std::clamp(u, 0.f, 1.f);
    const float r = std::clamp(1.6f * u, 0.f, 1.f);
    const float g = std::clamp(2.f * u - 0.8f, 0.f, 1.f);
    // Blue climbs to 0.85 at u = 0.5, then falls to 0.45 at u = 1, while red is full from 0.625
    // and green from 0.9. That turns the loud end yellow.
    const float b = std::clamp(0.25f + 1.2f * u - 2.f * std::max(0.f, u - 0.5f), 0.f, 1.f);
    return {static_cast<std::uint8_t>(r * 255), static_cast<std::uint8_t>(g * 255),
            static_cast<std::uint8_t>(b * 255)};
}

void drawRow(Texture& t, int top, const std::string& name, const lumi::AudioClip& clip) {
    const auto& s = clip.samples;
    const double seconds = clip.length();
    float peak = 0.f, sumSq = 0.f;
    int clipped = 0;
    for (float v : s) {
        peak = std::max(peak, std::abs(v));
        sumSq += v * v;
        // The threshold sits a hair under 1, so a sample that rounds just short of full scale
        // still counts.
        clipped += std::abs(v) >= 0.999f;
    }
    const float rms = s.empty() ? 0.f : std::sqrt(sumSq / s.size());
    char label[256];
    std::snprintf(label, sizeof label, "%s   %.2f s   peak %.2f   rms %.3f   %d Hz%s", name.c_str(),
                  seconds, peak, rms, clip.sampleRate, clipped ? "   CLIPPED SAMPLES" : "");
    text(t, 6, top + 4, label, clipped ? Rgb{255, 80, 80} : Rgb{230, 230, 230});

    // Waveform: per column the min and max; full scale at the panel's edges.
    const int waveTop = top + kLabel, mid = waveTop + kWave / 2;
    for (int x = 0; x < kWidth; ++x) put(t, x, mid, {60, 60, 70});
    for (int x = 0; x < kWidth && !s.empty(); ++x) {
        // Multiplying before dividing spreads the samples evenly over the columns. The a + 1 gives
        // each column at least one sample: with 700 samples, columns 0 and 1 both show sample 0.
        const std::size_t a = s.size() * x / kWidth,
                          b = std::max(a + 1, s.size() * (x + 1) / kWidth);
        // Starting both at 0 makes the bar reach the centre line, so the waveform is drawn filled.
        float lo = 0.f, hi = 0.f;
        bool full = false;
        for (std::size_t i = a; i < b && i < s.size(); ++i) {
            lo = std::min(lo, s[i]);
            hi = std::max(hi, s[i]);
            full |= std::abs(s[i]) >= 0.999f;
        }
        // Full scale is 44 pixels from the centre: a peak of 0.5 is drawn 22 pixels above mid.
        const int y0 = mid - static_cast<int>(hi * (kWave / 2 - 1));
        const int y1 = mid - static_cast<int>(lo * (kWave / 2 - 1));
        for (int y = y0; y <= y1; ++y) put(t, x, y, full ? Rgb{255, 40, 40} : Rgb{120, 200, 255});
    }

    // Spectrogram: a Hann-windowed FFT per column, decibels from -80 to 0.
    const int specTop = waveTop + kWave + 2;
    std::vector<std::complex<float>> buf(kFft);
    for (int x = 0; x < kWidth && s.size() > 0; ++x) {
        // The window is centred on the middle of the column's share of the file. At 22050 Hz, a
        // one-second file moves about 16 samples per column, so neighbouring windows overlap
        // heavily.
        const long centre = static_cast<long>(s.size() * (x + 0.5) / kWidth);
        for (int i = 0; i < kFft; ++i) {
            const long j = centre - kFft / 2 + i;
            const float w = 0.5f - 0.5f * std::cos(2.f * std::numbers::pi_v<float> * i / kFft);
            // Positions before the start or after the end of the file count as silence.
            buf[i] = (j >= 0 && j < static_cast<long>(s.size())) ? s[j] * w : 0.f;
        }
        fft(buf);
        for (int y = 0; y < kSpectrum; ++y) {
            // Rows run from bin 0 at the bottom to bin 254 at the top. Bins scale with the file's
            // sample rate, so the top is near 11 kHz only for 22050 Hz files.
            const int bin = (kSpectrum - 1 - y) * (kFft / 2) / kSpectrum;
            // A Hann window halves the sum and a real sine splits it between two mirrored bins, so
            // dividing by kFft / 4 puts a full-scale sine at about 0 dB.
            const float mag = std::abs(buf[bin]) / (kFft / 4.f);
            // The floor keeps log10 away from zero; it equals -120 dB, already below the darkest
            // colour.
            const float db = 20.f * std::log10(std::max(mag, 1e-6f));
            put(t, x, specTop + y, heat((db + 80.f) / 80.f));
        }
    }
    // A tick per second (every ten on long files) along the waveform's bottom edge.
    const int step = seconds > 20.0 ? 10 : 1;
    for (int sec = 0; sec <= static_cast<int>(seconds); sec += step) {
        const int x = static_cast<int>(sec / seconds * kWidth);
        // A tick exactly at the end of the file falls on x = 1400, outside the image, and put()
        // drops it.
        for (int y = 0; y < 6; ++y) put(t, x, waveTop + kWave - 6 + y, {255, 255, 255});
        if (sec > 0) text(t, x + 2, waveTop + kWave - 10, std::to_string(sec), {200, 200, 200});
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // With to below from, the span test further down fails and whole files are drawn. Giving a TO
    // that is not above FROM does the same.
    double from = 0.0, to = -1.0;
    if (args.size() >= 4 && args[1] == "--span") {
        from = std::stod(args[2]);
        to = std::stod(args[3]);
        // Removing the option and its two numbers leaves the output path at index 0 and the files
        // from index 1, with or without a span.
        args.erase(args.begin() + 1, args.begin() + 4);
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: sound_view OUT.png [--span FROM TO] FILE.wav [...]\n");
        return 2;
    }
    const int rows = static_cast<int>(args.size()) - 1;
    Texture t(kWidth, rows * kRow, lumi::Color{0.08f, 0.08f, 0.1f, 1.f});
    for (int r = 0; r < rows; ++r) {
        std::string why;
        auto clip = lumi::readWav(args[r + 1], &why);
        // One unreadable file ends the run before any picture is written.
        if (!clip) {
            std::fprintf(stderr, "sound_view: %s\n", why.c_str());
            return 1;
        }
        std::string name = clip->name;
        if (to > from) {
            auto& s = clip->samples;
            // Both ends are limited to the file's length, so a TO past the end simply draws up to
            // it.
            const auto a = std::min(s.size(), static_cast<std::size_t>(from * clip->sampleRate));
            const auto b = std::min(s.size(), static_cast<std::size_t>(to * clip->sampleRate));
            // The cut happens before drawRow(), so the peak, rms and clipping mark in the label
            // describe only the span.
            s = std::vector<float>(s.begin() + a, s.begin() + std::max(a, b));
            char span[64];
            std::snprintf(span, sizeof span, "  [%.1f-%.1f s]", from, to);
            name += span;
        }
        drawRow(t, r * kRow, name, *clip);
    }
    std::string why;
    if (!lumi::writePng(t, argv[1], &why)) {
        std::fprintf(stderr, "sound_view: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
