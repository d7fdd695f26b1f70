// Key checks of the identification, access-code, user DTMF regenerate, autopatch and
// single-value special-code sections, and the conversion marker.

#include "storage/load_sections.h"

namespace kvx::load {

const std::vector<KeyBlock>& IdToSpecialCodeBlocks() {
    static const std::vector<KeyBlock> blocks = StoredAsRead(
        {"ID", "IDExtras", "Unlock", "Autopatch", "PadTest", "PreAccess", "PreProgram",
         "MacroSubset", "DTMFMuteDigitSelect", "WindDirectionSelect", "DR1Select", "Version"});
    return blocks;
}

} // namespace kvx::load
