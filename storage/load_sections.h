#pragma once
// The sections of the database load, as blocks of key checks, in the places the loader runs
// them:
//   1. TimersToRemoteBlocks   Timers, tail messages, Alarms, Scheduler, Analog, Remote
//   2. IdToSpecialCodeBlocks  ID and IDExtras, Unlock, Autopatch to DR1Select, Version Converted
//   3. MacrosToDtmfBlocks     Macros, MessageMacros, Courtesy, DTMF
//   4. PortSwitchBlocks       the port switch keys of PortSwitches
//   5. DvrBlocks              DVR
// Each list is built once; the rows read the model's HasRTC through their block counts.

#include "storage/key_check.h"

#include <vector>

namespace kvx::load {

const std::vector<KeyBlock>& TimersToRemoteBlocks();
const std::vector<KeyBlock>& IdToSpecialCodeBlocks();
const std::vector<KeyBlock>& MacrosToDtmfBlocks();
const std::vector<KeyBlock>& PortSwitchBlocks();
const std::vector<KeyBlock>& DvrBlocks();

// The five lists in load order.
std::vector<const std::vector<KeyBlock>*> LoadSections();

// Holds each row of the sections that checks a value by its setting's declared range or key
// count against the list of settings: a setting that declares none stops the program as it
// starts, naming the row's key and the setting, rather than a load. Throws the first KvxError.
void CheckDeclaredBounds(
    const std::vector<const std::vector<KeyBlock>*>& sections = LoadSections());

} // namespace kvx::load
