// What one frame for the page costs the main thread (its CPU time), in the layer alone: a table of a history's
// length in a navigation controller, one row on screen changed, against the same frame over 10 rows in the same
// run. "walked" is the whole walk of the window and a comparison with the last one (every node encoded);
// "tracked" encodes the nodes marked since the last frame. A frame with nothing changed should encode nothing and
// send nothing. The same history beside a viewer's two text views (a request's text and a large response drawn in
// parts), as a clicked row leaves them, shows what the text views cost a frame and whether an idle frame is taken.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/JSON.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Controls.h"
#include "Platform/UI/Gesture.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"
#include "Platform/WebUI/Snapshot.h"

namespace {

double threadMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

class Rows : public ui::TableViewController {
public:
    explicit Rows(int count) : count(count) {}
    void viewDidLoad() override {
        ui::TableViewController::viewDidLoad();
        tableView().registerClass<ui::TableViewCell>("cell");
        tableView().rowHeight = 28;
    }
    int numberOfRowsInSection(ui::TableView&, int) override { return count; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, const ui::IndexPath& ip) override {
        auto cell = table.dequeueReusableCell("cell", ip);
        cell->textLabel()->setText("GET https://example.test/" + std::to_string(ip.row) + (ip.row == changed ? " (" + std::to_string(version) + ")" : ""));
        return cell;
    }
    int count;
    int changed = 3;
    int version = 0;
};

struct Figures {
    double walked = 0, tracked = 0;
    std::size_t encoded = 0, nodes = 0;
    std::size_t idleEncoded = 0;
    bool idleSent = false;
    bool idleLaidOut = false;
    bool idleDue = false;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Figures measure(int rows, bool viewer = false) {
    auto window = std::make_shared<ui::Window>(ui::CGRect::make(0, 0, 1280, 800));
    auto controller = std::make_shared<Rows>(rows);
    // As the history has them: a bar item's menu (a submenu and an element built when it opens among its
    // actions) and a long press on the rows.
    auto more = ui::Menu::make("More", {ui::Action::make("Export", std::nullopt, [](ui::Action&) {}),
                                        ui::DeferredMenuElement::uncached([](auto completion) { completion({}); })});
    auto menu = ui::Menu::make("", {ui::Action::make("Copy URL", std::nullopt, [](ui::Action&) {}), more});
    controller->navigationItem().rightBarButtonItems = {ui::BarButtonItem::withMenu("Actions", std::nullopt, menu)};
    window->setRootViewController(std::make_shared<ui::NavigationController>(controller));
    controller->tableView().addGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>([](ui::GestureRecognizer&) {}));
    window->makeKeyAndVisible();
    std::vector<std::shared_ptr<ui::TextView>> texts;
    if (viewer) {
        // A row's exchange shown: its request and a response of 300,000 bytes, read-only.
        std::string response;
        for (int line = 0; response.size() < 300000; ++line) response += "{\"line\": " + std::to_string(line) + ", \"value\": \"text\"},\n";
        for (const std::string& text : {std::string("GET /index.html HTTP/1.1\nHost: example.test\n\n"), response}) {
            auto view = std::make_shared<ui::TextView>();
            view->isEditable = false;
            view->frame = ui::CGRect::make(700, texts.empty() ? 0 : 200, 580, texts.empty() ? 200 : 600);
            view->text = text;
            window->addSubview(view);
            texts.push_back(view);
        }
    }
    ui::MainQueue::shared().drain();
    ui::TableView& table = controller->tableView();

    Figures figures;
    auto change = [&] {
        controller->version += 1;
        table.reconfigureRows({{0, controller->changed}});
        ui::MainQueue::shared().drain();
    };
    // The whole walk and a comparison with the frame before, as every frame did.
    std::vector<double> walked, tracked;
    auto last = webui::takeSnapshot(*window);
    for (int run = 0; run < 101; ++run) {
        change();
        const double start = threadMicroseconds();
        auto next = webui::takeSnapshot(*window);
        auto patch = webui::encodePatch(*last, *next);
        walked.push_back(threadMicroseconds() - start);
        last = next;
    }
    webui::TrackedTree tree(*window);
    tree.frame();
    figures.nodes = tree.snapshot().nodes.size();
    for (int run = 0; run < 101; ++run) {
        change();
        const double start = threadMicroseconds();
        auto patch = tree.frame();
        tracked.push_back(threadMicroseconds() - start);
        figures.encoded = tree.lastEncoded();
    }
    figures.walked = median(walked) / 1000;
    figures.tracked = median(tracked) / 1000;
    // Nothing changed since the last frame.
    figures.idleDue = tree.due();
    figures.idleSent = tree.frame().has_value();
    figures.idleEncoded = tree.lastEncoded();
    figures.idleLaidOut = tree.lastLaidOut();
    window->setRootViewController(nullptr);
    ui::MainQueue::shared().reset();
    return figures;
}

}  // namespace

int main() {
    webui::setFrameCheck(false);
    measure(10);  // warms up allocators and caches
    const Figures small = measure(10), large = measure(170000), viewed = measure(170000, true);
    std::printf("A frame with one row changed: median milliseconds of the main thread's CPU, 101 frames\n");
    std::printf("%-10s %12s %14s %8s\n", "frame", "10 rows", "170,000 rows", "ratio");
    std::printf("%-10s %12.3f %14.3f %8.2f\n", "walked", small.walked, large.walked, large.walked / small.walked);
    std::printf("%-10s %12.3f %14.3f %8.2f\n", "tracked", small.tracked, large.tracked, large.tracked / small.tracked);
    std::printf("tracked against walked at 170,000 rows: %.2f (aim: at most 1 ms, within 1.5 times 10 rows)\n",
                large.tracked / large.walked);
    std::printf("nodes encoded by a tracked frame: %zu of %zu (10 rows), %zu of %zu (170,000 rows)\n", small.encoded,
                small.nodes, large.encoded, large.nodes);
    std::printf("a frame with nothing changed: %zu nodes encoded, %s, %s (10 rows); %zu nodes encoded, %s, %s (170,000 rows)\n",
                small.idleEncoded, small.idleSent ? "a patch sent" : "nothing sent", small.idleLaidOut ? "laid out" : "not laid out",
                large.idleEncoded, large.idleSent ? "a patch sent" : "nothing sent", large.idleLaidOut ? "laid out" : "not laid out");
    std::printf("beside a viewer's two text views (170,000 rows): a frame with one row changed %.3f ms, %zu of %zu nodes encoded;\n"
                "  a frame with nothing changed: %s, %zu nodes encoded, %s, %s\n",
                viewed.tracked, viewed.encoded, viewed.nodes, viewed.idleDue ? "due" : "not due (the host takes none)",
                viewed.idleEncoded, viewed.idleSent ? "a patch sent" : "nothing sent", viewed.idleLaidOut ? "laid out" : "not laid out");
    return 0;
}
