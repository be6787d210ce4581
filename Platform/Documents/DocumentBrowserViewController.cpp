#include "Platform/Documents/DocumentBrowserViewController.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Modality.h"

namespace documents {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path>& documentsOverride() {
    static std::optional<fs::path> directory;
    return directory;
}

std::vector<std::string>& declaredTypes() {
    static std::vector<std::string> types;
    return types;
}

std::string lowercased(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string couldNotImport(const fs::path& source, const std::string& reason) {
    return "The document \"" + source.filename().string() + "\" could not be imported: " + reason + ".";
}

// 0, or the error of renaming without replacing what is at `to`.
int renameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return errno;
    // A file system without the flag: the folder is the user's own, so a check first is enough there.
    std::error_code error;
    if (fs::exists(fs::symlink_status(to, error))) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// "Name.ext", then "Name 2.ext", "Name 3.ext", ...
fs::path candidate(const fs::path& folder, const fs::path& name, int number) {
    if (number == 1) return folder / name;
    return folder / (name.stem().string() + " " + std::to_string(number) + name.extension().string());
}

// Renames `from` into the folder under the first free name; the error of the rename when it fails otherwise.
std::optional<fs::path> renameIntoFolder(const fs::path& from, const fs::path& folder, const fs::path& name, int& error) {
    for (int number = 1; number < 10000; ++number) {
        const fs::path to = candidate(folder, name, number);
        error = renameNoReplace(from, to);
        if (error == 0) return to;
        if (error != EEXIST && error != ENOTEMPTY) return std::nullopt;
    }
    error = EEXIST;
    return std::nullopt;
}

// Moves or copies a document into the folder under a name not yet taken; throws ImportError.
fs::path bringIn(const fs::path& source, const fs::path& folder, ImportMode mode) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(source, error))) throw ImportError(couldNotImport(source, "it does not exist"));
    fs::create_directories(folder, error);
    if (error) throw ImportError(couldNotImport(source, error.message()));
    const fs::path name = source.filename();
    int failure = 0;
    if (mode == ImportMode::move) {
        if (auto moved = renameIntoFolder(source, folder, name, failure)) return *moved;
        if (failure != EXDEV) throw ImportError(couldNotImport(source, std::strerror(failure)));
    }
    // A copy is made in a private staging folder beside its destination and then renamed into place, so the
    // folder never lists a half-copied document.
    std::string staging = (folder / ".importing-XXXXXX").string();
    if (!::mkdtemp(staging.data())) throw ImportError(couldNotImport(source, std::strerror(errno)));
    fs::copy(source, fs::path(staging) / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    std::optional<fs::path> copied;
    if (!error) copied = renameIntoFolder(fs::path(staging) / name, folder, name, failure);
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    if (error) throw ImportError(couldNotImport(source, error.message()));
    if (!copied) throw ImportError(couldNotImport(source, std::strerror(failure)));
    if (mode == ImportMode::move) fs::remove_all(source, ignored);
    return *copied;
}

// The order a user expects of names: letters without regard to case, runs of digits by their value
// ("Project 2" before "Project 10").
bool namesInOrder(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
        if (std::isdigit(x) && std::isdigit(y)) {
            const std::size_t si = i, sj = j;
            while (i < a.size() && std::isdigit(static_cast<unsigned char>(a[i]))) ++i;
            while (j < b.size() && std::isdigit(static_cast<unsigned char>(b[j]))) ++j;
            std::string_view da(a.data() + si, i - si), db(b.data() + sj, j - sj);
            while (da.size() > 1 && da.front() == '0') da.remove_prefix(1);
            while (db.size() > 1 && db.front() == '0') db.remove_prefix(1);
            if (da.size() != db.size()) return da.size() < db.size();
            if (da != db) return da < db;
            continue;
        }
        if (std::tolower(x) != std::tolower(y)) return std::tolower(x) < std::tolower(y);
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
    return a < b;
}

bool isInside(const fs::path& url, const fs::path& folder) {
    std::error_code error;
    const fs::path relative = fs::weakly_canonical(url, error).lexically_relative(fs::weakly_canonical(folder, error));
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// Lists what a user reads in the browser: the create button, then the documents.
class BrowserView : public ui::View {
public:
    explicit BrowserView(DocumentBrowserViewController* browser) : browser_(browser) {}
    std::string kind() const override { return "DocumentBrowserView"; }
    void collectTexts(std::vector<std::string>& texts) const override {
        if (DocumentBrowserViewController* browser = browser_.get()) {
            if (browser->allowsDocumentCreation)
                texts.push_back(browser->localizedCreateDocumentActionTitle.value_or("Create Document"));
            for (auto& name : browser->itemNames()) texts.push_back(std::move(name));
        }
        View::collectTexts(texts);
    }

private:
    ui::Weak<DocumentBrowserViewController> browser_;
};

}  // namespace

fs::path userDocumentsDirectory() {
    if (documentsOverride()) return *documentsOverride();
    if (const char* value = std::getenv("XDG_DOCUMENTS_DIR"); value && *value) return value;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/") / "Documents";
}

void setUserDocumentsDirectory(std::optional<fs::path> directory) { documentsOverride() = std::move(directory); }

void setDeclaredDocumentTypes(std::vector<std::string> fileExtensions) { declaredTypes() = std::move(fileExtensions); }

const std::vector<std::string>& declaredDocumentTypes() { return declaredTypes(); }

DocumentBrowserViewController::DocumentBrowserViewController()
    : DocumentBrowserViewController(declaredDocumentTypes()) {}

DocumentBrowserViewController::DocumentBrowserViewController(std::vector<std::string> fileExtensions)
    : extensions_(std::move(fileExtensions)), root_(userDocumentsDirectory()), directory_(root_) {
    defineAction("createDocument:", [this](ui::Sender) {
        if (allowsDocumentCreation) requestDocumentCreation();
    });
}

void DocumentBrowserViewController::encodeProperties(foundation::Object& p) const {
    ViewController::encodeProperties(p);
    p.set("directory", directory_.string());
    foundation::Array listed;
    for (const Item& item : items()) {
        foundation::Object entry{{"name", item.name}};
        if (item.isLoading) entry.set("loading", true);
        listed.emplace_back(std::move(entry));
    }
    p.set("items", std::move(listed));
    if (allowsDocumentCreation) p.set("createDocumentTitle", localizedCreateDocumentActionTitle.value_or("Create Document"));
    p.set("allowsPickingMultipleItems", allowsPickingMultipleItems);
    p.set("style", static_cast<int>(browserUserInterfaceStyle));
}

std::vector<const ui::Node*> DocumentBrowserViewController::childNodes() const {
    auto nodes = ViewController::childNodes();
    for (const auto& item : additionalLeadingNavigationBarButtonItems) ui::appendNode(nodes, item.get());
    for (const auto& item : additionalTrailingNavigationBarButtonItems) ui::appendNode(nodes, item.get());
    return nodes;
}

void DocumentBrowserViewController::loadView() { setView(std::make_shared<BrowserView>(this)); }

bool DocumentBrowserViewController::opens(const fs::path& url) const {
    const std::string extension = url.extension().string();
    if (extension.size() < 2) return false;
    const std::string wanted = lowercased(extension.substr(1));
    return std::any_of(extensions_.begin(), extensions_.end(),
                       [&](const std::string& e) { return lowercased(e) == wanted; });
}

std::vector<DocumentBrowserViewController::Item> DocumentBrowserViewController::items() const {
    std::vector<Item> listed;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directory_, error)) {
        const fs::path& url = entry.path();
        if (url.filename().string().starts_with(".") || !opens(url)) continue;
        Item item{shouldShowFileExtensions ? url.filename().string() : url.stem().string(), url, false};
        if (auto found = transitions_.find(url); found != transitions_.end()) item.isLoading = found->second->loadingProgress != nullptr;
        listed.push_back(std::move(item));
    }
    std::sort(listed.begin(), listed.end(), [](const Item& a, const Item& b) {
        const std::string stemA = a.url.stem().string(), stemB = b.url.stem().string();
        if (stemA != stemB) return namesInOrder(stemA, stemB);
        return a.url.extension() < b.url.extension();
    });
    return listed;
}

std::vector<std::string> DocumentBrowserViewController::itemNames() const {
    std::vector<std::string> names;
    for (auto& item : items()) names.push_back(std::move(item.name));
    return names;
}

std::shared_ptr<DocumentBrowserTransitionController>
DocumentBrowserViewController::transitionController(const fs::path& documentURL) {
    auto& controller = transitions_[documentURL];
    if (!controller) controller = std::make_shared<DocumentBrowserTransitionController>(documentURL);
    return controller;
}

void DocumentBrowserViewController::revealDocument(const fs::path& url, bool importIfNeeded, RevealCompletion completion) {
    std::optional<fs::path> revealed;
    std::optional<std::string> failure;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(url, error))) {
        failure = "The document \"" + url.filename().string() + "\" could not be found.";
    } else if (isInside(url, root_)) {
        revealed = url;
    } else if (importIfNeeded) {
        try {
            revealed = bringIn(url, root_, ImportMode::copy);
        } catch (const ImportError& e) {
            failure = e.what();
        }
    } else {
        failure = "The document \"" + url.filename().string() + "\" is not in the documents folder.";
    }
    if (revealed) directory_ = revealed->parent_path();
    ui::MainQueue::shared().async([completion = std::move(completion), revealed, failure] {
        if (completion) completion(revealed, failure);
    });
}

void DocumentBrowserViewController::requestDocumentCreation(std::optional<std::string> intent) {
    activeDocumentCreationIntent = std::move(intent);
    auto answered = std::make_shared<bool>(false);
    ImportHandler handler = [self = ui::Weak<DocumentBrowserViewController>(this), answered](
                                std::optional<fs::path> url, ImportMode mode) {
        if (*answered) return;
        *answered = true;
        DocumentBrowserViewController* browser = self.get();
        if (!browser) return;
        browser->activeDocumentCreationIntent.reset();
        if (url && mode != ImportMode::none) browser->importDocument(*url, mode);
    };
    if (DocumentBrowserDelegate* d = delegate.get()) d->didRequestDocumentCreation(*this, std::move(handler));
    else handler(std::nullopt, ImportMode::none);
}

void DocumentBrowserViewController::importDocument(const fs::path& source, ImportMode mode) {
    std::optional<fs::path> destination;
    std::optional<std::string> failure;
    try {
        destination = bringIn(source, directory_, mode);
    } catch (const ImportError& e) {
        failure = e.what();
    }
    ui::MainQueue::shared().async([self = ui::Weak<DocumentBrowserViewController>(this), source, destination, failure] {
        DocumentBrowserViewController* browser = self.get();
        if (!browser) return;
        DocumentBrowserDelegate* d = browser->delegate.get();
        if (!d) return;
        if (destination) d->didImportDocument(*browser, source, *destination);
        else d->failedToImportDocument(*browser, source, failure);
    });
}

std::vector<std::shared_ptr<ui::KeyCommand>> DocumentBrowserViewController::keyCommands() const {
    if (!allowsDocumentCreation) return {};
    return {ui::KeyCommand::make(localizedCreateDocumentActionTitle.value_or("Create Document"), "createDocument:", "n",
                                 ui::KeyModifier::command)};
}

bool DocumentBrowserViewController::userTapCreateDocument() {
    if (!allowsDocumentCreation || (isViewLoaded() && !ui::acceptsUserInput(view()))) return false;
    requestDocumentCreation();
    return true;
}

bool DocumentBrowserViewController::userPickDocuments(const std::vector<std::string>& names) {
    if (names.empty() || (names.size() > 1 && !allowsPickingMultipleItems)) return false;
    if (isViewLoaded() && !ui::acceptsUserInput(view())) return false;
    const auto listed = items();
    std::vector<fs::path> urls;
    for (const auto& name : names) {
        auto found = std::find_if(listed.begin(), listed.end(), [&](const Item& item) { return item.name == name; });
        if (found == listed.end()) return false;
        urls.push_back(found->url);
    }
    if (DocumentBrowserDelegate* d = delegate.get()) d->didPickDocuments(*this, urls);
    return true;
}

void DocumentBrowserViewController::userImportDocument(const fs::path& source, ImportMode mode) {
    if (mode != ImportMode::none) importDocument(source, mode);
}

}  // namespace documents
