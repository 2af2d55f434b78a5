#pragma once

#include <type_traits>

#include "Core/CObject.h"
#include "Core/CTargetBase.h"

namespace orv {

// A typed reference from an owner object to another object of the trees,
// named by a path (see CTargetBase). T is a pointer type: CObject* accepts
// any object; a class derived from CObject accepts that class and its
// subclasses; any other class is an interface that the object found must
// implement beside CObject. An object that fails the test counts as not
// found.
//
//   CTarget<CView*> view;
//   view.listenEvent("view-area-update", "on-area");   // before or after init
//   view.init(this, emptyString, "view-changed", nullptr, "view");
//   view.isRequired = true;
//   if (CView* v = view.get()) ...
template <class T>
class CTarget : public CTargetBase {
  static_assert(std::is_pointer_v<T>, "CTarget takes a pointer type");
  using Class = std::remove_cv_t<std::remove_pointer_t<T>>;
  static constexpr bool kAnyObject = std::is_same_v<Class, CObject>;

public:
  CTarget() noexcept = default;
  CTarget(const CTarget& other) = default;
  CTarget& operator=(const CTarget&) = delete;
  ~CTarget() override = default;

  // Looks the path up now; announces a change of the object found; logs a
  // failure when isRequired is set. Null when nothing of class T is there.
  T get() { return cast(resolve(kAnyObject ? nullptr : &isOfClass)); }

  // get(), and when that finds nothing: logs the null usage and returns
  // null. Callers that cannot take null test get() first.
  T operator->() {
    T found = get();
    if (found == nullptr)
      logNullUsage();
    return found;
  }

private:
  static bool isOfClass(CObject* object) { return dynamic_cast<Class*>(object) != nullptr; }

  static T cast(CObject* object) {
    if (object == nullptr)
      return nullptr;
    if constexpr (kAnyObject)
      return object;
    else if constexpr (std::is_base_of_v<CObject, Class>)
      return static_cast<T>(object);
    else
      return dynamic_cast<T>(object);
  }
};

} // namespace orv
