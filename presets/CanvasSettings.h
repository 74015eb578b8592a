#pragma once

#include "Canvas.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>

namespace lirn
{

/** A numeric setting of the canvas as the settings panel shows it and the state and preset
    files store it. Stored values are clamped to the panel's range before they reach the canvas. */
struct CanvasSetting
{
    const char* label;
    const char* key;
    float minimum, maximum;
    float stateDefault;  // a state tree without the key
    float presetDefault; // a hand-written preset file without the member
    std::atomic<float> Canvas::*field;
};

constexpr int kNumCanvasSettings = 5;
extern const CanvasSetting kCanvasSettings[kNumCanvasSettings];

/** The auto-cycle periods in bars, in the order the AUTO button steps through them. */
constexpr int kAutoSteps[5] = { 0, 4, 8, 16, 2 };
/** The longest period a stored state may ask for; other values in between are kept. */
constexpr int kMaxAutoBars = 16;

/** A stored value's number: ints, 64-bit ints, doubles and bools count, texts and the rest do
    not (a quoted "0.5" in a hand-written file is a mistake, not a number). */
std::optional<double> numberOf(const juce::var& value);

/** A stored number clamped to minimum..maximum; a missing value, one that is not a number or
    not finite gives fallback. */
float storedFloat(const juce::var& value, float minimum, float maximum, float fallback);
int storedInt(const juce::var& value, int minimum, int maximum, int fallback);

} // namespace lirn
