// The SETTINGS and About panels, built as the bar buttons build them.
#include "AboutPanel.h"
#include "EditorRig.h"
#include "SettingsPanel.h"

#include <gtest/gtest.h>

using namespace lirn::test;

namespace
{
// The panel as showSettings builds it, with the editor's change callback.
std::unique_ptr<SettingsPanel> settingsOf(LirnEditor& e)
{
    // The callback captures the editor by reference, so the editor must outlive the panel. Here
    // the rig is declared before the panel and is destroyed after it.
    return std::make_unique<SettingsPanel>(e.canvas,
                                           [&e]
                                           {
                                               e.presets.showAutoMode();
                                               e.presets.writeState();
                                           });
}
} // namespace

TEST(SettingsPanel, EverySliderMovesItsCanvasSettingAndTheState)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto panel = settingsOf(e);
    // Holds one target value per slider, matched to kCanvasSettings by index.
    const float moved[] = { 1.5f, 2.4f, 0.7f, 2.0f, 0.25f };
    for (size_t i = 0; i < panel->sliders.size(); ++i)
    {
        const auto& setting = lirn::kCanvasSettings[i];
        SCOPED_TRACE(setting.label);
        auto& slider = panel->sliders[i];
        EXPECT_EQ(slider.getMinimum(), setting.minimum);
        EXPECT_EQ(slider.getMaximum(), setting.maximum);
        // field is a pointer to an atomic member of the canvas, so the value is read with load.
        EXPECT_NEAR(slider.getValue(), (e.canvas.*setting.field).load(), 1e-6);
        slider.setValue(moved[i], juce::sendNotificationSync);
        EXPECT_FLOAT_EQ((e.canvas.*setting.field).load(), moved[i]);
        // The state holds the value as a double, so it is narrowed to float before the float
        // comparison.
        EXPECT_FLOAT_EQ(static_cast<float>(static_cast<double>(e.processor.state[setting.key])),
                        moved[i]);
    }
}

TEST(SettingsPanel, TheAutoAndTargetChoicesReachTheCanvasTheBarAndTheState)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // 3 bars is not one of the combo's choices, and the test expects the combo to show "off" for
    // it.
    e.canvas.autoBars = 3; // from a hand-edited state
    e.canvas.targetIndex = 7;
    auto panel = settingsOf(e);
    EXPECT_EQ(panel->autoCombo.getText(), "off");
    EXPECT_EQ(panel->targetCombo.getText(), "Broadcast R128  -23 LUFS");

    // Item id 4 stands for 8 bars; the test expects the canvas, the bar button's label and accent,
    // and the state all to follow.
    panel->autoCombo.setSelectedId(4, juce::sendNotificationSync);
    EXPECT_EQ(e.canvas.autoBars.load(), 8);
    EXPECT_EQ(e.bar.autoButton.label, "AUTO 8");
    EXPECT_TRUE(e.bar.autoButton.accent);
    EXPECT_EQ(static_cast<int>(e.processor.state["auto"]), 8);

    // Item id 9 is target index 8, so target ids here are the index plus one.
    panel->targetCombo.setSelectedId(9, juce::sendNotificationSync);
    EXPECT_EQ(panel->targetCombo.getText(), "No target");
    EXPECT_EQ(e.canvas.targetIndex.load(), 8);
    EXPECT_EQ(static_cast<int>(e.processor.state["target"]), 8);

    panel->resetButton.onClick();
    EXPECT_TRUE(e.canvas.meterResetRequest.load());
    EXPECT_EQ(SettingsPanel::targetText(0), "Spotify  -14 LUFS");
    // An id far past the last item gives the largest choice, 16 bars.
    EXPECT_EQ(SettingsPanel::autoBarsForItem(77), 16) << "ids out of range clamp";
}

TEST(SettingsPanel, RowsKeepTheirPlacesAndShrinkFromTheBottom)
{
    EditorRig rig;
    auto panel = settingsOf(*rig.editor);
    // Rows sit inside an 18-pixel margin, so each is 300 - 2*18 = 264 wide.
    EXPECT_EQ(panel->getWidth(), 300);
    EXPECT_EQ(panel->getHeight(), 396);
    EXPECT_EQ(panel->labels[0].getBounds(), juce::Rectangle<int>(18, 14, 264, 16));
    EXPECT_EQ(panel->sliders[4].getBounds(), juce::Rectangle<int>(18, 208, 264, 24));
    EXPECT_EQ(panel->targetCombo.getBounds(), juce::Rectangle<int>(18, 318, 264, 26));
    // The reset button ends at 368 + 14 = 382, leaving 14 pixels to the panel's height of 396.
    EXPECT_EQ(panel->resetButton.getBounds(), juce::Rectangle<int>(18, 368, 264, 14))
        << "the button takes what is left above the bottom margin";
}

TEST(AboutPanel, SaysWhatThisBuildIsAndHowTheUpdateCheckStands)
{
    FreshHome home;
    juce::SharedResourcePointer<LirnPrefs> prefs;
    EditorRig rig;
    auto& e = *rig.editor;
    // With no updateUrl preference the status reports checks as off; setting one makes it "not
    // checked yet".
    EXPECT_EQ(e.updates.status(), "update checks are off in this build");
    prefs->file.setValue("updateUrl", "http://127.0.0.1:1");
    EXPECT_EQ(e.updates.status(), "not checked yet");
    // The test expects 0.2.0 to read as up to date and 9.2.0 to read as a newer version that is
    // available.
    e.updates.applyUpdateInfo(juce::JSON::parse(R"({"ok":true,"version":"0.2.0"})"));
    EXPECT_EQ(e.updates.status(), "up to date");
    e.updates.applyUpdateInfo(juce::JSON::parse(R"({"ok":true,"version":"9.2.0"})"));
    EXPECT_EQ(e.updates.status(), "9.2.0 available");

    int checks = 0;
    AboutPanel panel("1.1.2, VST3", "not checked yet", [&checks] { ++checks; });
    EXPECT_TRUE(panel.text.contains("Version 1.1.2, VST3   -   not checked yet   -   Quenmoor"));
    // The text has eight lines in all.
    EXPECT_EQ(juce::StringArray::fromLines(panel.text).size(), 8);
    // Every key the window takes.
    for (const char* key :
         { "H ", "ESC", "double-click", "left / right", "F ", "O ", "space", "shift", "ctrl" })
        EXPECT_TRUE(panel.text.contains(key)) << key;
    panel.checkButton.onClick();
    EXPECT_EQ(checks, 1);
    // The check button and the link button share one row at y 274.
    EXPECT_EQ(panel.checkButton.getBounds(), juce::Rectangle<int>(22, 274, 178, 26));
    EXPECT_EQ(panel.linkButton.getBounds(), juce::Rectangle<int>(206, 274, 128, 26));
}
