#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The "?" bubble: what LIRN is, this build's version and format, the update status, the keys,
    a button that asks for an update check and a link to the product page. */
class AboutPanel : public juce::Component
{
public:
    /** build: the version and the format this instance runs as; status: the update part. */
    AboutPanel(const juce::String& build, const juce::String& status,
               std::function<void()> checkForUpdates);

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** The maker's page for LIRN, where the link button and the UPDATE menu lead. */
    static constexpr const char* productPage = "https://quenmoor.com/plugins/lirn";

    /** The panel's text, one line per entry. */
    static juce::String aboutText(const juce::String& build, const juce::String& status);

    const juce::String text;
    juce::TextButton checkButton { "CHECK FOR UPDATES" };
    juce::HyperlinkButton linkButton;

private:
    std::function<void()> onCheck;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutPanel)
};
