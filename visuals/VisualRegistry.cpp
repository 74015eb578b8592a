#include "VisualRegistry.h"

#include "MeterVisuals.h"

namespace lirn
{

const ContentRow kVisualRows[kNumVisuals] = {
    { 0, "seabed", nullptr },
    { 1, "flare", nullptr },
    { 2, "skyline", nullptr },
    { 3, "corona", nullptr },
    { 4, "trace", nullptr },
    { 5, "scatter", nullptr },
    { 6, "mesa", nullptr },
    { 7, "vortex", nullptr },
    { 8, "wings", nullptr },
    { 9, "coil", nullptr },
    { 10, "satellite", nullptr },
    { 11, "shower", nullptr },
    { 12, "ripple", nullptr },
    { 13, "pendulum", nullptr },
    { 14, "mesh", nullptr },
    { 15, "topo", nullptr },
    { 16, "layers", nullptr },
    { 17, "streak", nullptr },
    { 18, "columns", nullptr },
    { 19, "bloom", nullptr },
    { 20, "weave", nullptr },
    { 21, "pulse", nullptr },
    { 22, "nebula", nullptr },
    { 23, "dune", nullptr },
    { 24, "constellation", nullptr },
    { 25, "spiral", nullptr },
    { 26, "ribbon", nullptr },
    { 27, "cardio", nullptr },
    { 28, "halo", nullptr },
    { 29, "rose", nullptr },
    { 30, "tide", nullptr },
    { 31, "prism", nullptr },
    { 32, "static", nullptr },
    { 33, "eclipse", nullptr },
    { 34, "loom", nullptr },
    { 35, "glyph", nullptr },
    { 36, "horizon", makeContent<V_Horizon> },
    { 37, "target", makeContent<V_Target> },
    { 38, "trail", makeContent<V_Trail> },
    { 39, "river", makeContent<V_River> },
    { 40, "breath", makeContent<V_Breath> },
    { 41, "headroom", makeContent<V_Headroom> },
};

} // namespace lirn
