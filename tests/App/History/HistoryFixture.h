#pragma once
// What the fixtures of the regular and the compact history screen share: the screen over the screen fixture's
// document, wired to its capture the way its owner wires it (a batch that added entries reloads, then the
// batch's completed entries are redrawn), what it presents, and the events it is given, which go through the
// fake tunnel and the real poll and intake.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "App/Capture/CaptureTesting.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Interaction.h"
#include "support/ScreenFixture.h"

namespace tarn::test {

template <class Screen> class HistoryFixture : public ScreenFixture {
protected:
    // The screen over the document's capture, wired to it; the fixture shows it.
    void makeScreen() {
        screen = std::make_shared<Screen>(document, capture->tunnelManager(), capture->entryStore(), capture->cookieJar(),
                                          capture->logStore(), settings);
        screen->closing = [this] { ++closings; };
        ui::Weak<Screen> weak(screen.get());
        capture->listener.reloadHistory = [this, weak] {
            ++reloads;
            if (weak) weak->reloadData(true);
        };
        capture->listener.reconfigure = [this, weak](const std::vector<std::shared_ptr<const Entry>>& entries) {
            reconfigures.push_back(entries.size());
            if (weak) weak->reconfigure(entries);
        };
    }

    ui::ViewController* presented() { return screen->presentedViewController(); }
    template <class Controller> Controller* presentedAs() {
        auto* navigation = dynamic_cast<ui::NavigationController*>(presented());
        return dynamic_cast<Controller*>(navigation ? navigation->topViewController() : presented());
    }

    // A request to a host; a body, when given, as the tunnel records it.
    Events::Proxy request(const foundation::UUID& uuid, std::string host, std::string uri, HTTP::Body body = HTTP::Body::none()) {
        Events::Proxy event = requestEvent(uuid, getRequest(std::move(uri), std::move(body)));
        std::get<Event::Request>(event.value).target.host = std::move(host);
        return event;
    }
    Events::Proxy response(const foundation::UUID& uuid, std::int64_t status, HTTP::Body body = HTTP::Body::none()) {
        auto answer = okResponse(std::move(body));
        answer.status = status;
        return responseEvent(uuid, answer);
    }
    // A body file in the tunnel's "data" directory, which the intake moves into the document.
    HTTP::Body bodyFile(const foundation::UUID& name, std::string_view text, Family family) {
        std::filesystem::create_directories(directory / "data");
        std::ofstream(directory / "data" / name.uuidString(), std::ios::binary) << text;
        return HTTP::Body::file(name, family, static_cast<std::int64_t>(text.size()));
    }

    std::shared_ptr<Screen> screen;
    int reloads = 0;
    std::vector<std::size_t> reconfigures;
    int closings = 0;
};

}  // namespace tarn::test
