#pragma once
// What assistive technology is told beyond what a view shows: the view's traits (a selected entry, one that is
// not enabled, a header, a toggle button), its value, and announcements of what changed where the person is not
// looking. A renderer installs a listener that says announcements to the person; the latest are kept too, for
// tests.
//
// Main thread only.

#include <deque>
#include <functional>
#include <string>

namespace ui {

// A view's traits, combined with |. A toggle button is pressed while it is selected; a table's row with the
// toggle trait switches its item on and off, and is checked while it is selected.
enum class AccessibilityTraits : unsigned {
    none = 0,
    selected = 1u << 0,
    notEnabled = 1u << 1,
    header = 1u << 2,
    toggleButton = 1u << 3,
};

constexpr AccessibilityTraits operator|(AccessibilityTraits a, AccessibilityTraits b) {
    return static_cast<AccessibilityTraits>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool contains(AccessibilityTraits traits, AccessibilityTraits trait) {
    return (static_cast<unsigned>(traits) & static_cast<unsigned>(trait)) != 0;
}
// The traits with `trait` put in (on) or taken out.
constexpr AccessibilityTraits withTrait(AccessibilityTraits traits, AccessibilityTraits trait, bool on) {
    const unsigned bits = on ? static_cast<unsigned>(traits) | static_cast<unsigned>(trait)
                             : static_cast<unsigned>(traits) & ~static_cast<unsigned>(trait);
    return static_cast<AccessibilityTraits>(bits);
}

enum class AccessibilityNotification { announcement };

class Accessibility {
public:
    using Listener = std::function<void(const std::string& announcement)>;

    // An announcement's argument is what is said; an empty one says nothing.
    static void post(AccessibilityNotification notification, const std::string& argument);

    // The renderer's side: who says announcements to the person (none: they are only kept).
    static void setListener(Listener listener);
    // The latest announcements, oldest first (at most `kept`).
    static const std::deque<std::string>& announcements();
    static void clearAnnouncements();
    static constexpr std::size_t kept = 64;
};

}  // namespace ui
