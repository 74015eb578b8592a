// Entry points whose behaviour belongs to later parts of the editor (state, presets, film,
// update check). Until those exist they keep the shell consistent and do nothing else.
#include "Editor.h"

void LirnEditor::readState() {}

void LirnEditor::writeState() {}

void LirnEditor::applyPreset(int) {}

void LirnEditor::stepPreset(int) {}

void LirnEditor::cycleAuto() {}

void LirnEditor::showFilmMenu() {}

void LirnEditor::applyFilmLookEnv(LirnProcessor::FilmLook&) {}

void LirnEditor::checkForUpdate(bool) {}
