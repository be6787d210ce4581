#pragma once
// The render children of the message viewer for bodies that are not text: an image, a web page and a font
// sample. The viewer makes a new one for every render and hands it to a body loader, which calls its display
// entry point (any thread; the work is handed to the main queue).
//
// Captured HTML never runs: the web view runs no script, and every navigation but the loading of the page's own
// HTML is cancelled, so a link or a redirect in it loads nothing. Images are decoded off the main queue and only
// up to the decoder's pixel cap.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/FontFace.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Gesture.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"
#include "Platform/WebKit/WebView.h"

namespace tarn {

// An image view showing a decoded bitmap: the bytes it was decoded from, which a renderer draws, and its size.
class BitmapImageView : public ui::ImageView {
public:
    std::string kind() const override { return "BitmapImageView"; }
    void encodeProperties(foundation::Object& properties) const override;
    // Its controller marks it as it sets or clears the bitmap.
    // The picture's own size, as an image view holding it has.
    ui::CGSize intrinsicContentSize() const override {
        if (!bitmap) return ui::ImageView::intrinsicContentSize();
        return {static_cast<ui::CGFloat>(bitmap->width), static_cast<ui::CGFloat>(bitmap->height)};
    }

    struct Bitmap {
        foundation::Data bytes;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };
    std::optional<Bitmap> bitmap;
};

class ImageController : public ui::ViewController, public ui::DragInteractionDelegate {
public:
    ImageController();
    ~ImageController() override;
    std::string kind() const override { return "ImageController"; }
    void loadView() override;

    const std::shared_ptr<BitmapImageView> imageView;

    void showImageAsync(std::optional<foundation::Data> bytes);
    // No bytes change nothing; bytes that do not decode leave the view without an image.
    void showImage(std::optional<foundation::Data> bytes);
    // No image, and none from a decoding still under way.
    void clearImage();
    // Waits for the decodings queued so far (their results still go through the main queue); for tests.
    static void waitForDecoding();

    // Dragging offers the image, only while there is one.
    std::vector<ui::DragItem> itemsForBeginningSession(ui::DragInteraction&, const ui::DragSession&) override;

private:
    std::uint64_t decoding_ = 0;
};

class WebController : public ui::ViewController, public webkit::NavigationDelegate {
public:
    WebController();
    ~WebController() override;
    std::string kind() const override { return "WebController"; }
    void loadView() override;

    // No script runs, none opens windows, and the view is limited to nothing beyond the page.
    static webkit::WebViewConfiguration makeConfiguration();

    const std::shared_ptr<webkit::WebView> webView;

    void showHTMLAsync(std::optional<foundation::Data> bytes);
    // UTF-8 bytes are loaded as HTML without a base URL; no bytes, or bytes that are not UTF-8, change nothing.
    void showHTML(std::optional<foundation::Data> bytes);
    // An empty page.
    void clearPage();

    // Only the page's own HTML loads; links, forms, reloads, history and redirects are cancelled.
    void decidePolicyForNavigationAction(webkit::WebView& webView, const webkit::NavigationAction& action,
                                         std::function<void(webkit::NavigationActionPolicy)> decisionHandler) override;

private:
    void loadOwnPage(std::string html);
    bool isLoadingOwnPage_ = false;
};

// A label drawing its text in a font given by its file's bytes.
class FontSampleLabel : public ui::Label {
public:
    std::string kind() const override { return "FontSampleLabel"; }
    void encodeProperties(foundation::Object& properties) const override;
    // Its controller marks it as it sets or clears the face.
    std::optional<graphics::FontFace> face;
};

class FontController : public ui::ViewController {
public:
    static constexpr std::string_view sampleText = "The quick brown fox jumps over the lazy dog";

    FontController();
    ~FontController() override;
    std::string kind() const override { return "FontController"; }
    void loadView() override;

    const std::shared_ptr<FontSampleLabel> label;

    void showFontAsync(std::optional<foundation::Data> bytes);
    // The sample sentence at 24 points in the font, or the failure display for no bytes or bytes no font.
    void showFont(std::optional<foundation::Data> bytes);
    // "Cannot decode font".
    void showFailure();
};

}  // namespace tarn
