// The SETTINGS and About bubbles.
#include "AboutPanel.h"
#include "Editor.h"
#include "SettingsPanel.h"

namespace
{
// Stand-alone gets its own label; every other wrapper uses JUCE's description.
juce::String formatName(juce::AudioProcessor::WrapperType type)
{
    if (type == juce::AudioProcessor::wrapperType_Standalone)
        return "stand-alone";
    return juce::AudioProcessor::getWrapperTypeDescription(type);
}
} // namespace

void LirnEditor::showSettings()
{
    // The panel's callback can run after the editor is gone, so it goes through a SafePointer and
    // does nothing once it is null.
    juce::Component::SafePointer<LirnEditor> safe(this);
    showPanel(std::make_unique<SettingsPanel>(canvas,
                                              [safe]
                                              {
                                                  if (safe == nullptr)
                                                      return;
                                                  // After a settings change the auto-mode display is
                                                  // refreshed first, then the state is written.
                                                  safe->presets.showAutoMode();
                                                  safe->presets.writeState();
                                              }),
              bar.settingsButton);
}

void LirnEditor::showAbout()
{
    juce::Component::SafePointer<LirnEditor> safe(this);
    // The build line joins LIRN_VERSION and the format name with a comma, e.g. "<version>,
    // stand-alone".
    const juce::String build =
        juce::String(LIRN_VERSION) + ", " + formatName(processor.wrapperType);
    showPanel(std::make_unique<AboutPanel>(build, updates.status(),
                                           [safe]
                                           {
                                               // Same guard as the settings panel: the check runs
                                               // only while the editor exists.
                                               if (safe != nullptr)
                                                   safe->updates.checkForUpdate(true);
                                           }),
              bar.aboutButton);
}
