// Calls that drop a CError* result, one per ORV_CASE. ErrorResult.cmake
// compiles the file once per case with the project's flags: case 0 looks at
// every result and must compile; every other case must be refused.
#include "Core/CApplication.h"
#include "Core/CError.h"
#include "Core/CFileReader.h"
#include "Core/CInputStream.h"
#include "Core/CObject.h"

namespace orv {

void dropResults([[maybe_unused]] CObject& object, [[maybe_unused]] CFileReader& file,
                 [[maybe_unused]] CInputStream& stream, [[maybe_unused]] CString& text) {
#if ORV_CASE == 0
  logAndRelease(object.setAttrString(CString("x"), CString("1"), true));
  logAndRelease(CObject::registerCreators(nullptr));
  logAndRelease(stream.readString(text));
  if (CError* err = file.close())
    logAndRelease(ORV_ERROR(err));
  logAndRelease(createApplication());
  logAndRelease(ORV_ERROR(nullptr, emptyString, "Raised."));
#elif ORV_CASE == 1
  object.setAttrString(CString("x"), CString("1"), true); // a member
#elif ORV_CASE == 2
  CObject::registerCreators(nullptr); // a static member
#elif ORV_CASE == 3
  stream.readString(text); // through the base class
#elif ORV_CASE == 4
  file.close(); // a virtual base's member through the derived class
#elif ORV_CASE == 5
  createApplication(); // a free function
#elif ORV_CASE == 6
  ORV_ERROR(nullptr, emptyString, "Raised."); // an error raised and lost
#endif
}

} // namespace orv
