// Entry points whose behaviour belongs to later parts of the editor (state, presets,
// update check). Until those exist they keep the shell consistent and do nothing else.
#include "Editor.h"

void LirnEditor::readState() {}

void LirnEditor::writeState() {}

void LirnEditor::applyPreset(int) {}

void LirnEditor::stepPreset(int) {}

void LirnEditor::cycleAuto() {}

void LirnEditor::checkForUpdate(bool) {}
