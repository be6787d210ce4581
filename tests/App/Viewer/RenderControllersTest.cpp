// Render mode for bodies that are not text, through the viewer: images (bounded by the decoder's pixel cap),
// captured HTML that never runs or navigates, font samples, and copying a shared body as text.

#include "App/Viewer/RenderControllers.h"

#include <zlib.h>

#include <fstream>

#include "App/Viewer/CopyAsTextActivity.h"
#include "App/Viewer/ViewerTesting.h"
#include "Platform/Foundation/URL.h"

namespace tarn {
namespace {

using Kind = MessageModeController::State::Kind;

// A PNG of the given size: a valid header, and one row of image data whatever the size.
std::string png(std::uint32_t width, std::uint32_t height) {
    auto chunk = [](std::string type, std::string data) {
        std::string out;
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((data.size() >> shift) & 0xFF);
        const std::string body = type + data;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        out += body;
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((crc >> shift) & 0xFF);
        return out;
    };
    std::string header;
    for (std::uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>((value >> shift) & 0xFF);
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    // Whole rows for a small image; a large one is refused before its data is read.
    const std::size_t rows = height <= 64 ? height : 1;
    std::string raw(rows * (1 + 4 * static_cast<std::size_t>(std::min<std::uint32_t>(width, 64))), '\0');
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string compressed(size, '\0');
    compress(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    compressed.resize(size);
    return "\x89PNG\r\n\x1A\n" + chunk("IHDR", header) + chunk("IDAT", compressed) + chunk("IEND", "");
}

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class RenderControllersTest : public test::ViewerFixture {
protected:
    template <class Controller>
    std::shared_ptr<Controller> render(MessageModeController& viewer, const std::string& body, Family family,
                                       Kind expected) {
        viewer.show(Message{response(HTTP::Body::inlineData(data(body), family), family)}, false, false);
        settle();
        EXPECT_EQ(viewer.state.kind, expected);
        return std::dynamic_pointer_cast<Controller>(viewer.state.child);
    }
};

TEST_F(RenderControllersTest, ImagesDecodeWithinThePixelCap) {
    auto viewer = makeViewer(Message::Mode::render);
    auto image = render<ImageController>(*viewer, png(3, 2), Family::media, Kind::image);
    ASSERT_TRUE(image && image->imageView->bitmap);
    EXPECT_EQ(image->imageView->bitmap->width, 3u);
    EXPECT_EQ(image->imageView->bitmap->height, 2u);
    EXPECT_EQ(viewer->optionsView->renderButton->currentTitle(), "Image");
    const auto dragged = ui::userDrag(*image->imageView, {1, 1});
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragged.front().data, data(png(3, 2)));

    // 100,000 by 100,000 pixels would take 40 GB: refused from its header.
    for (const std::string& refused : {png(100000, 100000), std::string("not an image")}) {
        auto empty = render<ImageController>(*viewer, refused, Family::media, Kind::image);
        ASSERT_TRUE(empty);
        EXPECT_FALSE(empty->imageView->bitmap);
        EXPECT_TRUE(ui::userDrag(*empty->imageView, {1, 1}).empty());
    }
}

// A captured page is shown without running, and nothing in it navigates anywhere.
TEST_F(RenderControllersTest, CapturedHTMLNeitherRunsNorNavigates) {
    auto viewer = makeViewer(Message::Mode::render);
    const std::string html = R"(<a href="https://example.test/next">next</a><script>alert(1)</script>)";
    auto web = render<WebController>(*viewer, html, Family::html, Kind::html);
    ASSERT_TRUE(web);
    const webkit::WebView& view = *web->webView;
    EXPECT_FALSE(view.configuration().defaultWebpagePreferences.allowsContentJavaScript);
    EXPECT_FALSE(view.configuration().preferences.javaScriptCanOpenWindowsAutomatically);
    ASSERT_TRUE(view.page());
    EXPECT_EQ(view.page()->html, html);
    EXPECT_EQ(view.page()->baseURL, std::nullopt);

    web->webView->userActivateLink("https://example.test/next");
    web->webView->userSubmitForm("https://example.test/form");
    web->webView->userReload();
    ASSERT_EQ(view.navigations().size(), 4u);
    EXPECT_EQ(view.navigations()[0].policy, webkit::NavigationActionPolicy::allow);
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(view.navigations()[i].policy, webkit::NavigationActionPolicy::cancel);
    EXPECT_EQ(view.page()->html, html);

    viewer->clear();
    EXPECT_EQ(view.page()->html, "");

    auto invalid = render<WebController>(*viewer, "<p>\xFF\xFE</p>", Family::html, Kind::html);
    ASSERT_TRUE(invalid);
    EXPECT_FALSE(invalid->webView->page());
}

TEST_F(RenderControllersTest, FontsShowTheSampleOrTheFailure) {
    auto viewer = makeViewer(Message::Mode::render);
    const std::string ttf = fileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(ttf.empty());
    auto font = render<FontController>(*viewer, ttf, Family::font, Kind::font);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->label->text(), "The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(font->label->font->pointSize, 24);
    EXPECT_EQ(font->label->font->family, "DejaVu Sans");
    EXPECT_EQ(font->label->textColor, ui::Color::label());

    auto notAFont = render<FontController>(*viewer, png(1, 1), Family::font, Kind::font);
    ASSERT_TRUE(notAFont);
    EXPECT_EQ(notAFont->label->text(), "Cannot decode font");
    EXPECT_EQ(notAFont->label->textColor, ui::Color::tertiaryLabel());

    // Clearing leaves the font child on screen with the failure text and the bar reset.
    auto again = render<FontController>(*viewer, ttf, Family::font, Kind::font);
    viewer->clear();
    EXPECT_EQ(viewer->state.child, again);
    EXPECT_EQ(again->label->text(), "Cannot decode font");
    EXPECT_TRUE(viewer->optionsView->renderButton->isHidden);
}

// The activity reads only files, and only text it can decode.
TEST_F(RenderControllersTest, CopyContentsAsTextReadsOnlyTextFiles) {
    const auto textFile = directory / "body.json";
    const auto binaryFile = directory / "body.png";
    std::ofstream(textFile, std::ios::binary) << R"({"whole": "text"})";
    std::ofstream(binaryFile, std::ios::binary) << png(1, 1);
    const std::string textURL = foundation::URL::fileURL(textFile).absoluteString();
    const std::string binaryURL = foundation::URL::fileURL(binaryFile).absoluteString();
    using Item = ui::ActivityItem;

    auto sheet = std::make_shared<ui::ActivityViewController>(
        std::vector<Item>{{Item::Kind::url, textURL}},
        std::vector<std::shared_ptr<ui::Activity>>{std::make_shared<CopyAsTextActivity>()});
    window->setRootViewController(std::make_shared<ui::ViewController>());
    window->rootViewController()->present(sheet, false);
    const auto offered = sheet->offeredActivities();
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), (ui::ActivityViewController::Offer{"quillmoor.CopyAsText", "Copy Contents as Text"}));
    EXPECT_TRUE(sheet->userChooseActivity("Copy Contents as Text"));
    settle();
    EXPECT_EQ(ui::Pasteboard::general().string, R"({"whole": "text"})");

    CopyAsTextActivity activity;
    EXPECT_FALSE(activity.canPerform({{Item::Kind::url, binaryURL}}));
    EXPECT_FALSE(activity.canPerform({{Item::Kind::url, "https://example.test/body.json"}}));
    EXPECT_FALSE(activity.canPerform({{Item::Kind::file, (directory / "missing").string()}}));
    EXPECT_FALSE(activity.canPerform({{Item::Kind::text, "\xFF"}}));
    const std::vector<Item> mixed{{Item::Kind::url, binaryURL}, {Item::Kind::file, textFile.string()}};
    EXPECT_TRUE(activity.canPerform(mixed));
    activity.prepare(mixed);
    EXPECT_EQ(activity.text, R"({"whole": "text"})");
}

}  // namespace
}  // namespace tarn
