#include "VisualRegistry.h"

#include "LandscapeVisuals.h"
#include "MeterVisuals.h"
#include "TraceVisuals.h"

namespace lirn
{

const ContentRow kVisualRows[kNumVisuals] = {
    { 0, "seabed", makeContent<V_Floor> },
    { 1, "flare", nullptr },
    { 2, "skyline", makeContent<V_Ridges> },
    { 3, "corona", makeContent<V_Ring> },
    { 4, "trace", makeContent<V_Scope> },
    { 5, "scatter", makeContent<V_Stereo> },
    { 6, "mesa", makeContent<V_Terrain> },
    { 7, "vortex", nullptr },
    { 8, "wings", nullptr },
    { 9, "coil", makeContent<V_Helix> },
    { 10, "satellite", nullptr },
    { 11, "shower", nullptr },
    { 12, "ripple", nullptr },
    { 13, "pendulum", makeContent<V_Harmonograph> },
    { 14, "mesh", nullptr },
    { 15, "topo", makeContent<V_Contour> },
    { 16, "layers", makeContent<V_Strata> },
    { 17, "streak", nullptr },
    { 18, "columns", makeContent<V_Bands> },
    { 19, "bloom", nullptr },
    { 20, "weave", nullptr },
    { 21, "pulse", nullptr },
    { 22, "nebula", nullptr },
    { 23, "dune", makeContent<V_Dune> },
    { 24, "constellation", nullptr },
    { 25, "spiral", makeContent<V_Spiral> },
    { 26, "ribbon", nullptr },
    { 27, "cardio", nullptr },
    { 28, "halo", nullptr },
    { 29, "rose", makeContent<V_Rose> },
    { 30, "tide", makeContent<V_Tide> },
    { 31, "prism", nullptr },
    { 32, "static", nullptr },
    { 33, "eclipse", nullptr },
    { 34, "loom", makeContent<V_Loom> },
    { 35, "glyph", makeContent<V_Glyph> },
    { 36, "horizon", makeContent<V_Horizon> },
    { 37, "target", makeContent<V_Target> },
    { 38, "trail", makeContent<V_Trail> },
    { 39, "river", makeContent<V_River> },
    { 40, "breath", makeContent<V_Breath> },
    { 41, "headroom", makeContent<V_Headroom> },
};

} // namespace lirn
