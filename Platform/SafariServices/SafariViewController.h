#pragma once
// The in-app browser for one web address. It loads the address as the system's browser does while the VPN
// configuration routes web traffic to the local proxy: through the proxy (`fetchOptions`, 127.0.0.1:8080), an
// https address in a tunnel whose certificate must verify against the system's trust store. What came back is
// shown below a bar with "Done", the address and "Reload":
//   - a page (HTML, or text shown as such) in a web view, which the renderer draws without scripts or loads;
//   - a file, offered for saving (FileExport.h) with what it is; a certificate is offered in DER and PEM, with
//     how to trust it on this system (the system's store, Chromium's and Firefox's own stores);
//   - what went wrong, when nothing came (the proxy is not running, it could not reach the address, the
//     certificate is not trusted).
// "Done" dismisses it (animated); its delegate hears of it once the dismissal has finished.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/URL.h"
#include "Platform/SafariServices/ProxyFetch.h"
#include "Platform/UI/Controls.h"
#include "Platform/UI/ViewController.h"

namespace webkit {
class WebView;
}

namespace safari {

class SafariViewController;

class SafariViewControllerDelegate {
public:
    virtual ~SafariViewControllerDelegate() = default;
    virtual void safariViewControllerDidFinish(SafariViewController& controller) = 0;
};

class SafariViewController : public ui::ViewController {
public:
    // Only "http" and "https" addresses open; any other throws std::invalid_argument.
    explicit SafariViewController(foundation::URL url);
    ~SafariViewController() override;
    std::string kind() const override { return "SafariViewController"; }
    void encodeProperties(foundation::Object& properties) const override;
    // What it shows (loading, a page, a file or a failure) marks it as it changes; its address is fixed.
    void loadView() override;
    void viewDidLoad() override;

    // How the system's browser reaches the web: through this proxy, with these limits.
    static FetchOptions& fetchOptions();
    // The folder of authorities the app itself trusts beside the system's and the browsers' stores, named on a
    // certificate's page; empty names none.
    static std::filesystem::path& appTrustFolder();

    const foundation::URL& url() const { return url_; }
    ui::WeakDelegate<SafariViewControllerDelegate> delegate;

    enum class Content { loading, page, file, failure };
    Content content() const { return content_; }

    // A file that came back, offered for saving.
    struct Download {
        std::string name;  // the name it is saved under
        std::string contentType;
        std::vector<std::uint8_t> bytes;
        // A certificate: its PEM form, saved beside the DER one under `pemName`, and the name it goes by.
        bool isCertificate = false;
        std::string pemName;
        std::string pem;
        std::string certificateName;
    };
    const std::optional<Download>& download() const { return download_; }
    // Why nothing could be shown.
    const std::optional<FetchFailure>& failure() const { return failure_; }
    webkit::WebView* webView() const { return webView_.get(); }
    // What became of the last save.
    const std::string& saveOutcome() const { return saveOutcome_; }

    void userTapDone();
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;
    void userTapReload();
    // Saves the offered file as it came, or (a certificate) in PEM.
    void userSave(bool pem = false);

private:
    void load();
    void show(FetchResult result);
    void showPage(const std::string& html);
    void showFailure(FetchFailure failure);
    void showDownload(Download download);
    void clearContent();
    void arrange();

    foundation::URL url_;
    Content content_ = Content::loading;
    std::shared_ptr<ProxyFetch> fetch_;
    std::uint64_t loads_ = 0;
    std::optional<Download> download_;
    std::optional<FetchFailure> failure_;
    std::string saveOutcome_;

    std::shared_ptr<ui::View> bar_;
    std::shared_ptr<ui::Button> doneButton_;
    std::shared_ptr<ui::Button> reloadButton_;
    std::shared_ptr<ui::Label> addressLabel_;
    std::shared_ptr<ui::View> separator_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> messageLabel_;
    std::shared_ptr<webkit::WebView> webView_;
    std::shared_ptr<ui::Button> saveButton_;
    std::shared_ptr<ui::Button> savePEMButton_;
    std::shared_ptr<ui::Label> outcomeLabel_;
};

}  // namespace safari
