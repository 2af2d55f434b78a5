#include "Core/CConsole.h"

namespace orv {

constinit CConsole* console = nullptr;

CConsole::~CConsole() = default;

} // namespace orv
