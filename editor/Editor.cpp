#include "Editor.h"

namespace
{
constexpr int kWidth = 1100;
constexpr int kHeight = 680;

juce::String reading(float db)
{
    return db <= -99.0f ? juce::String("--.-") : juce::String(db, 1);
}
} // namespace

juce::AudioProcessorEditor* LirnProcessor::createEditor()
{
    return new LirnEditor(*this);
}

LirnEditor::LirnEditor(LirnProcessor& processor)
    : juce::AudioProcessorEditor(processor), lirn(processor)
{
    lirn.addChangeListener(this);
    setSize(kWidth, kHeight);
    startTimerHz(10);
}

LirnEditor::~LirnEditor()
{
    lirn.removeChangeListener(this);
}

void LirnEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff07070b));
    g.setColour(juce::Colour(0xffdcd0ff));
    g.setFont(28.0f);
    g.drawText("LIRN", getLocalBounds().removeFromTop(getHeight() / 2),
               juce::Justification::centredBottom);

    const auto& a = lirn.analyzer;
    const float truePeak = juce::jmax(a.callTruePeakL.load(), a.callTruePeakR.load());
    const juce::String line = "M " + reading(a.momentary.load()) + " LUFS   S " +
                              reading(a.shortTerm.load()) + " LUFS   TP " +
                              reading(juce::Decibels::gainToDecibels(truePeak, -120.0f)) + " dBTP";
    g.setFont(16.0f);
    g.drawText(line, getLocalBounds().removeFromBottom(getHeight() / 2).removeFromTop(40),
               juce::Justification::centred);
}
