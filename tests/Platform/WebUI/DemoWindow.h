#pragma once
// A small window built from the interface layer's nodes directly, with one of every kind the page draws: a
// navigation bar with items, a table with context menus and swipe actions, a switch, a stepper, a text field, a
// button with a menu, an alert, a sheet with a web view and a highlighted text, a key command. The server's
// tests, the browser tests and the browser benchmark drive it.

#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/Window.h"

namespace demo {

struct Options {
    int rows = 50;
};

class DemoController;

struct Demo {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<DemoController> controller;
    // Appends rows to the table as one batch, as a capture's intake does; returns the time it took.
    void appendRows(int count);
    // Adds rows at the top, newest first.
    void prependRows(int count);
    int rowCount() const;
    std::uint64_t controllerIdentity() const;
    // The text of the "Name" field.
    std::string nameText() const;
    // What the demo's controls did, newest last ("switch on", "stepper 2", "typed ab", "menu Second", ...).
    const std::vector<std::string>& events() const;
};

Demo makeDemo(Options options);

}  // namespace demo
