#pragma once
// A window over a real project document for the viewer's screen tests: a temporary package with its body cache,
// settings in a temporary suite, and `settle` to let the document's file work, the text view's preparation and
// the hand-over to the main queue finish.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "App/Capture/CaptureTesting.h"
#include "App/Capture/Document.h"
#include "App/Viewer/MessageModeController.h"
#include "App/Viewer/RenderControllers.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/WindowFixture.h"

namespace tarn::test {

class ViewerFixture : public ::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        Document::createEmpty(directory / "Project.tarn");
        document = Document::make(directory / "Project.tarn");
        document->open();
    }

    void TearDown() override {
        window->setRootViewController(nullptr);
        settle();
        document->close();
        ui::Device::current().userInterfaceIdiom = ui::Device::UserInterfaceIdiom::pad;
        WindowFixture::TearDown();
    }

    // A viewer as the window's root, its view loaded and on screen.
    std::shared_ptr<MessageModeController> makeViewer(Message::Mode preferredMode = Message::Mode::text) {
        auto viewer = std::make_shared<MessageModeController>(document, preferredMode, settings);
        window->setRootViewController(viewer);
        viewer->loadViewIfNeeded();
        viewers.push_back(viewer);
        return viewer;
    }

    // Runs the document's file work, the viewers' text preparation and the main queue until all are quiet.
    void settle() {
        for (int round = 0; round < 100; ++round) {
            document->waitForFileAccess();
            ImageController::waitForDecoding();
            for (const auto& weak : viewers)
                if (auto viewer = weak.lock()) viewer->messageViewController->editorView->waitForPreparation();
            const std::size_t ran = dispatch::pumpMain() + ui::MainQueue::shared().drain();
            if (ran == 0) return;
        }
        FAIL() << "the viewer did not settle";
    }

    // A body file in the document's cache, as the capture leaves it.
    HTTP::Body bodyFile(const std::string& bytes, Family family) {
        const foundation::UUID uuid;
        const auto source = directory / uuid.uuidString();
        std::ofstream(source, std::ios::binary) << bytes;
        document->performAsynchronousFileAccess([this, source] { document->importCacheFile(source); });
        document->waitForFileAccess();
        return HTTP::Body::file(uuid, family, static_cast<std::int64_t>(bytes.size()));
    }

    static foundation::Data data(std::string_view text) { return foundation::Data(text.begin(), text.end()); }

    static HTTP::Response response(HTTP::Body body, std::optional<Family> family,
                                   HeaderList headers = {{"Content-Type", "application/json"}}) {
        HTTP::Response response;
        response.status = 200;
        response.headers = std::move(headers);
        response.family = family;
        response.body = std::move(body);
        return response;
    }

    static HTTP::Request request(std::string uri, HeaderList headers, HTTP::Body body = HTTP::Body::none()) {
        HTTP::Request request;
        request.method = body.isNone() ? "GET" : "POST";
        request.uri = std::move(uri);
        request.headers = std::move(headers);
        request.body = std::move(body);
        request.family = request.body.family();
        return request;
    }

    static const std::string& shownText(MessageModeController& viewer) {
        return viewer.messageViewController->editorView->textView->text;
    }

    TemporaryDirectory directory;
    Settings settings{std::make_shared<foundation::UserDefaults>(directory / "settings.plist")};
    std::shared_ptr<Document> document;
    std::vector<std::weak_ptr<MessageModeController>> viewers;
};

}  // namespace tarn::test
