#include "Core/CWorkerThread.h"

#include "Core/CError.h"

namespace orv {

CWorkerThread::~CWorkerThread() {
  // A pool logs or hands out its jobs' errors before it deletes them.
  logAndRelease(mLastError);
}

} // namespace orv
