// A JSON body rendered by the message viewer: the time from `show` to the text being installed first (a large
// text with its first lines highlighted) and to the whole highlighted (or, past the size bound, plain) text,
// against the same preparation done directly on one thread; and the longest stretch the main queue was busy
// meanwhile, which must stay under one frame (16 ms).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "App/Capture/Document.h"
#include "App/Viewer/MessageModeController.h"
#include "App/Viewer/TextFormatting.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Window.h"

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

std::string jsonBody(std::size_t size) {
    std::string body = "[";
    for (int i = 0; body.size() < size; ++i) {
        if (i) body += ',';
        body += R"({"id":)" + std::to_string(9007199254740993LL + i) + R"(,"name":"item )" + std::to_string(i) +
                R"(","tags":["a","b"],"ok":true,"price":12.50})";
    }
    return body + "]";
}

struct Run {
    double firstShown;    // ms from show to installed first
    double endToEnd;      // ms from show to installed whole
    double longestMain;   // ms, the longest single turn of main-queue work
    double direct;        // ms for the same preparation on one thread
    tarn::Highlighting highlighting;
    std::size_t runs;
};

Run measure(tarn::MessageModeController& viewer, const std::string& json) {
    tarn::HTTP::Response response;
    response.status = 200;
    response.headers = {{"Content-Type", "application/json"}};
    response.family = tarn::Family::json;
    response.body = tarn::HTTP::Body::inlineData(foundation::Data(json.begin(), json.end()), tarn::Family::json);
    const tarn::Message message{std::move(response)};
    const auto& textView = *viewer.messageViewController->editorView->textView;

    viewer.clear();
    while (!textView.text.empty()) dispatch::pumpMain();

    Run run{};
    const auto start = Clock::now();
    viewer.show(message, false, false);
    run.longestMain = milliseconds(Clock::now() - start);
    while (textView.text.empty()) {
        const auto turn = Clock::now();
        if (dispatch::pumpMain() > 0) run.longestMain = std::max(run.longestMain, milliseconds(Clock::now() - turn));
    }
    run.firstShown = milliseconds(Clock::now() - start);
    // The whole text's highlighting follows the first lines'.
    while (textView.highlighting() == tarn::Highlighting::partial) {
        const auto turn = Clock::now();
        if (dispatch::pumpMain() > 0) run.longestMain = std::max(run.longestMain, milliseconds(Clock::now() - turn));
    }
    run.endToEnd = milliseconds(Clock::now() - start);
    run.highlighting = textView.highlighting();
    run.runs = textView.runs().size();

    const auto directStart = Clock::now();
    auto printed = tarn::prettyPrintedJSON(json);
    auto state = tarn::prepareTextViewState(std::move(*printed), viewer.messageViewController->editorView->theme,
                                            tarn::EditorLanguage::json);
    run.direct = milliseconds(Clock::now() - directStart);
    return run;
}

const char* outcome(tarn::Highlighting highlighting) {
    switch (highlighting) {
        case tarn::Highlighting::complete: return "highlighted";
        case tarn::Highlighting::tooLarge: return "plain (above the size bound)";
        case tarn::Highlighting::timedOut: return "plain (highlighting overran its time)";
        case tarn::Highlighting::partial: return "first lines highlighted";
    }
    return "";
}

}  // namespace

int main() {
    const auto directory = std::filesystem::temp_directory_path() / ("viewer-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    tarn::Document::createEmpty(directory / "Project.tarn");
    auto document = tarn::Document::make(directory / "Project.tarn");
    document->open();
    tarn::Settings settings(std::make_shared<foundation::UserDefaults>(directory / "settings.plist"));

    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    auto viewer = std::make_shared<tarn::MessageModeController>(document, tarn::Message::Mode::render, settings);
    window->setRootViewController(viewer);

    std::printf("%-8s %-30s %12s %12s %12s %8s %14s\n", "body", "shown", "show→first", "show→whole", "direct", "ratio",
                "longest main");
    for (std::size_t size : {std::size_t{1} << 20, std::size_t{10} << 20}) {
        const std::string json = jsonBody(size);
        std::vector<Run> runs;
        for (int repeat = 0; repeat < 3; ++repeat) runs.push_back(measure(*viewer, json));
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.endToEnd < b.endToEnd; });
        const Run& median = runs[1];
        double longest = 0;
        for (const Run& run : runs) longest = std::max(longest, run.longestMain);
        std::printf("%-8s %-30s %9.0f ms %9.0f ms %9.0f ms %8.2f %11.2f ms%s\n", size >> 20 == 1 ? "1 MiB" : "10 MiB",
                    outcome(median.highlighting), median.firstShown, median.endToEnd, median.direct,
                    median.endToEnd / median.direct, longest, longest > 16 ? "  (over one frame)" : "");
    }

    window->setRootViewController(nullptr);
    viewer.reset();
    document->close();
    std::filesystem::remove_all(directory);
}
