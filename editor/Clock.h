#pragma once

#include <juce_core/juce_core.h>

/** The high-resolution clock in seconds. */
inline double nowSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

/** Minutes and seconds of a time: 65.7 gives 1:05; negative times give 0:00. */
juce::String mmss(double seconds);
