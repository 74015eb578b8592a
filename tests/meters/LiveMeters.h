#pragma once

#include "Analyzer.h"
#include "Features.h"
#include "MeterData.h"
#include "Signals.h"

#include <memory>

namespace lirntest
{

/** The analyzer, features and meter data of one stream, stepped as the canvas steps them. */
struct LiveMeters
{
    explicit LiveMeters(double rate = 48000.0);

    /** Feeds the signal in frames of 1/fps seconds, updating features and meter data after each
        frame. */
    void play(const lirn::test::Stereo& signal, double fps = 60.0);

    double rate;
    double now = 0.0;
    std::unique_ptr<lirn::Analyzer> analyzer = std::make_unique<lirn::Analyzer>();
    std::unique_ptr<lirn::Features> features = std::make_unique<lirn::Features>();
    lirn::MeterData data;
};

/** A stereo pair from one channel's samples: how each side takes them (1, 0, -1). */
lirn::test::Stereo stereoOf(const std::vector<float>& s, float left, float right);

} // namespace lirntest
