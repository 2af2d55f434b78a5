// Textures and shadows: the soft and the hard shadow frames.

#include "ArtFamilies.h"
#include "ArtShapes.h"
#include "CArtSet.h"

namespace orv::art {

void addTextureSets(std::vector<ArtEntry>& sets) {
  sets.push_back({"shadow", [](CArtSet& s) { return addNineFrame(s, "Shadow", {0, 255, -1, -1, -1, 1.0, 4}); }});
  sets.push_back({"shadowhard", [](CArtSet& s) { return addNineFrame(s, "Shadow", {1, 255, -1, -1, -1, 1.0, 1}); }});
}

} // namespace orv::art
