#pragma once
// A window with one of every kind of node the page draws, each in a known state, and a key command that changes
// every property of every one of them after they were drawn: the browser tests check that the page shows each
// new value, the protocol tests that each reaches the patch.
//
// The window's key commands (they answer from whatever has the focus, a presented sheet or alert too):
//   Ctrl-Shift-E  "Change Everything": flips every node between its first state and its changed one
//   Ctrl-Shift-J  "Select Other Tab": the tab bar selects its other tab
// The gallery's screen has "Show Sheet"; the sheet (text views, a web view, a list) has "Show Alert".

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/Window.h"

namespace demo {

class GalleryScreen;

struct Gallery {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<GalleryScreen> screen;
    // What happened, newest last: "changed 1", "changed 2", "tab 1", "sheet", "alert".
    const std::vector<std::string>& events() const;
    // What the key commands do.
    void changeEverything();
    void selectOtherTab();
    // Present the sheet, and over it the alert, as their buttons do.
    void showSheet();
    void showAlert();
    // The nodes the gallery changes, by the names the tests use ("swatch", "status", "send", "alert", ...);
    // those of the sheet and the alert once they are shown.
    std::map<std::string, ui::Node*> nodes() const;
};

Gallery makeGallery();

}  // namespace demo
