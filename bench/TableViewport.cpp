// Cost of a table's reload, of a batch of 100 inserted rows and of a scroll by one screen, on 1,000 and on
// 100,000 rows in the same run: with cells only near the viewport the two should cost about the same.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/MainQueue.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"

namespace {

using Clock = std::chrono::steady_clock;

class Rows : public ui::TableViewController {
public:
    explicit Rows(int count) : count(count) {}
    void viewDidLoad() override {
        tableView().registerClass<ui::TableViewCell>("cell");
        tableView().rowHeight = 40;
    }
    int numberOfRowsInSection(ui::TableView&, int) override { return count; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, const ui::IndexPath& ip) override {
        auto cell = table.dequeueReusableCell("cell", ip);
        cell->textLabel()->setText("GET https://example.test/" + std::to_string(ip.row));
        return cell;
    }
    int count;
};

struct Figures {
    double reload, inserts, scroll;
};

// Median microseconds of `runs` calls.
template <class F>
double median(int runs, F&& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work(i);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

Figures measure(int rows) {
    auto window = std::make_shared<ui::Window>(ui::CGRect::make(0, 0, 1024, 768));
    auto controller = std::make_shared<Rows>(rows);
    window->setRootViewController(controller);
    ui::TableView& table = controller->tableView();
    table.layoutIfNeeded();
    table.setContentOffset({0, 40.0 * (rows / 2)});
    Figures figures{};
    figures.reload = median(200, [&](int) { table.reloadData(); });
    figures.inserts = median(200, [&](int) {
        std::vector<ui::IndexPath> batch;
        for (int r = 0; r < 100; ++r) batch.push_back({0, r});
        controller->count += 100;
        table.insertRows(batch, ui::TableViewRowAnimation::automatic);
    });
    figures.scroll = median(400, [&](int i) {
        const double y = table.contentOffset().y + (i % 2 ? -768 : 768);
        table.userScroll({0, y});
    });
    window->setRootViewController(nullptr);
    ui::MainQueue::shared().reset();
    return figures;
}

}  // namespace

int main() {
    measure(1000);  // warms up allocators and caches
    const Figures small = measure(1000), large = measure(100000);
    std::printf("Table viewport: median microseconds per operation, 100,000 rows against 1,000 rows\n");
    std::printf("%-24s %12s %12s %8s\n", "operation", "1,000 rows", "100,000 rows", "ratio");
    const struct {
        const char* name;
        double small, large;
    } lines[] = {{"reloadData", small.reload, large.reload},
                 {"insert 100 rows (batch)", small.inserts, large.inserts},
                 {"scroll by one screen", small.scroll, large.scroll}};
    for (const auto& line : lines) {
        std::printf("%-24s %12.1f %12.1f %8.2f\n", line.name, line.small, line.large, line.large / line.small);
    }
    return 0;
}
