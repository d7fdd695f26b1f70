// Key checks of the macro, message macro, courtesy tone, DTMF memory and DVR sections.

#include "storage/load_sections.h"

namespace kvx::load {

const std::vector<KeyBlock>& MacrosToDtmfBlocks() {
    static const std::vector<KeyBlock> blocks =
        StoredAsRead({"Macros", "MessageMacros", "Courtesy", "DTMF"});
    return blocks;
}

// Track information as the controller reported it; a missing value is "0".
const std::vector<KeyBlock>& DvrBlocks() {
    static const std::vector<KeyBlock> blocks = {
        KeyBlock{Times(64), {KeyCheck{.stem = "DVRSeconds", .pre = {EmptyBecomes("0")}}}},
        KeyBlock{Times(20), {KeyCheck{.stem = "DVRTracks", .pre = {EmptyBecomes("0")}}}},
        KeyBlock{Times(20), {KeyCheck{.stem = "DVRRowsUsed", .pre = {EmptyBecomes("0")}}}},
    };
    return blocks;
}

} // namespace kvx::load
