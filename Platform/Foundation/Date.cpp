#include "Platform/Foundation/Date.h"

#include <chrono>

namespace foundation {

Date Date::now() {
    const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
    return fromUnix(std::chrono::duration<double>(since1970).count());
}

}  // namespace foundation
