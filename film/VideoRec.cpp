#include "VideoRec.h"

namespace lirnfilm
{

void VideoRec::pushAudio(const float*, int) noexcept {}

} // namespace lirnfilm
