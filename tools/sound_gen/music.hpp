/*
 * Builds each track from a `Song`, which lists one chord per bar and the melody notes by bar and
 * beat. An empty track is sized from the bar count, then a pass over the bars adds chords, bass
 * and drums, and a second pass adds the melody. Each note is rendered by an instrument and mixed
 * in with `put`, which wraps past the end so the loop has no seam. Reverb and normalising come
 * last, on the whole mix.
 */
#pragma once

// The two background tracks: chords, bass, melody and drums, written out note by note and
// rendered as seamless loops (tails of the last bar ring into the first).

#include <string>

#include "instruments.hpp"

namespace soundgen {

// Both tracks are normalised to this peak as the last step, so the gains given to `put` set the
// balance between parts rather than the final loudness.
constexpr float kMusicPeak = 0.3f;

// A triad whose fifth is always 7 semitones up. Voicing and bass use the root modulo 12, so its
// octave has no effect: 58 and 70 give the same Bb.
struct Chord {
    int root;       // MIDI note of the root in the fourth octave
    int third = 4;  // 3 minor, 4 major
};

// `bar` and `beat` count from zero, `bar` from the start of the song; `beats` is the length in
// beats, not seconds.
struct Note {
    int bar;
    float beat;
    float beats;
    int midi;
};

// The number of entries in `bars` sets the loop's length, so melody notes don't extend it.
struct Song {
    float bpm;
    std::vector<Chord> bars;
    std::vector<Note> melody;
};

// Appends a phrase (beat, length, note) at `bar`.
struct Phrase {
    int bar;
    std::vector<std::vector<std::tuple<float, float, int>>> bars;
};

// The phrase's own bars are shifted by `p.bar`: the second bar of a phrase placed at 4 lands in
// bar 5.
inline void addPhrase(Song& song, const Phrase& p) {
    for (std::size_t i = 0; i < p.bars.size(); ++i)
        for (auto [beat, len, midi] : p.bars[i])
            song.melody.push_back({p.bar + static_cast<int>(i), beat, len, midi});
}

// The chord's three notes, voiced nearest to `previous` (smooth voice leading) within
// [low, low + 14].
inline std::vector<int> voice(const Chord& c, const std::vector<int>& previous, int low) {
    const int pcs[3] = {c.root % 12, (c.root + c.third) % 12, (c.root + 7) % 12};
    std::vector<int> best;
    float bestCost = 1e9f;
    // Tries each inversion, stacking every note strictly above the one before. The bottom note
    // falls between `low` and `low + 11`. For F major with `low` 55 the candidates are 65-69-72,
    // 57-60-65 and 60-65-69.
    for (int inversion = 0; inversion < 3; ++inversion) {
        std::vector<int> v;
        int n = low - 1;
        for (int k = 0; k < 3; ++k) {
            const int pc = pcs[(inversion + k) % 3];
            n += 1;
            while (n % 12 != pc) ++n;
            v.push_back(n);
        }
        float cost = 0.f;
        // With no previous chord, the bottom note nearest `low + 4` wins, which picks 60-65-69 in
        // that example.
        if (previous.empty()) {
            cost = static_cast<float>(std::abs(v[0] - low - 4));
        } else {
            // Voices are compared by position, so `previous` must hold three notes. From 60-65-69
            // to C major, 60-64-67 costs 0 + 1 + 2 = 3 and beats the other inversions.
            for (int k = 0; k < 3; ++k) cost += static_cast<float>(std::abs(v[k] - previous[k]));
        }
        if (cost < bestCost) {
            bestCost = cost;
            best = v;
        }
    }
    return best;
}

struct Track {
    Buf samples;
    float beat;  // seconds
    // Assumes four beats to a bar. At 96 BPM a beat is 0.625 s, so bar 1, beat 2.5 starts at 6.5
    // beats, or 4.0625 s.
    int at(int bar, float beatInBar) const { return samplesOf((bar * 4 + beatInBar) * beat); }
};

inline Track startTrack(const Song& song) {
    Track t;
    t.beat = 60.f / song.bpm;
    // Exactly the length of the bars, with no room for tails; those have to wrap to the start.
    t.samples = silence(static_cast<float>(song.bars.size()) * 4.f * t.beat);
    return t;
}

inline void put(Track& t, const Buf& note, int bar, float beat, float gain) {
    mixInto(t.samples, note, t.at(bar, beat), gain, true);
}

// Menu: relaxed, 96 BPM in F major. A (8) B (8) A' (8) turnaround (2) = 26 bars, 65 s.
inline Buf menuMusic() {
    Song s{96.f, {}, {}};
    const Chord F{65}, C{60}, Dm{62, 3}, Bb{58}, Gm{67, 3};
    // The section limits in the loop below and the bar numbers given to `addPhrase` are indices
    // into this list, so inserting or removing a bar means moving them too.
    s.bars = {F,  C,  Dm, Bb, F,  C,  Bb, C,  // A
              Dm, Bb, F,  C,  Gm, Bb, C,  C,  // B
              F,  C,  Dm, Bb, Gm, C,  F,  F,  // A'
              Bb, C};                         // turnaround
    const std::vector<std::vector<std::tuple<float, float, int>>> aHead = {
        {{0, 1.5f, 69}, {1.5f, .5f, 72}, {2, 1, 77}, {3, .5f, 76}, {3.5f, .5f, 74}},
        {{0, 1.5f, 72}, {1.5f, .5f, 76}, {2, 1, 74}, {3, 1, 72}},
        {{0, 1, 74}, {1, 1, 77}, {2, 1.5f, 81}, {3.5f, .5f, 79}},
        {{0, 2, 77}, {2, 1, 74}, {3, 1, 70}},
    };
    addPhrase(s, {0, aHead});
    addPhrase(s, {4,
                  {{{0, 1.5f, 69}, {1.5f, .5f, 72}, {2, 1, 77}, {3, .5f, 79}, {3.5f, .5f, 81}},
                   {{0, 1.5f, 79}, {1.5f, .5f, 76}, {2, 2, 72}},
                   {{0, 1, 74}, {1, 1, 77}, {2, 1, 74}, {3, 1, 72}},
                   {{0, 1, 76}, {1, 1, 74}, {2, 2, 72}}}});
    addPhrase(s, {8,
                  {{{0, 2, 74}, {2, 1, 72}, {3, 1, 69}},
                   {{0, 3, 70}, {3, 1, 72}},
                   {{0, 2, 69}, {2, 2, 72}},
                   {{0, 3, 67}},
                   {{0, 2, 70}, {2, 1, 74}, {3, 1, 72}},
                   {{0, 2, 74}, {2, 2, 77}},
                   {{0, 2, 76}, {2, 1, 79}, {3, 1, 76}},
                   {{0, 4, 76}}}});
    addPhrase(s, {16, aHead});
    // Bars 24 and 25 get no melody, which leaves the turnaround to the accompaniment.
    addPhrase(s, {20,
                  {{{0, 1, 70}, {1, 1, 74}, {2, 1.5f, 79}, {3.5f, .5f, 77}},
                   {{0, 1.5f, 76}, {1.5f, .5f, 79}, {2, 1, 76}, {3, 1, 74}},
                   {{0, 1, 72}, {1, 1, 69}, {2, 2, 72}},
                   {{0, 3, 69}}}});

    Track t = startTrack(s);
    std::vector<int> voicing;
    const int bars = static_cast<int>(s.bars.size());
    for (int b = 0; b < bars; ++b) {
        const Chord& c = s.bars[b];
        const bool sectionB = b >= 8 && b < 16;
        // Each bar's voicing depends on the one before, so the bars must be visited in order.
        voicing = voice(c, voicing, 55);
        // Electric piano comping: on one and the and of three; B pushes the and of four too.
        for (int n : voicing) {
            put(t, epiano(midiHz(n), 1.8f * t.beat, 1.f), b, 0.f, 0.11f);
            put(t, epiano(midiHz(n), 1.2f * t.beat, 1.f), b, 2.5f, 0.08f);
            if (sectionB) put(t, epiano(midiHz(n), 0.5f * t.beat, 1.f), b, 3.5f, 0.06f);
        }
        if (sectionB || b >= 24)
            for (int n : voicing) put(t, pad(midiHz(n + 12), 4.f * t.beat, 1.f), b, 0.f, 0.05f);
        // Bass: root, a push, the fifth, a pickup.
        const int root = c.root % 12 + 36 + (c.root % 12 < 4 ? 12 : 0);
        // `root` is folded into MIDI 40 to 51: F becomes 41, while C would be 36 and is raised to
        // 48.
        put(t, bass(midiHz(root), 1.4f * t.beat, 1.f), b, 0.f, 0.32f);
        put(t, bass(midiHz(root), 0.4f * t.beat, 1.f), b, 1.5f, 0.2f);
        put(t, bass(midiHz(root + 7), 0.9f * t.beat, 1.f), b, 2.f, 0.26f);
        put(t, bass(midiHz(root + (b % 2 ? 12 : 7)), 0.4f * t.beat, 1.f), b, 3.5f, 0.18f);
        // Plucked arpeggio under the second half.
        if (b >= 8) {
            const int arp[8] = {0, 1, 2, 1, 0, 1, 2, 1};
            for (int e = 0; e < 8; ++e) {
                const int n = voicing[arp[e]] + 12;
                // The seed differs for every step and bar, so no two plucks start from the same
                // seed.
                put(t, pluck(midiHz(n), 0.6f, 1.f, 100 + b * 8 + e), b, e * 0.5f,
                    e % 2 ? 0.06f : 0.09f);
            }
        }
        // Drums: brushes and a soft kick once the tune is under way.
        if (b >= 4) {
            // The off-beats are the louder ones here, the reverse of the arpeggio.
            for (int e = 0; e < 8; ++e)
                put(t, hat(1.f, 500 + b * 8 + e, 70.f), b, e * 0.5f, e % 2 ? 0.05f : 0.03f);
            put(t, kick(1.f), b, 0.f, 0.38f);
            put(t, kick(1.f), b, 2.5f, 0.24f);
        }
        if (b >= 8) {
            put(t, snare(1.f, 900 + b, 30.f), b, 1.f, 0.09f);
            put(t, snare(1.f, 950 + b, 30.f), b, 3.f, 0.09f);
        }
    }
    for (std::size_t i = 0; i < s.melody.size(); ++i) {
        // Holding 95 % of the written length separates repeated notes slightly. The flute's seed
        // follows the note's index in the list.
        const Note& n = s.melody[i];
        put(t, flute(midiHz(n.midi), n.beats * t.beat * 0.95f, 1.f, 700 + i), n.bar, n.beat, 0.16f);
    }
    // Reverb changes the level, so normalising has to follow it for the peak to hold.
    reverb(t.samples, 0.35f, 0.8f, true);
    normalise(t.samples, kMusicPeak);
    return t.samples;
}

// Level: upbeat, 120 BPM in A minor. Intro (4) A (8) B (8) A' (8) bridge (4) = 32 bars, 64 s.
inline Buf levelMusic() {
    Song s{120.f, {}, {}};
    const Chord Am{69, 3}, F{65}, C{60}, G{67}, Em{64, 3}, E{64};
    s.bars = {Am, F, C,  G,                // intro
              Am, F, C,  G,  Am, F, G, G,  // A
              F,  G, Em, Am, F,  G, C, C,  // B
              Am, F, C,  G,  Am, F, G, E,  // A'
              F,  G, Am, G};               // bridge
    // Six bars shared by A and A'; the two-bar endings differ, at bars 10 and 26.
    const std::vector<std::vector<std::tuple<float, float, int>>> aHead = {
        {{0, .5f, 69}, {.5f, .5f, 72}, {1, 1, 76}, {2, .5f, 74}, {2.5f, .5f, 72}, {3, 1, 74}},
        {{0, 1, 72}, {1, .5f, 69}, {1.5f, .5f, 72}, {2, 1.5f, 77}, {3.5f, .5f, 76}},
        {{0, 1, 76}, {1, 1, 79}, {2, .5f, 76}, {2.5f, .5f, 74}, {3, 1, 72}},
        {{0, 1.5f, 74}, {1.5f, .5f, 71}, {2, 2, 67}},
        {{0, .5f, 69}, {.5f, .5f, 72}, {1, 1, 76}, {2, 1, 81}, {3, 1, 79}},
        {{0, 1, 77}, {1, .5f, 76}, {1.5f, .5f, 74}, {2, 1, 72}, {3, 1, 69}},
    };
    addPhrase(s, {4, aHead});
    addPhrase(s,
              {10, {{{0, 1, 71}, {1, 1, 74}, {2, 1, 79}, {3, 1, 77}}, {{0, 2, 74}, {2, 1, 71}}}});
    addPhrase(s, {12,
                  {{{0, 2, 81}, {2, 1, 79}, {3, 1, 77}},
                   {{0, 2, 79}, {2, 2, 74}},
                   {{0, 1, 76}, {1, 1, 79}, {2, 2, 83}},
                   {{0, 3, 81}},
                   {{0, 1, 77}, {1, 1, 81}, {2, 1.5f, 84}, {3.5f, .5f, 83}},
                   {{0, 1, 83}, {1, 1, 81}, {2, 2, 79}},
                   {{0, 1, 76}, {1, 1, 79}, {2, 2, 84}},
                   {{0, 4, 79}}}});
    addPhrase(s, {20, aHead});
    // The second bar falls on the E major chord, and its last note, 80, is that chord's G sharp.
    addPhrase(s, {26,
                  {{{0, 1, 71}, {1, 1, 74}, {2, 1, 79}, {3, 1, 83}},
                   {{0, 1, 71}, {1, 1, 76}, {2, 2, 80}}}});

    Track t = startTrack(s);
    std::vector<int> voicing;
    const int bars = static_cast<int>(s.bars.size());
    for (int b = 0; b < bars; ++b) {
        const Chord& c = s.bars[b];
        const bool intro = b < 4, bridge = b >= 28, sectionB = b >= 12 && b < 20;
        // The first chord settles on 60-64-69, and F then follows as 60-65-69, moving one voice by
        // a semitone.
        voicing = voice(c, voicing, 57);
        for (int n : voicing) put(t, pad(midiHz(n), 4.f * t.beat, 1.f), b, 0.f, 0.07f);
        // Driving eighth-note bass with an octave jump.
        const int root = c.root % 12 + 36 + (c.root % 12 < 4 ? 12 : 0);
        for (int e = 0; e < 8; ++e) {
            // Steps 3 and 7, on beats 1.5 and 3.5, jump an octave: an A bar plays 45 and jumps to
            // 57.
            const int n = root + (e == 3 || e == 7 ? 12 : 0);
            put(t, bass(midiHz(n), 0.42f * t.beat, 1.f), b, e * 0.5f, e % 2 ? 0.2f : 0.28f);
        }
        if (sectionB || bridge) {
            const int arp[8] = {0, 1, 2, 1, 2, 0, 1, 2};
            // Sixteenth notes: the eight-step pattern runs twice a bar, with an accent at the
            // start of every beat.
            for (int e = 0; e < 16; ++e)
                put(t, pluck(midiHz(voicing[arp[e % 8]] + 12), 0.3f, 1.f, 300 + b * 16 + e), b,
                    e * 0.25f, e % 4 ? 0.045f : 0.07f);
        }
        // Drums: half-time in the intro, four on the floor after, a fill into the loop.
        for (int beat = 0; beat < 4; ++beat) {
            if (!intro || beat % 2 == 0) put(t, kick(1.f), b, static_cast<float>(beat), 0.42f);
        }
        // The snare enters in bar 2, halfway through the intro.
        if (!(intro && b < 2)) {
            put(t, snare(1.f, 2000 + b), b, 1.f, 0.17f);
            put(t, snare(1.f, 2100 + b), b, 3.f, 0.17f);
        }
        for (int e = 0; e < 8; ++e)
            put(t, hat(1.f, 3000 + b * 8 + e), b, e * 0.5f, e % 2 ? 0.08f : 0.04f);
        // Four sixteenths on the last beat rise in gain from 0.08 to 0.17. The last begins 0.125 s
        // before the end and lasts 0.25 s, so half of it sounds over bar 0.
        if (b == bars - 1)
            for (int e = 0; e < 4; ++e)
                put(t, snare(1.f, 4000 + e), b, 3.f + e * 0.25f, 0.08f + 0.03f * e);
    }
    for (std::size_t i = 0; i < s.melody.size(); ++i) {
        const Note& n = s.melody[i];
        // An eighth note is held for 0.225 s, so the lead's vibrato, which waits 0.2 s, is mostly
        // heard on longer notes.
        put(t, lead(midiHz(n.midi), n.beats * t.beat * 0.9f, 1.f, 0.8f), n.bar, n.beat, 0.13f);
    }
    reverb(t.samples, 0.25f, 0.78f, true);
    normalise(t.samples, kMusicPeak);
    return t.samples;
}

}  // namespace soundgen
