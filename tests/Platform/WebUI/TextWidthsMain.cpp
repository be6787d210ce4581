// text-widths: the app's measurement of texts, for the browser test that measures the same texts in the page.
//
//   text-widths < cases.json
//
// Reads a JSON array of cases ({"text", "size", "weight": "regular"|"semibold"|"bold", "mono", "italic"}) and
// prints, for each, the width and the number of lines the app lays it out in, unwrapped, with the description
// the page turns into its CSS font.
#include <iostream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/UI/TextLayout.h"

int main() {
    const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    const nlohmann::json cases = nlohmann::json::parse(input, nullptr, false);
    if (!cases.is_array()) {
        std::cerr << "text-widths: expected a JSON array of cases on standard input\n";
        return 2;
    }
    nlohmann::json answers = nlohmann::json::array();
    for (const auto& c : cases) {
        const std::string weightName = c.value("weight", "regular");
        const ui::FontWeight weight = weightName == "bold"       ? ui::FontWeight::bold
                                      : weightName == "semibold" ? ui::FontWeight::semibold
                                      : weightName == "medium"   ? ui::FontWeight::medium
                                                                 : ui::FontWeight::regular;
        const double size = c.value("size", 17.0);
        ui::Font font = c.value("mono", false) ? ui::Font::monospacedSystemFont(size, weight) : ui::Font::systemFont(size, weight);
        if (c.value("italic", false)) font.italic = true;
        const ui::TextSize measured = ui::measureText(c.value("text", std::string()), font);
        answers.push_back({{"width", measured.width}, {"lines", measured.lines}, {"font", font.description()}});
    }
    std::cout << answers.dump() << std::endl;
    return 0;
}
