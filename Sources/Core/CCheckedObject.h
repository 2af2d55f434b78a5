#pragma once

namespace orv {

// Empty root of the library's classes: no data, no virtual operations.
class CCheckedObject {};

} // namespace orv
