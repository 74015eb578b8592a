#pragma once

#include "Encoder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lirnfilm
{

/** What a part of a film says of itself in its "comment" tag: the job it belongs to (a digest of
    everything that shapes its frames), which of how many parts it is, and its frames [first,
    end) of the job's `total` at `fps`. */
struct PartLabel
{
    std::string job;
    int index = 1, count = 1, fps = 30;
    int64_t first = 0, end = 0, total = 0;
};

std::string partComment(const PartLabel& label);
/** The label of a part's comment; nothing when the text is not one. */
std::optional<PartLabel> parsePartComment(const std::string& comment);

/** The frames of each run an offline film's video is cut into: two seconds, its key frame
    interval. Parts begin and end on these cuts. */
int runFrames(int fps);

/** Frames [first, end) of a film's `total`: part `index` (1 to count) of `count` contiguous
    parts of as equal a number of runs as can be; nothing when the film has fewer runs than
    parts or the part does not exist. */
struct FrameRange
{
    int64_t first = 0, end = 0;
};
std::optional<FrameRange> partRange(int64_t total, int fps, int index, int count);

/** The video time of frame n of a film at fps, in the encoder's 1/600 s: a film made in parts
    and one made at once give each frame the same time. */
int64_t frameTicks(int64_t frame, int fps);

/** The result of a join: empty `error` and the path written, or why nothing was. */
struct JoinResult
{
    std::string path, error;
};

/** Joins the parts of one film, given in any order, into `out` (MPEG-4 with AAC or QuickTime
    with 16-bit PCM by `kind`): their video is copied as it is, and the audio of the whole range
    is encoded once from their exact samples, so nothing is heard at a join. Refused with the
    reason: a file that is not a part or is damaged, parts of different films, a part missing
    or given twice, or an output that is one of the parts. The film is written under a
    temporary name and replaces `out` only once it is finished. */
JoinResult joinParts(const std::vector<std::string>& parts, const std::string& out, FilmKind kind);

} // namespace lirnfilm
