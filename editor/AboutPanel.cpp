/*
 * Builds the "?" bubble. The constructor composes the fixed text once through aboutText, wires the
 * check button to the given callback and the link button to the product page, and sets the size.
 * paint draws the title and the text, and resized places both buttons on one row near the bottom.
 */
#include "AboutPanel.h"

#include "ExternalOpen.h"
#include "LookAndFeel.h"
#include "NamePanel.h"

AboutPanel::AboutPanel(const juce::String& build, const juce::String& status,
                       std::function<void()> checkForUpdates)
    : text(aboutText(build, status)), onCheck(std::move(checkForUpdates))
{
    checkButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF1C1C22));
    checkButton.setColour(juce::TextButton::textColourOffId, kBarHot);
    // The callback runs before the bubble closes; with no callback given, a click only closes it.
    checkButton.onClick = [this]
    {
        if (onCheck)
            onCheck();
        dismissCallOut(*this);
    };
    addAndMakeVisible(checkButton);

    // No URL of its own: JUCE would open it through a shell; ours starts the browser directly.
    linkButton.setButtonText("PRODUCT PAGE");
    linkButton.onClick = [] { lirn::openUrl(productPage); };
    linkButton.setFont(barFont(11.0f, false), false, juce::Justification::centred);
    linkButton.setColour(juce::HyperlinkButton::textColourId, kBarText);
    addAndMakeVisible(linkButton);
    setSize(460, 316);
}

// Entries are joined with newlines, so each empty entry becomes a blank line.
juce::String AboutPanel::aboutText(const juce::String& build, const juce::String& status)
{
    return juce::StringArray {
        "Audio-reactive visuals and real metering for your master bus.",
        "42 visuals, 14 meters, 14 palettes, film export. Audio passes through untouched, "
        "sample for sample.",
        "",
        "Version " + build + "   -   " + status + "   -   Quenmoor",
        "",
        "Keys:  H hide or show the bar   -   ESC show it   -   double-click a tile to hide it",
        "left / right  previous or next preset   -   F film   -   O open a file (stand-alone)",
        "space  play or pause a file   -   shift + left / right  seek 5 s   -   ctrl  30 s",
    }
        .joinIntoString("\n");
}

void AboutPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF111118));
    g.setColour(kBarHot);
    g.setFont(barFont(13.0f, true));
    drawTracked(g, "LIRN", 22.0f, 34.0f, 4.0f, false);
    g.setColour(kBarText);
    g.setFont(barFont(11.0f, false));
    // At most 12 lines in a 416 x 190 box; drawFittedText squeezes or shortens text that does not
    // fit.
    g.drawFittedText(text, 22, 48, 416, 190, juce::Justification::topLeft, 12);
}

void AboutPanel::resized()
{
    // Normally 42 px above the bottom (274 at 316 px tall), but never below 0 or so low that the
    // 26 px button would stick out.
    const int y = juce::jlimit(0, juce::jmax(0, getHeight() - 26), getHeight() - 42);
    checkButton.setBounds(22, y, 178, 26);
    // The link sits 6 px right of the check button, on the same row.
    linkButton.setBounds(checkButton.getRight() + 6, y, 128, 26);
}
