#pragma once

#include "RenderOptions.h"

namespace lirn::render
{

/** Draws the contact sheet `options` ask for and writes it; the exit status. */
int renderSheet(const Options& options);

} // namespace lirn::render
