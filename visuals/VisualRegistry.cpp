/*
 * Holds the table of visuals that visualFamily hands out. Each row pairs a content id with its
 * name and the factory that makes its class. A row's name need not match its class: "corona" makes
 * V_Ring and "pendulum" makes V_Harmonograph. The array is sized by kNumVisuals, so an extra row
 * fails to compile, while a missing row is left zero-filled.
 */
#include "VisualRegistry.h"

#include "GeometricVisuals.h"
#include "LandscapeVisuals.h"
#include "MeterVisuals.h"
#include "OrganicVisuals.h"
#include "ParticleVisuals.h"
#include "TraceVisuals.h"

namespace lirn
{

// Each row's leading number equals its index, so adding a visual means adding its class and
// appending its row with the next id.
const ContentRow kVisualRows[kNumVisuals] = {
    { 0, "seabed", makeContent<V_Floor> },
    { 1, "flare", makeContent<V_Burst> },
    { 2, "skyline", makeContent<V_Ridges> },
    { 3, "corona", makeContent<V_Ring> },
    { 4, "trace", makeContent<V_Scope> },
    { 5, "scatter", makeContent<V_Stereo> },
    { 6, "mesa", makeContent<V_Terrain> },
    { 7, "vortex", makeContent<V_Tunnel> },
    { 8, "wings", makeContent<V_Mirror> },
    { 9, "coil", makeContent<V_Helix> },
    { 10, "satellite", makeContent<V_Orbit> },
    { 11, "shower", makeContent<V_Rain> },
    { 12, "ripple", makeContent<V_Moire> },
    { 13, "pendulum", makeContent<V_Harmonograph> },
    { 14, "mesh", makeContent<V_Lattice> },
    { 15, "topo", makeContent<V_Contour> },
    { 16, "layers", makeContent<V_Strata> },
    { 17, "streak", makeContent<V_Comet> },
    { 18, "columns", makeContent<V_Bands> },
    { 19, "bloom", makeContent<V_Bloom> },
    { 20, "weave", makeContent<V_Weave> },
    { 21, "pulse", makeContent<V_Pulse> },
    { 22, "nebula", makeContent<V_Nebula> },
    { 23, "dune", makeContent<V_Dune> },
    { 24, "constellation", makeContent<V_Constellation> },
    { 25, "spiral", makeContent<V_Spiral> },
    { 26, "ribbon", makeContent<V_Ribbon> },
    { 27, "cardio", makeContent<V_Cardio> },
    { 28, "halo", makeContent<V_Halo> },
    { 29, "rose", makeContent<V_Rose> },
    { 30, "tide", makeContent<V_Tide> },
    { 31, "prism", makeContent<V_Prism> },
    { 32, "static", makeContent<V_Static> },
    { 33, "eclipse", makeContent<V_Eclipse> },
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
