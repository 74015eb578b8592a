// Entry points whose behaviour belongs to later parts of the editor (update check). Until those
// exist they keep the shell consistent and do nothing else.
#include "Editor.h"

void LirnEditor::checkForUpdate(bool) {}
