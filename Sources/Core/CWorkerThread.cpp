#include "Core/CWorkerThread.h"

#include "Core/CError.h"

namespace orv {

CWorkerThread::~CWorkerThread() {
  CError::release(mLastError);
}

} // namespace orv
