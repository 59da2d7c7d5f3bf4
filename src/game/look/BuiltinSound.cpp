/*
 * Turns a slot name into a sound, taking a recorded file when one loads and synthesising the clip
 * otherwise. Load is the entry for playback: it looks for a file, then measures the slot and hands
 * back a deferred clip whose callback runs Make. Measure and Make both go through Draw, so the
 * length promised up front and the samples made later come from the same recipe. A new slot
 * therefore needs just one more branch in Draw.
 */
#include "game/look/BuiltinSound.h"

#include <SDL.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"
#include "state/SoundManager.h"

namespace beadline {

using engine::Adsr;
using engine::Synth;
using engine::Waveform;

namespace {

float Hz(int note) {
    return Synth::NoteHz(note);
}

// Mixes the note with a quieter sine one octave up (12 notes higher). Decay and release are shares
// of the length, so the envelope fits short and long notes alike: at 0.4 s it takes 0.003 + 0.16 +
// 0.2 = 0.363 s.
Synth Pluck(int note, double seconds, float amp = 1.0f, Waveform w = Waveform::Triangle) {
    return Synth::Tone(w, Hz(note), seconds, amp)
        .Mix(Synth::Tone(Waveform::Sine, Hz(note + 12), seconds, amp * 0.3f))
        .Envelope({0.003, seconds * 0.4, 0.25f, seconds * 0.5});
}

// A calm loop: I - vi - IV - V in C major at 96 beats a minute, bass, pad and a light
// arpeggio. Every note ends in silence, so the loop joins without a click.
Synth Tune() {
    // One beat is 0.625 s, so the 32 beats of the loop last 20 s.
    const double beat = 60.0 / 96.0;
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    // One entry a beat, eight bars of four; 0 is a rest and is skipped below.
    const int melody[32] = {76, 74, 72, 74, 76, 76, 76, 0,  74, 74, 74, 0,  76, 79, 79, 0,
                            76, 74, 72, 74, 76, 76, 76, 76, 74, 74, 76, 74, 72, 0,  0,  0};
    Synth tune = Synth::Silence(beat * 32);
    for (int bar = 0; bar < 8; ++bar) {
        // Eight bars over four chords: the progression plays twice.
        const int* c = chords[bar % 4];
        double t0 = bar * 4 * beat;
        // The bass is the chord's first note two octaves down. It lasts 3.8 of the bar's 4 beats,
        // so even in the last bar it ends at beat 31.8, inside the loop.
        tune.Mix(Synth::Tone(Waveform::Sine, Hz(c[0] - 24), beat * 3.8, 0.5f)
                     .Envelope({0.02, 0.4, 0.6f, 0.5}),
                 t0);
        for (int k = 0; k < 3; ++k)
            tune.Mix(Synth::Tone(Waveform::Triangle, Hz(c[k]), beat * 3.9, 0.12f)
                         .LowPass(1800)
                         .Envelope({0.3, 0.5, 0.7f, 0.8}),
                     t0);
        // Half-beat steps walk the chord's notes as 0, 1, 2, 0, 1, 2, 0, 1, an octave up. Each
        // lasts 0.45 beat and so ends before the next begins.
        for (int step = 0; step < 8; ++step)
            tune.Mix(Pluck(c[step % 3] + 12, beat * 0.45, 0.12f), t0 + step * beat * 0.5);
    }
    for (int n = 0; n < 32; ++n)
        if (melody[n]) tune.Mix(Pluck(melody[n], beat * 0.9, 0.22f, Waveform::Sine), n * beat);
    return tune.Normalize(0.55f);
}

// The finished sound of a slot; false for an unknown slot.
bool Draw(const std::string& slot, Synth& s) {
    // The amplitudes inside a branch only balance its layers against each other; the final
    // Normalize sets the level of the whole.
    if (slot == "button") {
        s = Synth::Tone(Waveform::Sine, 880, 0.06)
                .Mix(Synth::Noise(0.01, 3, 0.3f))
                .Envelope({0.001, 0.03, 0.2f, 0.02})
                .LowPass(5000);
    } else if (slot == "coin") {
        s = Pluck(88, 0.12, 0.8f, Waveform::Square).LowPass(6000);
        s.Mix(Pluck(95, 0.35, 0.8f, Waveform::Square).LowPass(6000), 0.08);
    } else if (slot == "gameOver") {
        s = Synth::Silence(1.4);
        const int notes[4] = {67, 63, 60, 55};
        for (int i = 0; i < 4; ++i)
            s.Mix(Pluck(notes[i], i == 3 ? 0.9 : 0.35, 0.8f), i * 0.22);
    } else if (slot == "tick") {
        s = Synth::Tone(Waveform::Square, 1760, 0.025, 0.5f)
                .Envelope({0.0005, 0.01, 0.1f, 0.01})
                .LowPass(4000);
    } else if (slot == "rewarded") {
        s = Synth::Silence(0.9);
        const int notes[5] = {72, 76, 79, 84, 88};
        for (int i = 0; i < 5; ++i)
            s.Mix(Pluck(notes[i], 0.4, 0.7f, Waveform::Sine), i * 0.08);
    } else if (slot == "unlock") {
        s = Synth::Silence(0.9);
        const int notes[3] = {67, 71, 74};
        for (int i = 0; i < 3; ++i)
            s.Mix(Pluck(notes[i], 0.6, 0.7f), i * 0.06);
        s.Mix(Pluck(79, 0.7, 0.8f, Waveform::Sine), 0.2);
    } else if (slot == "explosionSound") {
        s = Synth::Noise(0.7, 11, 1.0f).LowPass(900).Envelope({0.002, 0.15, 0.35f, 0.45});
        s.Mix(Synth::Sweep(Waveform::Sine, 140, 40, 0.5, 0.9f).Envelope({0.002, 0.2, 0.3f, 0.25}));
    } else if (slot == "score") {
        s = Synth::Sweep(Waveform::Sine, Hz(79), Hz(84), 0.16, 0.8f)
                .Envelope({0.002, 0.06, 0.4f, 0.08});
    } else if (slot == "shootTheBall") {
        s = Synth::Noise(0.18, 5, 0.6f).LowPass(2500).Envelope({0.01, 0.05, 0.4f, 0.1});
        s.Mix(
            Synth::Sweep(Waveform::Sine, 300, 700, 0.15, 0.4f).Envelope({0.005, 0.05, 0.3f, 0.08}));
    } else if (slot == "hitBallSound") {
        s = Synth::Tone(Waveform::Sine, 1250, 0.05, 0.8f)
                .Mix(Synth::Noise(0.02, 7, 0.5f).LowPass(3000))
                .Envelope({0.0005, 0.02, 0.2f, 0.025});
    } else if (slot == "hitWallSound") {
        s = Synth::Sweep(Waveform::Sine, 220, 90, 0.12, 0.9f)
                .Mix(Synth::Noise(0.03, 9, 0.3f).LowPass(1200))
                .Envelope({0.001, 0.05, 0.3f, 0.06});
    } else if (slot == "destroyBallSound") {
        s = Synth::Silence(0.5);
        const int notes[3] = {84, 88, 91};
        for (int i = 0; i < 3; ++i)
            s.Mix(Pluck(notes[i], 0.3, 0.5f, Waveform::Sine), i * 0.035);
        s.Mix(Synth::Noise(0.25, 13, 0.25f).LowPass(6000).Envelope({0.001, 0.08, 0.2f, 0.15}));
    } else if (slot == "danger") {
        // Two low pulses, like a heartbeat: urgent without drowning the play sounds.
        s = Synth::Silence(0.45);
        for (int i = 0; i < 2; ++i)
            s.Mix(Synth::Tone(Waveform::Triangle, Hz(45), 0.14, 0.9f)
                      .Envelope({0.004, 0.06, 0.4f, 0.07})
                      .LowPass(1400),
                  i * 0.2);
    } else if (slot == "background") {
        // Returns early because Tune has already normalised itself to 0.55, quieter than the
        // effects; the 0.8 below would undo that.
        s = Tune();
        return true;
    } else {
        return false;
    }
    s.Normalize(0.8f);
    return true;
}

}  // namespace

std::shared_ptr<engine::AudioClip> BuiltinSound::Make(const std::string& slot) {
    Synth s;
    if (!Draw(slot, s)) return nullptr;
    return s.ToClip(slot);
}

bool BuiltinSound::Measure(const std::string& slot, engine::AudioClip::Shape& shape) {
    // Has to be alive while Draw runs: it is what makes the same recipe yield a length without
    // samples.
    Synth::MeasureOnly measuring;
    Synth s;
    if (!Draw(slot, s)) return false;
    shape = {s.size(), 1, s.sampleRate()};
    return true;
}

std::shared_ptr<engine::AudioClip> BuiltinSound::Load(const std::string& folder,
                                                      const std::string& slot) {
    // The order decides which file wins when both exist: .wav before .ogg.
    for (const char* ext : {".wav", ".ogg"}) {
        std::string path = folder + "/" + slot + ext;
        // Opening is only a test that the file exists, so the handle is closed at once and the
        // clip is loaded by path. A file that opens but does not load falls through to the next
        // extension, then to the synthesised sound.
        if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
            SDL_RWclose(rw);
            if (auto clip = engine::AudioClip::Load(path)) return clip;
        }
    }
    // Synthesising is most of what start-up would cost: the clip is made when first played
    // where it can be heard. Its length is measured now (no samples made), so that a play
    // nobody hears (a headless run) is timed without making it.
    // Every slot the sound manager has is one Make draws (its test holds it to that).
    engine::AudioClip::Shape shape;
    // An unknown slot ends here, before a deferred clip is made that would have nothing to draw.
    if (!Measure(slot, shape)) return nullptr;
    // The callback runs after Load has returned, so it holds its own copy of the slot name.
    return engine::AudioClip::Deferred(slot, shape, [slot] { return Make(slot); });
}

}  // namespace beadline
