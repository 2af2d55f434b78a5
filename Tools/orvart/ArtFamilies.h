#pragma once

#include <vector>

namespace orv::art {

class CArtSet;

// One set the generator draws: its name and its drawing, which adds the
// images and ranges (false when a PNG cannot be written).
struct ArtEntry {
  const char* name;
  bool (*draw)(CArtSet& set);
};

// The sets of each family source.
void addFrameSets(std::vector<ArtEntry>& sets);
void addTextureSets(std::vector<ArtEntry>& sets);
void addKnobSets(std::vector<ArtEntry>& sets);
void addSliderSets(std::vector<ArtEntry>& sets);
void addPickerSets(std::vector<ArtEntry>& sets);
void addLogoSets(std::vector<ArtEntry>& sets);

} // namespace orv::art
