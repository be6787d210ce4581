#include "Platform/SafariServices/SafariViewController.h"

#include "Platform/SafariServices/BrowserStores.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "Platform/UI/Containers.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/FileExport.h"
#include "Platform/UI/View.h"
#include "Platform/WebKit/WebView.h"

namespace safari {

namespace {

constexpr ui::CGFloat barHeight = 50;
constexpr ui::CGFloat margin = 16;

std::string lowercase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isWebScheme(const foundation::URL& url) {
    const auto& scheme = url.scheme();
    if (!scheme) return false;
    const std::string lower = lowercase(*scheme);
    return lower == "http" || lower == "https";
}


std::string escapeHTML(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// Text that a person may paste into a shell: only letters, digits and a few marks, the rest replaced.
std::string shellSafe(std::string_view text, std::string_view allowedMarks, const std::string& fallback) {
    std::string out;
    for (unsigned char c : text) {
        const bool ok = std::isalnum(c) || allowedMarks.find(static_cast<char>(c)) != std::string_view::npos;
        out.push_back(ok && c < 0x80 ? static_cast<char>(c) : '_');
    }
    const auto first = out.find_first_not_of(".-_ ");
    if (first == std::string::npos) return fallback;
    out.erase(0, first);
    if (out.size() > 80) out.resize(80);
    while (!out.empty() && (out.back() == ' ' || out.back() == '.' || out.back() == '_')) out.pop_back();
    return out.empty() ? fallback : out;
}

// A file name for the system's store of authorities: lower-case letters and digits joined by single hyphens.
std::string storeFileName(std::string_view name) {
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) && c < 0x80) out.push_back(static_cast<char>(std::tolower(c)));
        else if (!out.empty() && out.back() != '-') out.push_back('-');
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? "downloaded-ca" : out;
}

std::string mediaType(const std::string& contentType) {
    std::string type = lowercase(contentType.substr(0, contentType.find(';')));
    const auto begin = type.find_first_not_of(" \t");
    const auto end = type.find_last_not_of(" \t");
    return begin == std::string::npos ? std::string() : type.substr(begin, end - begin + 1);
}

bool isTextType(const std::string& type) {
    return type.starts_with("text/") || type == "application/json" || type.ends_with("+json") || type == "application/xml" ||
           type.ends_with("+xml") || type == "application/javascript" || type == "application/x-www-form-urlencoded";
}

bool looksLikeHTML(const std::string& body) {
    const auto start = body.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return false;
    const std::string head = lowercase(body.substr(start, 15));
    return head.starts_with("<!doctype html") || head.starts_with("<html");
}

// Readable as text: valid UTF-8 without NUL or other control characters than white space.
bool looksLikeText(const std::string& body) {
    std::size_t i = 0;
    while (i < body.size()) {
        const auto c = static_cast<unsigned char>(body[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') return false;
            ++i;
            continue;
        }
        const int length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > body.size()) return false;
        for (int k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(body[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
        }
        i += static_cast<std::size_t>(length);
    }
    return true;
}

// The name a response gives its file, else the last segment of its address.
std::string fileNameOf(const FetchedResponse& response) {
    const std::string& disposition = response.contentDisposition;
    const std::string lower = lowercase(disposition);
    if (auto at = lower.find("filename="); at != std::string::npos) {
        std::string value = disposition.substr(at + 9);
        if (value.starts_with("\"")) {
            value = value.substr(1, value.find('"', 1) == std::string::npos ? std::string::npos : value.find('"', 1) - 1);
        } else {
            value = value.substr(0, value.find(';'));
        }
        if (!value.empty()) return value;
    }
    if (auto url = foundation::URL::parse(response.url)) {
        const std::string path = url->path();
        const std::string last = path.substr(path.rfind('/') + 1);
        if (!last.empty()) return last;
    }
    return "download";
}

using X509Pointer = std::unique_ptr<X509, decltype(&X509_free)>;

// One certificate in DER, or in PEM; nothing when the bytes are anything else.
X509Pointer parseCertificate(const std::string& body) {
    const auto* der = reinterpret_cast<const unsigned char*>(body.data());
    const unsigned char* end = der;
    X509Pointer certificate(d2i_X509(nullptr, &end, static_cast<long>(body.size())), X509_free);
    if (certificate && end == der + body.size()) return certificate;
    if (body.find("-----BEGIN CERTIFICATE-----") == std::string::npos) return {nullptr, X509_free};
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(body.data(), static_cast<int>(body.size())), BIO_free);
    return X509Pointer(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr, X509_free);
}

std::string commonName(X509_NAME* name) {
    char buffer[256] = {};
    if (!name || X509_NAME_get_text_by_NID(name, NID_commonName, buffer, sizeof buffer) <= 0) return {};
    return buffer;
}

std::string timeText(const ASN1_TIME* time) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!bio || ASN1_TIME_print(bio.get(), time) != 1) return {};
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

std::string fingerprint(const std::vector<std::uint8_t>& der) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(der.data(), der.size(), digest, &length, EVP_sha256(), nullptr);
    std::string text;
    char pair[4];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, i + 1 < length ? "%02X:" : "%02X", digest[i]);
        text += pair;
    }
    return text;
}

constexpr const char* pageStyle =
    "<meta charset=\"utf-8\"><meta name=\"color-scheme\" content=\"light dark\"><style>"
    "body{font:15px/1.45 \"DejaVu Sans\",sans-serif;margin:20px 24px;max-width:720px;background:Canvas;color:CanvasText}"
    "h1{font-size:22px;margin:0 0 4px}h2{font-size:17px;margin:22px 0 6px}p{margin:6px 0}"
    "pre{font:13px/1.5 \"DejaVu Sans Mono\",monospace;padding:10px 12px;border-radius:8px;white-space:pre-wrap;"
    "overflow-wrap:anywhere;background:rgba(120,120,128,.14)}"
    "dl{display:grid;grid-template-columns:max-content 1fr;gap:4px 14px;margin:12px 0}dt{opacity:.65}"
    "dd{margin:0;overflow-wrap:anywhere}.note{opacity:.75}</style>";

// What a certificate is and how to trust it on this system, as a page; every text from the certificate is
// escaped, and the names in the commands hold only characters that mean nothing to a shell.
std::string certificatePage(const SafariViewController::Download& file, X509* certificate, const std::string& address) {
    const std::string issuer = commonName(X509_get_issuer_name(certificate));
    const bool isAuthority = X509_check_ca(certificate) > 0;
    const std::string& name = file.certificateName;
    const std::string crt = storeFileName(name);
    const std::string pem = "~/Downloads/" + file.pemName;
    std::string page = "<!doctype html><html lang=\"en\"><head>" + std::string(pageStyle) + "<title>" + escapeHTML(name) +
                       "</title></head><body>";
    page += "<h1>" + escapeHTML(name) + "</h1><p>" +
            std::string(isAuthority ? "A certificate authority" : "A certificate") + ", from " + escapeHTML(address) +
            ". Save it with the buttons above (DER, and PEM for the commands below), then trust it where your "
            "programs look for trusted authorities.</p>";
    page += "<dl><dt>Issued to</dt><dd>" + escapeHTML(commonName(X509_get_subject_name(certificate))) + "</dd>";
    page += "<dt>Issued by</dt><dd>" + escapeHTML(issuer.empty() ? "(no name)" : issuer) + "</dd>";
    page += "<dt>Valid until</dt><dd>" + escapeHTML(timeText(X509_get0_notAfter(certificate))) + "</dd>";
    page += "<dt>SHA-256</dt><dd>" + fingerprint(file.bytes) + "</dd></dl>";
    page += "<h2>This system's store</h2><p>Used by curl, wget, Python and most other programs. The store takes "
            "PEM files whose names end in .crt:</p>";
    page += "<pre>sudo cp " + pem + " /usr/local/share/ca-certificates/" + crt + ".crt\nsudo update-ca-certificates</pre>";
    const std::filesystem::path home = homeFolder();
    const auto commandText = [](const std::string& text) {
        std::string out;
        for (char c : text) out += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : c == '>' ? std::string("&gt;") : std::string(1, c);
        return out;
    };
    const std::string add = " -A -t \"C,,\" -n \"" + name + "\" -i " + pem;
    // certutil adds only to a database that exists: Chromium makes its own when it first runs with a profile.
    const std::string chromium = shellPath(chromiumStore(home), home);
    page += "<h2>Chromium</h2><p>Chromium keeps a store of its own, in your home folder (certutil comes with the "
            "package libnss3-tools). The first two lines make the store when Chromium has not made it yet:</p>";
    page += "<pre>" + commandText("mkdir -p " + chromium + "\ntest -f " + chromium + "/cert9.db || certutil -d sql:" + chromium +
                                  " -N --empty-password\ncertutil -d sql:" + chromium + add) + "</pre>";
    page += "<p class=\"note\">Or in Chromium: Settings → Privacy and security → Security → Manage certificates → "
            "Authorities → Import, and trust it for identifying websites.</p>";
    page += "<h2>Firefox</h2><p>Firefox keeps a store in each profile: Settings → Privacy &amp; Security → "
            "Certificates → View Certificates → Authorities → Import…, choose " + escapeHTML(file.pemName) +
            " and tick “Trust this CA to identify websites”.";
    const auto profiles = firefoxProfiles(home);
    if (profiles.empty()) {
        // The usual places by name; the snap and flatpak packages' folders are looked in too.
        const auto folders = firefoxFolders(home);
        page += " No Firefox profile was found in " + escapeHTML(shellPath(folders.at(0), home)) + ", " +
                escapeHTML(shellPath(folders.at(1), home)) + " or " + escapeHTML(shellPath(folders.at(2), home)) +
                " (nor in the snap and flatpak packages' folders): start Firefox once, then reload this page for the command.</p>";
    } else {
        page += std::string(" Or with certutil, one line for each profile found (") + std::to_string(profiles.size()) +
                "), while Firefox is closed:</p><pre>";
        for (std::size_t i = 0; i < profiles.size(); ++i)
            page += (i ? "\n" : "") + commandText("certutil -d sql:" + shellPath(profiles[i], home) + add);
        page += "</pre>";
    }
    page += "<h2>curl</h2><p>curl takes the file itself, with the proxy it goes through:</p>";
    page += "<pre>" + commandText("curl --cacert " + pem + " --proxy http://" + SafariViewController::fetchOptions().proxy.text() +
                                  " https://example.com/") + "</pre>";
    if (const auto& trusted = SafariViewController::appTrustFolder(); !trusted.empty()) {
        const std::string folder = shellPath(trusted, home);
        page += "<h2>This app</h2><p>The app checks whether the authority is trusted in the system's store, in the "
                "browsers' stores above, and in its own folder " + escapeHTML(folder) +
                ", which trusts every PEM file put in it:</p>";
        page += "<pre>" + commandText("mkdir -p " + folder + "\ncp " + pem + " " + folder + "/") + "</pre>";
    }
    page += "<p class=\"note\">Programs read their stores when they start: restart a browser after adding it. "
            "Coming back to this window is enough for the app to check again.</p></body></html>";
    return page;
}

std::string filePage(const SafariViewController::Download& file, const std::string& address) {
    std::string page = "<!doctype html><html lang=\"en\"><head>" + std::string(pageStyle) + "<title>" +
                       escapeHTML(file.name) + "</title></head><body>";
    page += "<h1>" + escapeHTML(file.name) + "</h1><p>A file from " + escapeHTML(address) +
            ", which is not a page to show. Save it with the button above.</p>";
    page += "<dl><dt>Type</dt><dd>" + escapeHTML(file.contentType.empty() ? "unknown" : file.contentType) + "</dd>";
    page += "<dt>Size</dt><dd>" + std::to_string(file.bytes.size()) + " bytes</dd></dl></body></html>";
    return page;
}

std::string textPage(const std::string& text) {
    return "<!doctype html><html lang=\"en\"><head>" + std::string(pageStyle) +
           "</head><body style=\"max-width:none\"><pre style=\"background:none;padding:0\">" + escapeHTML(text) +
           "</pre></body></html>";
}

}  // namespace

FetchOptions& SafariViewController::fetchOptions() {
    static FetchOptions options;
    return options;
}

std::filesystem::path& SafariViewController::appTrustFolder() {
    static std::filesystem::path folder;
    return folder;
}

SafariViewController::SafariViewController(foundation::URL url) : url_(std::move(url)) {
    if (!isWebScheme(url_))
        throw std::invalid_argument("The in-app browser opens only http and https addresses: " + url_.absoluteString());
    // The bar shows the site it is on.
    setTitle(url_.host().value_or(url_.absoluteString()));
    defineAction("done:", [this](ui::Sender) { userTapDone(); });
}

// Escape closes it, as "Done" does.
std::vector<std::shared_ptr<ui::KeyCommand>> SafariViewController::keyCommands() const {
    return {ui::KeyCommand::make("Done", "done:", ui::KeyInput::escape)};
}

SafariViewController::~SafariViewController() {
    if (fetch_) fetch_->cancel();
}

void SafariViewController::encodeProperties(foundation::Object& p) const {
    ViewController::encodeProperties(p);
    p.set("url", url_.absoluteString());
    static const char* contents[] = {"loading", "page", "file", "failure"};
    p.set("content", contents[static_cast<int>(content_)]);
}

void SafariViewController::loadView() {
    const ui::Weak<SafariViewController> self(this);
    auto view = std::make_shared<ui::ContainerView>([self] {
        if (auto* controller = self.get()) controller->arrange();
    });
    view->backgroundColor = ui::Color::systemBackground();
    auto button = [self](const std::string& title, std::function<void(SafariViewController&)> tap) {
        return ui::Button::make(ui::ButtonType::system, ui::Action::make(title, std::nullopt, [self, tap](ui::Action&) {
                                    if (auto* controller = self.get()) tap(*controller);
                                }));
    };
    bar_ = std::make_shared<ui::View>();
    bar_->backgroundColor = ui::Color::secondarySystemBackground();
    doneButton_ = button("Done", [](SafariViewController& c) { c.userTapDone(); });
    reloadButton_ = button("Reload", [](SafariViewController& c) { c.userTapReload(); });
    addressLabel_ = std::make_shared<ui::Label>();
    addressLabel_->setText(url_.absoluteString());
    addressLabel_->textColor = ui::Color::secondaryLabel();
    addressLabel_->textAlignment = ui::TextAlignment::center;
    addressLabel_->lineBreakMode = ui::LineBreakMode::byTruncatingMiddle;
    separator_ = std::make_shared<ui::View>();
    separator_->backgroundColor = ui::Color::separator();
    spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::large);
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->font = ui::Font::preferredFont(ui::TextStyle::title2).withTraits(true, false);
    titleLabel_->textAlignment = ui::TextAlignment::center;
    messageLabel_ = std::make_shared<ui::Label>();
    messageLabel_->numberOfLines = 0;
    messageLabel_->textAlignment = ui::TextAlignment::center;
    messageLabel_->textColor = ui::Color::secondaryLabel();
    webView_ = std::make_shared<webkit::WebView>();
    saveButton_ = button("Save", [](SafariViewController& c) { c.userSave(false); });
    savePEMButton_ = button("Save PEM", [](SafariViewController& c) { c.userSave(true); });
    outcomeLabel_ = std::make_shared<ui::Label>();
    outcomeLabel_->numberOfLines = 0;
    outcomeLabel_->textColor = ui::Color::secondaryLabel();
    outcomeLabel_->font = ui::Font::preferredFont(ui::TextStyle::footnote);
    bar_->addSubview(doneButton_);
    bar_->addSubview(addressLabel_);
    // The keyboard goes through the content in the order it reads (the buttons above the page, then the page)
    // before Reload: Reload lies on the bar (the bar sits at the view's origin, so its frame is the same in
    // either), but comes last.
    for (const std::shared_ptr<ui::View>& subview : std::vector<std::shared_ptr<ui::View>>{
             bar_, separator_, spinner_, titleLabel_, messageLabel_, saveButton_, savePEMButton_, outcomeLabel_, webView_,
             reloadButton_}) {
        view->addSubview(subview);
    }
    setView(view);
    clearContent();
}

void SafariViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    load();
}

void SafariViewController::clearContent() {
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{spinner_, titleLabel_, messageLabel_, webView_, saveButton_,
                                                                   savePEMButton_, outcomeLabel_}) {
        view->isHidden = true;
    }
    spinner_->stopAnimating();
    download_.reset();
    failure_.reset();
    saveOutcome_.clear();
    outcomeLabel_->setText(std::nullopt);
}

void SafariViewController::load() {
    ++loads_;
    if (fetch_) fetch_->cancel();
    clearContent();
    content_ = Content::loading;
    markChanged();
    spinner_->isHidden = false;
    spinner_->startAnimating();
    messageLabel_->isHidden = false;
    messageLabel_->setText("Loading through the proxy at " + fetchOptions().proxy.text() + "…");
    const ui::Weak<SafariViewController> self(this);
    fetch_ = ProxyFetch::start(url_.absoluteString(), fetchOptions(), [self](FetchResult result) {
        if (auto* controller = self.get()) controller->show(std::move(result));
    });
}

void SafariViewController::show(FetchResult result) {
    fetch_.reset();
    clearContent();
    if (auto* failure = std::get_if<FetchFailure>(&result)) return showFailure(std::move(*failure));
    auto& response = std::get<FetchedResponse>(result);
    const std::string type = mediaType(response.contentType);
    const bool html = type == "text/html" || type == "application/xhtml+xml" || (type.empty() && looksLikeHTML(response.body));
    if (response.status >= 400 && !html) {
        std::string description = "The server answered " + std::to_string(response.status) +
                                  (response.reason.empty() ? "" : " " + response.reason) + ".";
        if (!response.body.empty() && looksLikeText(response.body)) description += "\n" + response.body.substr(0, 400);
        return showFailure({FetchFailure::Kind::other, description});
    }
    if (html) return showPage(response.body);
    if (!type.starts_with("text/html")) {
        if (X509Pointer certificate = parseCertificate(response.body)) {
            Download file;
            unsigned char* der = nullptr;
            const int length = i2d_X509(certificate.get(), &der);
            if (length > 0) {
                file.bytes.assign(der, der + length);
                OPENSSL_free(der);
            }
            std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
            if (bio && PEM_write_bio_X509(bio.get(), certificate.get()) == 1) {
                char* data = nullptr;
                const long size = BIO_get_mem_data(bio.get(), &data);
                file.pem.assign(data, static_cast<std::size_t>(size));
            }
            std::string stem = fileNameOf(response);
            if (auto dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
            stem = shellSafe(stem, "._-", "certificate");
            file.name = stem + ".der";
            file.pemName = stem + ".pem";
            file.isCertificate = true;
            file.contentType = response.contentType.empty() ? "application/x-x509-ca-cert" : response.contentType;
            file.certificateName = shellSafe(commonName(X509_get_subject_name(certificate.get())), " ._-", "Downloaded CA");
            const std::string page = certificatePage(file, certificate.get(), response.url);
            showDownload(std::move(file));
            webView_->loadHTMLString(page, std::nullopt);
            return;
        }
    }
    if (isTextType(type) || (type.empty() && looksLikeText(response.body))) return showPage(textPage(response.body));
    Download file;
    file.name = ui::FileExport::safeName(fileNameOf(response), "download");
    file.contentType = response.contentType;
    file.bytes.assign(response.body.begin(), response.body.end());
    const std::string page = filePage(file, response.url);
    showDownload(std::move(file));
    webView_->loadHTMLString(page, std::nullopt);
}

void SafariViewController::showPage(const std::string& html) {
    content_ = Content::page;
    markChanged();
    webView_->isHidden = false;
    webView_->loadHTMLString(html, url_.absoluteString());
}

void SafariViewController::showFailure(FetchFailure failure) {
    content_ = Content::failure;
    markChanged();
    titleLabel_->isHidden = false;
    titleLabel_->setText("Cannot Open the Page");
    messageLabel_->isHidden = false;
    messageLabel_->setText(failure.description);
    failure_ = std::move(failure);
}

void SafariViewController::showDownload(Download file) {
    content_ = Content::file;
    markChanged();
    webView_->isHidden = false;
    saveButton_->isHidden = false;
    saveButton_->setTitle("Save " + file.name, ui::ControlState::normal);
    savePEMButton_->isHidden = !file.isCertificate;
    savePEMButton_->setTitle("Save " + file.pemName, ui::ControlState::normal);
    download_ = std::move(file);
}

void SafariViewController::userSave(bool pem) {
    if (!download_ || (pem && !download_->isCertificate)) return;
    ui::FileExport::File file;
    file.name = pem ? download_->pemName : download_->name;
    file.contentType = "application/octet-stream";
    file.bytes = pem ? std::vector<std::uint8_t>(download_->pem.begin(), download_->pem.end()) : download_->bytes;
    const std::string name = file.name;
    saveOutcome_ = "Saving " + name + "…";
    outcomeLabel_->setText(saveOutcome_);
    outcomeLabel_->isHidden = false;
    const ui::Weak<SafariViewController> self(this);
    ui::FileExport::shared().exportFile(std::move(file), [self, name, loaded = loads_](std::optional<std::string> failure) {
        SafariViewController* controller = self.get();
        // The address may have been loaded again meanwhile: this outcome is no longer shown.
        if (!controller || controller->loads_ != loaded) return;
        controller->saveOutcome_ = failure ? name + " was not saved. " + *failure : "Saved " + name + " to your downloads.";
        controller->outcomeLabel_->setText(controller->saveOutcome_);
    });
}

void SafariViewController::userTapReload() { load(); }

void SafariViewController::userTapDone() {
    dismiss(true, [self = ui::Weak<SafariViewController>(this)] {
        SafariViewController* controller = self.get();
        if (!controller) return;
        if (SafariViewControllerDelegate* delegate = controller->delegate.get()) delegate->safariViewControllerDidFinish(*controller);
    });
}

void SafariViewController::arrange() {
    if (!isViewLoaded()) return;
    const ui::CGRect bounds = view().bounds();
    const ui::CGFloat width = bounds.size.width, height = bounds.size.height;
    const ui::CGFloat top = view().safeAreaInsets().top;
    bar_->frame = ui::CGRect::make(0, 0, width, top + barHeight);
    const auto place = [](ui::View& v, ui::CGFloat x, ui::CGFloat y, ui::CGFloat w, ui::CGFloat h) {
        v.frame = ui::CGRect::make(x, y, std::max<ui::CGFloat>(0, w), std::max<ui::CGFloat>(0, h));
    };
    const ui::CGSize done = doneButton_->intrinsicContentSize();
    const ui::CGSize reload = reloadButton_->intrinsicContentSize();
    place(*doneButton_, margin, top + (barHeight - done.height) / 2, done.width, done.height);
    place(*reloadButton_, width - margin - reload.width, top + (barHeight - reload.height) / 2, reload.width, reload.height);
    const ui::CGFloat addressLeft = margin + done.width + 12, addressRight = width - margin - reload.width - 12;
    const ui::CGFloat addressHeight = addressLabel_->intrinsicContentSize().height;
    place(*addressLabel_, addressLeft, top + (barHeight - addressHeight) / 2, addressRight - addressLeft, addressHeight);
    const ui::CGFloat contentTop = top + barHeight;
    place(*separator_, 0, contentTop - 1, width, 1);
    const ui::CGFloat contentHeight = height - contentTop;
    const ui::CGFloat textWidth = std::min<ui::CGFloat>(width - 2 * margin, 600);

    switch (content_) {
        case Content::loading: {
            const ui::CGSize spin = spinner_->intrinsicContentSize();
            const ui::CGFloat messageHeight = messageLabel_->heightForWidth(textWidth).value_or(21);
            const ui::CGFloat groupTop = contentTop + std::max<ui::CGFloat>(margin, (contentHeight - spin.height - 12 - messageHeight) / 2);
            place(*spinner_, (width - spin.width) / 2, groupTop, spin.width, spin.height);
            place(*messageLabel_, (width - textWidth) / 2, groupTop + spin.height + 12, textWidth, messageHeight);
            break;
        }
        case Content::page: place(*webView_, 0, contentTop, width, contentHeight); break;
        case Content::failure: {
            const ui::CGFloat titleHeight = titleLabel_->heightForWidth(textWidth).value_or(28);
            const ui::CGFloat messageHeight = messageLabel_->heightForWidth(textWidth).value_or(21);
            const ui::CGFloat group = titleHeight + 8 + messageHeight;
            const ui::CGFloat groupTop = contentTop + std::max<ui::CGFloat>(margin, (contentHeight - group) / 2 - margin);
            place(*titleLabel_, (width - textWidth) / 2, groupTop, textWidth, titleHeight);
            place(*messageLabel_, (width - textWidth) / 2, groupTop + titleHeight + 8, textWidth, messageHeight);
            break;
        }
        case Content::file: {
            ui::CGFloat x = margin;
            ui::CGFloat rowHeight = 0;
            for (const auto& button : {saveButton_, savePEMButton_}) {
                if (button->isHidden) continue;
                const ui::CGSize size = button->intrinsicContentSize();
                const ui::CGFloat w = std::min(size.width, width - x - margin);
                place(*button, x, contentTop + 10, w, size.height);
                x += w + 20;
                rowHeight = std::max(rowHeight, size.height);
            }
            ui::CGFloat y = contentTop + 10 + rowHeight + 8;
            if (!outcomeLabel_->isHidden) {
                const ui::CGFloat outcomeHeight = outcomeLabel_->heightForWidth(width - 2 * margin).value_or(18);
                place(*outcomeLabel_, margin, y, width - 2 * margin, outcomeHeight);
                y += outcomeHeight + 8;
            }
            place(*webView_, 0, y, width, height - y);
            break;
        }
    }
}

}  // namespace safari
