// The SETTINGS and About bubbles.
#include "AboutPanel.h"
#include "Editor.h"
#include "SettingsPanel.h"

namespace
{
juce::String formatName(juce::AudioProcessor::WrapperType type)
{
    if (type == juce::AudioProcessor::wrapperType_Standalone)
        return "stand-alone";
    return juce::AudioProcessor::getWrapperTypeDescription(type);
}
} // namespace

void LirnEditor::showPanel(std::unique_ptr<juce::Component> panel, juce::Component& button)
{
    juce::CallOutBox::launchAsynchronously(std::move(panel), button.getBoundsInParent(), this);
}

void LirnEditor::showSettings()
{
    juce::Component::SafePointer<LirnEditor> safe(this);
    showPanel(std::make_unique<SettingsPanel>(canvas,
                                              [safe]
                                              {
                                                  if (safe == nullptr)
                                                      return;
                                                  safe->showAutoMode();
                                                  safe->writeState();
                                              }),
              settingsButton);
}

juce::String LirnEditor::updateStatus() const
{
    if (const auto off = updateChecksOff(); off.isNotEmpty())
        return off;
    if (updateAvailable)
        return update.version + " available";
    return update.version.isNotEmpty() ? "up to date" : "not checked yet";
}

void LirnEditor::showAbout()
{
    juce::Component::SafePointer<LirnEditor> safe(this);
    const juce::String build =
        juce::String(LIRN_VERSION) + ", " + formatName(processor.wrapperType);
    showPanel(std::make_unique<AboutPanel>(build, updateStatus(),
                                           [safe]
                                           {
                                               if (safe != nullptr)
                                                   safe->checkForUpdate(true);
                                           }),
              aboutButton);
}
